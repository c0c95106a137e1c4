/*
 * Runs a spawner that throws sphere rocks made from a template, and checks how many are out after
 * the first step and after 2.42 s, then their scale and launch velocity.
 */
#include "game/stunts/rock_spawner.h"

#include <gtest/gtest.h>

#include "engine/physics/rigid_body.h"
#include "engine/physics/sphere_collider.h"
#include "engine/scene/template.h"
#include "tests/game/stunts/trigger_world.h"

namespace game {
namespace {

struct SpawnCase {
  const char* what;
  bool start;
  int count;
  // Total at the end of the run; the check after the first step derives its 1 or 0 from it.
  int spawned;
};

TEST(RockSpawner, ThrowsItsCountOneEverySpawnTimeAndNothingWhenOff) {
  for (const SpawnCase c : {SpawnCase{"three rocks", true, 3, 3}, SpawnCase{"count 0", true, 0, 0},
                            SpawnCase{"switched off", false, 3, 0}}) {
    SCOPED_TRACE(c.what);
    testing::TriggerWorld w;
    const engine::Template rock = w.rt.templates().Register("Rock", [](engine::SceneObject& root) {
      root.AddComponent<engine::SphereCollider>().radius = 0.5f;
      auto& body = root.AddComponent<engine::RigidBody>();
      body.mass = 50;
      // Without gravity the velocity read at the end is the launch velocity alone.
      body.useGravity = false;
    });
    engine::SceneObject& o = w.rt.activeScene().CreateObject("Spawner");
    auto& spawner = o.AddComponent<RockSpawner>();
    spawner.SpawnObject = rock;
    spawner.SpawnCount = c.count;
    spawner.SpawnTime = 1;
    spawner.SpawnScaleMultiplier = 2;
    spawner.isSpawnStart = c.start;
    w.Steps(1);
    EXPECT_EQ(spawner.Spawned(), c.spawned > 0 ? 1 : 0) << "the first at once";
    // Together with the first step this is 121 × 0.02 = 2.42 s, enough for rocks at about 0, 1 and
    // 2 s.
    w.Steps(120);
    EXPECT_EQ(spawner.Spawned(), c.spawned);
    for (engine::RigidBody* body : w.rt.FindAll<engine::RigidBody>()) {
      EXPECT_FLOAT_EQ(body->transform().localScale().y, 2.0f);
      // Impulse 1500 × the frame time (0.02 s) = 30 N·s on 50 kg: 0.6 m/s along the spawner's forward.
      EXPECT_NEAR(body->velocity().z, 0.6f, 1e-3f);
      EXPECT_NEAR(body->velocity().x, 0.0f, 1e-3f);
    }
  }
}

}  // namespace
}  // namespace game
