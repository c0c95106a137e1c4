// The runtime's services: one per kind and runtime, first registered wins, destroyed counts as none.
#include "engine/run/services.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/run/runtime.h"
#include "engine/scene/component.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"

namespace engine {
namespace {

// Two unrelated kinds, so that a registration of one can be shown not to answer for the other.
class Registry : public Component {};
class OtherRegistry : public Component {};

TEST(Services, TheFirstRegisteredWinsUntilItIsDestroyedOrUnregistered) {
  Runtime rt;
  Services& services = rt.Services();
  Registry& first = rt.activeScene().CreateObject("A").AddComponent<Registry>();
  Registry& second = rt.activeScene().CreateObject("B").AddComponent<Registry>();
  EXPECT_EQ(services.Get<Registry>(), nullptr);
  EXPECT_TRUE(services.Register(first));
  EXPECT_TRUE(services.Register(first)) << "registering the registered one again is no conflict";
  EXPECT_FALSE(services.Register(second));
  EXPECT_EQ(services.Get<Registry>(), &first);
  EXPECT_EQ(services.Get<OtherRegistry>(), nullptr) << "kinds are apart";

  services.Unregister(second);
  EXPECT_EQ(services.Get<Registry>(), &first) << "only the registered one unregisters";
  // No frame runs between this and the lookup, so the entry must read as none before the object's
  // memory is freed. That also opens the place for the second instance, which was refused above.
  rt.activeScene().Destroy(first.object());
  EXPECT_EQ(services.Get<Registry>(), nullptr) << "a destroyed instance counts as none at once";
  EXPECT_TRUE(services.Register(second));
  services.Unregister(second);
  EXPECT_EQ(services.Get<Registry>(), nullptr);
}

TEST(Services, ReplaceTakesTheLatest) {
  Runtime rt;
  Registry& first = rt.activeScene().CreateObject("A").AddComponent<Registry>();
  Registry& second = rt.activeScene().CreateObject("B").AddComponent<Registry>();
  rt.Services().Replace(first);
  // Unlike Register, this displaces a living instance, and the displaced one is forgotten rather
  // than kept as a fallback.
  rt.Services().Replace(second);
  EXPECT_EQ(rt.Services().Get<Registry>(), &second);
  rt.activeScene().Destroy(second.object());
  EXPECT_EQ(rt.Services().Get<Registry>(), nullptr) << "the earlier one does not come back";
}

TEST(Services, RegistrationsOfTheOldSceneGoWithASceneLoad) {
  Runtime rt;
  rt.scenes().Add(0, "a", [](Scene& s) {
    // Registers while the scene is being built, so the load must drop the old scene's
    // registrations without losing the ones its own build makes.
    Registry& r = s.CreateObject("A").AddComponent<Registry>();
    s.runtime().Services().Register(r);
  });
  rt.scenes().Add(1, "b", [](Scene&) {});
  ASSERT_TRUE(rt.LoadScene(0));
  ASSERT_NE(rt.Services().Get<Registry>(), nullptr);
  ASSERT_TRUE(rt.LoadScene(1));
  EXPECT_EQ(rt.Services().Get<Registry>(), nullptr);
}

struct Counter {
  int value = 0;
};

// Records the order its kinds are freed in.
struct Farewell {
  // Null in an instance made by default, so that one is freed without an entry; assigning a filled
  // one copies the log pointer in.
  std::vector<std::string>* log = nullptr;
  std::string name;
  ~Farewell() {
    if (log) log->push_back(name);
  }
};
// Separate types because services are kept by kind; the shared base does the recording. The inner
// braces in the assignments below fill that base.
struct FirstMade : Farewell {};
struct SecondMade : Farewell {};

TEST(Services, OwnedServicesArePerRuntimeAndGoLastMadeFirst) {
  // Declared outside the block so that it outlives both runtimes, whose services write to it while
  // being destroyed.
  std::vector<std::string> freed;
  {
    Runtime one, two;
    one.Services().Own<Counter>().value = 3;
    EXPECT_EQ(one.Services().Own<Counter>().value, 3) << "made once, then found";
    EXPECT_EQ(two.Services().Own<Counter>().value, 0) << "another runtime has its own";
    // The braces build a temporary that is copied in and then destroyed, which already logs its
    // name once. The order in which Own first makes the two kinds is what the final check
    // reverses.
    one.Services().Own<FirstMade>() = {{&freed, "first"}};
    one.Services().Own<SecondMade>() = {{&freed, "second"}};
    freed.clear();  // the temporaries above
  }
  EXPECT_EQ(freed, (std::vector<std::string>{"second", "first"}));
}

}  // namespace
}  // namespace engine
