/*
 * Drives a kinematic deck through whole runtime frames and reads back where the physics body
 * really is. The deck hangs under a parent moved 10 m along x, so a result that mixed up local and
 * world space would be off by 10. MoveRB gets its path and speed from the fixture, and each
 * Frame(0.02f) advances it one step. The last test needs no scene, as it calls the static step
 * function directly.
 */
#include "game/vehicle/move_rb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/physics/box_collider.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigid_body.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene.h"

namespace game {
namespace {

using engine::Vector3;

struct Platform {
  Platform(const Vector3& start, const Vector3& end, float speed) {
    runtime.AddSystem(std::make_unique<engine::PhysicsSystem>());
    engine::Scene& s = runtime.activeScene();
    engine::Scene::CreationBatch batch(s);
    engine::SceneObject& parent = s.CreateObject("Dock");
    parent.transform().SetPosition({10, 0, 0});
    engine::SceneObject& deck = s.CreateObject("Deck", &parent.transform());
    deck.AddComponent<engine::BoxCollider>().size = {4, 0.2f, 6};
    body = &deck.AddComponent<engine::RigidBody>();
    body->isKinematic = true;
    move = &deck.AddComponent<MoveRB>();
    move->StartPosition = start;
    move->EndPosition = end;
    move->Speed = speed;
  }
  // Owns the scene and everything in it; body and move only point into it.
  engine::Runtime runtime;
  engine::RigidBody* body = nullptr;
  MoveRB* move = nullptr;
};

TEST(MoveRB, EndPointsAreInTheParentsSpace) {
  Platform p({0, 0, 0}, {0, 0, 5}, 2.0f);
  p.runtime.Frame(0.02f);
  EXPECT_EQ(p.move->GlobalStartPosition(), Vector3(10, 0, 0));
  EXPECT_EQ(p.move->GlobalEndPosition(), Vector3(10, 0, 5));
}

// 5 m at 2.5 m/s: 2 s each way, reversing exactly on each end point.
TEST(MoveRB, PingPongsAndReversesExactlyAtTheEnds) {
  Platform p({0, 0, 0}, {0, 0, 5}, 2.5f);
  // Both start outside the 0..5 m path, so the first sample replaces them.
  float highest = -1.0f, lowest = 100.0f;
  int reversals = 0;
  float previousZ = 0.0f, direction = 1.0f;
  for (int i = 0; i < 300; ++i) {  // 6 s
    p.runtime.Frame(0.02f);
    const float z = p.body->position().z;
    highest = std::max(highest, z);
    lowest = std::min(lowest, z);
    const float d = z - previousZ;
    // The product is negative only for a step against the current direction; the margin keeps
    // rounding from counting as a turn.
    if (d * direction < -1e-6f) {
      ++reversals;
      direction = -direction;
    }
    // A step without movement is let through; a moving one covers 2.5 * 0.02 = 0.05 m.
    if (d != 0.0f) {
      EXPECT_NEAR(std::abs(d), 0.05f, 1e-3f) << "constant speed, step " << i;
    }
    previousZ = z;
  }
  EXPECT_FLOAT_EQ(highest, 5.0f);
  EXPECT_FLOAT_EQ(lowest, 0.0f);
  // The turns fall at 2 s and 4 s, and the run stops as the third leg ends.
  EXPECT_EQ(reversals, 2) << "out, back, out again";
}

// A path of zero length has no direction, so a bad division would show here as a drifting or NaN
// position.
TEST(MoveRB, EqualEndPointsStayPut) {
  Platform p({0, 1, 0}, {0, 1, 0}, 3.0f);
  for (int i = 0; i < 50; ++i) p.runtime.Frame(0.02f);
  EXPECT_EQ(p.body->position(), Vector3(10, 1, 0));
}

TEST(MoveRB, MoveTowardsLandsExactlyWhenCloser) {
  struct Case {
    Vector3 from, to;
    float max;
    Vector3 expected;
  };
  // The last row is a 3-4-5 triangle: 2.5 of 5 m is half way, so (1.5, 2, 0).
  const Case cases[] = {
      {{0, 0, 0}, {0, 0, 1}, 0.25f, {0, 0, 0.25f}},
      {{0, 0, 0}, {0, 0, 1}, 2.0f, {0, 0, 1}},
      {{1, 1, 1}, {1, 1, 1}, 0.5f, {1, 1, 1}},
      {{0, 0, 0}, {3, 4, 0}, 2.5f, {1.5f, 2.0f, 0}},
  };
  for (const Case& c : cases) {
    const Vector3 p = MoveRB::MoveTowards(c.from, c.to, c.max);
    EXPECT_NEAR((p - c.expected).magnitude(), 0.0f, 1e-5f);
  }
}

}  // namespace
}  // namespace game
