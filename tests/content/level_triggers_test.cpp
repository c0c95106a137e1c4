// The level-trigger templates a level lists by name: each builds its component with working
// references, so a level file that names them gets a live trigger.
#include "content/kit/level_triggers.h"

#include <gtest/gtest.h>

#include <memory>

#include "content/content.h"
#include "engine/core/log.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics_system.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/tween/tween_system.h"
#include "game/camera/cam_view_trigger.h"
#include "game/stunts/coin.h"
#include "game/stunts/rock_spawner.h"
#include "game/stunts/slow_motion_trigger.h"
#include "game/stunts/water_effect.h"

namespace content {
namespace {

// Builds the trigger templates by name and checks that they come out ready to use. The fixture
// gives each test a fresh runtime with physics and tweens, and Make places a registered template
// at the origin of the active scene. The first test looks at the components and the references
// they hold, and the second follows a splash through time until it is gone.
struct Templates : ::testing::Test {
  void SetUp() override {
    rt.AddSystem(std::make_unique<engine::PhysicsSystem>());
    rt.AddSystem(std::make_unique<engine::TweenSystem>());
    Register(rt);
  }
  engine::SceneObject* Make(const char* name) {
    return rt.activeScene().Instantiate(rt.templates().Get(name), {0, 0, 0}, engine::Quaternion::Identity());
  }
  // Declared before the runtime, so it is listening while the runtime is built and until after it
  // is torn down.
  engine::LogCapture log;
  engine::Runtime rt;
};

TEST_F(Templates, EveryTriggerTemplateBuildsItsTriggerWithItsReferences) {
  engine::SceneObject* coin = Make(triggers::kCoin);
  ASSERT_NE(coin, nullptr);
  ASSERT_NE(coin->GetComponent<game::Coin>(), nullptr);
  EXPECT_TRUE(coin->GetComponent<engine::BoxCollider>()->isTrigger);
  ASSERT_TRUE(coin->GetComponent<game::Coin>()->coinParticle);
  // The particle object must be present but switched off, so a coin does not show its effect as
  // soon as it is placed.
  EXPECT_FALSE(coin->GetComponent<game::Coin>()->coinParticle->activeSelf());

  engine::SceneObject* zone = Make(triggers::kSlowMotionZone);
  ASSERT_NE(zone, nullptr);
  EXPECT_NE(zone->GetComponent<game::SlowMotionTrigger>(), nullptr);

  engine::SceneObject* spawner = Make(triggers::kRockSpawner);
  ASSERT_NE(spawner, nullptr);
  // The reference itself is tested: a spawner with the component but nothing to spawn would fail
  // here.
  EXPECT_TRUE(spawner->GetComponent<game::RockSpawner>()->SpawnObject);

  engine::SceneObject* water = Make(triggers::kWaterZone);
  ASSERT_NE(water, nullptr);
  EXPECT_TRUE(water->GetComponent<game::WaterEffect>()->WaterEffectPrefab);

  engine::SceneObject* cut = Make(triggers::kCutZone);
  ASSERT_NE(cut, nullptr);
  EXPECT_NE(cut->GetComponent<game::CamViewTrigger>(), nullptr);
  // The zone's camera is looked at only after one frame, which gives the component its first
  // update to set it up.
  rt.Frame(0.02f);
  ASSERT_TRUE(cut->GetComponent<game::CamViewTrigger>()->MyCamera);
  EXPECT_FALSE(cut->GetComponent<game::CamViewTrigger>()->MyCamera->activeSelf()) << "off until the cut";
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

TEST_F(Templates, ASplashIsGoneAfterAMoment) {
  // Held by Ref and not by a plain pointer, because a Ref turns false once its object is
  // destroyed, and the last check relies on that.
  const engine::Ref<engine::SceneObject> splash = Make(triggers::kWaterSplash);
  ASSERT_TRUE(splash);
  // 25 frames of 0.02 s make 0.5 s, when the splash must still exist. Ten more bring it to 0.7 s,
  // when it must be gone, so its lifetime has to lie between the two.
  for (int i = 0; i < 25; ++i) rt.Frame(0.02f);
  EXPECT_TRUE(splash);
  for (int i = 0; i < 10; ++i) rt.Frame(0.02f);
  EXPECT_FALSE(splash);
}

}  // namespace
}  // namespace content
