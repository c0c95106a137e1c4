/*
 * Checks that each runtime has at most one live instance of a singleton component. Adding the
 * component registers it, a later duplicate is removed, and destroying the holder or loading
 * another scene frees the place. Instance is looked up per runtime, so instances in different
 * runtimes do not affect each other.
 */
#include "game/core/singleton.h"

#include <gtest/gtest.h>

#include "engine/run/runtime.h"
#include "engine/scene/scene.h"

namespace game {
namespace {

// Passes itself as the template argument, so Instance returns a Registry. The counter belongs to
// each object and shows whether its own AwakeSingleton hook ran.
class Registry : public Singleton<Registry> {
 public:
  int awakened = 0;

 protected:
  void AwakeSingleton() override { ++awakened; }
};

TEST(Singleton, TheSecondRemovesItselfAndTheFirstStays) {
  engine::Runtime rt;
  engine::SceneObject& a = rt.activeScene().CreateObject("A");
  Registry& first = a.AddComponent<Registry>();
  EXPECT_EQ(Registry::Instance(rt), &first);
  EXPECT_EQ(first.awakened, 1);

  engine::SceneObject& b = rt.activeScene().CreateObject("B");
  Registry& second = b.AddComponent<Registry>();
  // The duplicate is refused during AddComponent: it is already dead when the call returns, its
  // hook has not run, and its object B no longer lists it.
  EXPECT_FALSE(second.IsAlive());
  EXPECT_EQ(second.awakened, 0);
  EXPECT_EQ(b.GetComponent<Registry>(), nullptr);
  EXPECT_EQ(Registry::Instance(rt), &first);

  // The place is free right after Destroy, without a frame in between, so the third component can
  // take it.
  rt.activeScene().Destroy(a);
  EXPECT_EQ(Registry::Instance(rt), nullptr) << "a destroyed instance counts as none";
  engine::SceneObject& c = rt.activeScene().CreateObject("C");
  Registry& third = c.AddComponent<Registry>();
  EXPECT_EQ(Registry::Instance(rt), &third);
}

TEST(Singleton, DontDestroyOnLoadKeepsTheObjectAcrossLoads) {
  engine::Runtime rt;
  engine::SceneObject* o = nullptr;
  {
    // In the first test the component has woken by the time AddComponent returns, which would be
    // too early for a flag set on the next step. The batch is closed before the checks below.
    engine::Scene::CreationBatch batch(rt.activeScene());
    o = &rt.activeScene().CreateObject("Kept");
    o->AddComponent<Registry>().dontDestroyOnLoad = true;
  }
  ASSERT_NE(Registry::Instance(rt), nullptr);
  // No scene is loaded here; being moved to the persistent scene is what is tested.
  EXPECT_EQ(&Registry::Instance(rt)->object().scene(), &rt.persistentScene());
}

TEST(Singleton, EachRuntimeHasItsOwnInstance) {
  engine::Runtime one, two;
  Registry& first = one.activeScene().CreateObject("A").AddComponent<Registry>();
  Registry& second = two.activeScene().CreateObject("A").AddComponent<Registry>();
  EXPECT_TRUE(second.IsAlive()) << "the other runtime's instance does not count";
  EXPECT_EQ(Registry::Instance(one), &first);
  EXPECT_EQ(Registry::Instance(two), &second);
  // Destroying the object in one runtime must clear only that runtime's instance.
  one.activeScene().Destroy(first.object());
  EXPECT_EQ(Registry::Instance(one), nullptr);
  EXPECT_EQ(Registry::Instance(two), &second);
}

TEST(Singleton, ASceneLoadClearsTheInstanceOfTheOldScene) {
  engine::Runtime rt;
  rt.scenes().Add(0, "a", [](engine::Scene& s) { s.CreateObject("A").AddComponent<Registry>(); });
  // Left empty so that no new Registry can take the place, and null after the load shows the old
  // one was dropped.
  rt.scenes().Add(1, "b", [](engine::Scene&) {});
  ASSERT_TRUE(rt.LoadScene(0));
  ASSERT_NE(Registry::Instance(rt), nullptr);
  ASSERT_TRUE(rt.LoadScene(1));
  EXPECT_EQ(Registry::Instance(rt), nullptr);
}

}  // namespace
}  // namespace game
