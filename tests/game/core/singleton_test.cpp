#include "game/core/singleton.h"

#include <gtest/gtest.h>

#include "engine/run/runtime.h"
#include "engine/scene/scene.h"

namespace game {
namespace {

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
  EXPECT_EQ(Registry::Instance(), &first);
  EXPECT_EQ(first.awakened, 1);

  engine::SceneObject& b = rt.activeScene().CreateObject("B");
  Registry& second = b.AddComponent<Registry>();
  EXPECT_FALSE(second.IsAlive());
  EXPECT_EQ(second.awakened, 0);
  EXPECT_EQ(b.GetComponent<Registry>(), nullptr);
  EXPECT_EQ(Registry::Instance(), &first);

  rt.activeScene().Destroy(a);
  EXPECT_EQ(Registry::Instance(), nullptr) << "a destroyed instance counts as none";
  engine::SceneObject& c = rt.activeScene().CreateObject("C");
  Registry& third = c.AddComponent<Registry>();
  EXPECT_EQ(Registry::Instance(), &third);
}

TEST(Singleton, DontDestroyOnLoadKeepsTheObjectAcrossLoads) {
  engine::Runtime rt;
  engine::SceneObject* o = nullptr;
  {
    engine::Scene::CreationBatch batch(rt.activeScene());
    o = &rt.activeScene().CreateObject("Kept");
    o->AddComponent<Registry>().dontDestroyOnLoad = true;
  }
  ASSERT_NE(Registry::Instance(), nullptr);
  EXPECT_EQ(&Registry::Instance()->object().scene(), &rt.persistentScene());
}

TEST(Singleton, InstanceDiesWithItsRuntime) {
  {
    engine::Runtime rt;
    rt.activeScene().CreateObject("A").AddComponent<Registry>();
    EXPECT_NE(Registry::Instance(), nullptr);
  }
  EXPECT_EQ(Registry::Instance(), nullptr);
}

}  // namespace
}  // namespace game
