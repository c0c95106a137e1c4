// The drift and pursuit drivers on small hand-built scenes: a test car on a floor, and a wall, a
// target body or a route as the case needs.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "../vehicle/vehicle_rig.h"
#include "engine/core/curve.h"
#include "engine/core/math.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "game/ai/drift_ai_control.h"
#include "game/ai/pursuit_ai_control.h"
#include "game/vehicle/car_controller.h"

namespace game {
namespace {

using engine::Vector3;
using Rig = test::VehicleRig<CarController>;

// Constant curves take rpm and speed out of the engine and steering response, so the outcome of a
// case depends on the driver's decisions more than on car tuning. Each setup calls it before
// adding the driver.
void Tune(Rig& r) {
  CarController& car = *r.vehicle;
  car.StartEngineInAwake = true;
  car.Engine.MotorTorqueFromRpmCurve = engine::Curve::Constant(0.0f, 8.0f, 1.0f);
  car.Engine.MaxMotorTorque = 100.0f;
  car.Gearbox.GearsRatio = {3.5f, 2.2f, 1.5f, 1.1f, 0.9f};
  car.Gearbox.MainRatio = 3.7f;
  car.Gearbox.ReversGearRatio = 3.2f;
  car.Steer.SteerLimitCurve = engine::Curve::Constant(0.0f, 100.0f, 1.0f);
  car.Steer.SteerChangeSpeedToVelocity = engine::Curve::Constant(0.0f, 180.0f, 120.0f);
  car.Steer.SteerChangeSpeedFromVelocity = engine::Curve::Constant(0.0f, 180.0f, 60.0f);
}

// The wall gets a collider but no rigid body, so a car pushing against it cannot move it. The
// position is its centre: a height of 2 at y = 1 stands on the floor.
engine::SceneObject& Wall(Rig& r, const Vector3& at, const Vector3& size) {
  engine::SceneObject& wall = r.runtime.activeScene().CreateObject("Wall");
  wall.transform().SetPosition(at);
  wall.AddComponent<engine::BoxCollider>().size = size;
  return wall;
}

TEST(DriftAIControl, StuckAgainstAWallItReversesAtFullPedalWithTheSteeringMirrored) {
  DriftAIControl* driver = nullptr;
  Rig rig({}, [&](Rig& r) {
    Tune(r);
    engine::Scene& s = r.runtime.activeScene();
    engine::SceneObject& o = s.CreateObject("Route");
    AIPath& path = o.AddComponent<AIPath>();
    path.LoopedPath = false;
    // A route that bends right through a wall 6 m ahead, so the driver steers as it pushes.
    for (const Vector3& at : {Vector3(0, 0, -20), Vector3(0, 0, 0), Vector3(6, 0, 30), Vector3(20, 0, 60)}) {
      engine::SceneObject& p = s.CreateObject("Waypoint", &o.transform());
      p.transform().SetPosition(at);
      path.Waypoints.emplace_back(&p.transform(), 1.0f, 1.0f, 20.0f);
    }
    // The drift driver's settings hang on the route, whereas the pursuit driver further down gets
    // its asset directly.
    path.AIConfigAsset = std::make_shared<DriftAIConfigAsset>();
    Wall(r, {0, 1, 6}, {12, 2, 1});
    // Nothing hands the driver its route. It has to find the only one in the scene, so a second
    // route here could change what it follows.
    driver = &r.car->AddComponent<DriftAIControl>();
  });
  float steerBefore = 0;
  bool reversed = false;
  for (int i = 0; i < 12 * 50 && !reversed; ++i) {
    // Read before the frame runs, since the frame that starts the reversing has already flipped
    // the steering by the time it ends.
    steerBefore = driver->Horizontal();
    rig.Frames(1);
    if (driver->Reverse()) {
      reversed = true;
      EXPECT_EQ(driver->BrakeReverse(), 1.0f) << "full reverse";
      EXPECT_EQ(driver->Acceleration(), 0.0f);
      EXPECT_NEAR(driver->Horizontal(), -steerBefore, 0.02f)
          << "steering mirrored (this step's aim, a hair from the last)";
      // Guards the mirror check: with the wheel straight, zero would equal minus zero and the test
      // would pass without any mirroring.
      EXPECT_NE(steerBefore, 0.0f);
    }
  }
  EXPECT_TRUE(reversed);
}

struct ChaseRig {
  std::unique_ptr<Rig> rig;
  PursuitAIControl* driver = nullptr;
  engine::RigidBody* target = nullptr;
  std::shared_ptr<PursuitAIConfigAsset> asset = std::make_shared<PursuitAIConfigAsset>();

  // The chaser at the origin facing +z; the target body at `targetAt`, optionally behind a wall.
  ChaseRig(const Vector3& targetAt, bool wallBetween) {
    // The setup callback fills in target and driver through the captured object. That works
    // because the member initialisers, including the one for asset, have run before the
    // constructor body starts.
    rig = std::make_unique<Rig>(test::RigOptions{}, [&](Rig& r) {
      Tune(r);
      engine::SceneObject& t = r.runtime.activeScene().CreateObject("Target");
      t.transform().SetPosition(targetAt);
      t.AddComponent<engine::BoxCollider>().size = {1.8f, 1.0f, 4.0f};
      target = &t.AddComponent<engine::RigidBody>();
      // A kinematic body is not moved by gravity or contacts, so the target stays where it was put
      // until a test moves it.
      target->isKinematic = true;
      // Halfway to the target and one metre up: for a target at z = 100 the wall stands at z = 50.
      // At 20 m wide and 4 m high it covers the straight line between the two.
      if (wallBetween) Wall(r, targetAt * 0.5f + Vector3(0, 1, 0), {20, 4, 1});
      driver = &r.car->AddComponent<PursuitAIControl>();
      driver->AIConfigAsset = asset;
      driver->TargetRB = target;
    });
  }
};

TEST(PursuitAIControl, SeesItsTargetByRangeAndLineOfSight) {
  struct Case {
    const char* what;
    Vector3 target;
    bool wall;
    bool seen;
  };
  // The cases pair up around three rules. Close by, neither walls nor facing matter; farther off,
  // the target must be ahead and in clear sight; and beyond the sight range even a clear view does
  // not count.
  const Case cases[] = {
      {"close, behind a wall: seen through it", {0, 0.5f, 25}, true, true},
      {"close, behind the car: seen", {0, 0.5f, -25}, false, true},
      {"far, in clear sight ahead: seen", {0, 0.5f, 100}, false, true},
      {"far, behind a wall: not seen", {0, 0.5f, 100}, true, false},
      {"far, behind the car: not seen", {0, 0.5f, -100}, false, false},
      {"beyond sight range: not seen", {0, 0.5f, 170}, false, false},
  };
  for (const Case& c : cases) {
    ChaseRig chase(c.target, c.wall);
    chase.rig->Frames(3);
    EXPECT_EQ(chase.driver->InPursuit(), c.seen) << c.what;
    if (!c.seen) {
      EXPECT_TRUE(chase.driver->HandBrake()) << c.what << ": waits with the hand brake on";
      // Neither pedal may be pressed while waiting, since BrakeReverse would also drive the car
      // backward.
      EXPECT_EQ(chase.driver->Acceleration() + chase.driver->BrakeReverse(), 0.0f) << c.what;
    }
  }
}

TEST(PursuitAIControl, LineOfSightIsTestedAtMostEveryHitDellayTime) {
  // Far and hidden: the first test fails; the wall goes; the chaser notices only at the next test.
  ChaseRig chase({0, 0.5f, 100}, true);
  chase.rig->Frames(2);
  ASSERT_FALSE(chase.driver->InPursuit());
  chase.rig->runtime.activeScene().Destroy(*chase.rig->runtime.activeScene().FindByName("Wall"));
  // The two frames and these 4.5 s stay short of the next test at 5 s; the further second below
  // takes the clock past it.
  chase.rig->Run(4.5f);
  EXPECT_FALSE(chase.driver->InPursuit()) << "no new test before 5 s";
  chase.rig->Run(1.0f);
  EXPECT_TRUE(chase.driver->InPursuit());
}

TEST(PursuitAIControl, OnceSeenItChasesAndAPointBehindItMeansMinSpeed) {
  ChaseRig chase({0, 0.5f, 20}, false);
  // Long enough for the car to pull away and gain speed, so that the jump afterwards meets a
  // moving chaser.
  chase.rig->Run(4.0f);
  ASSERT_TRUE(chase.driver->InPursuit());
  EXPECT_FALSE(chase.driver->HandBrake());
  EXPECT_GT(chase.rig->car->transform().position().z, 3.0f) << "drives at the target";
  // The target jumps behind the chaser: it turns toward it at no more than MinSpeed.
  chase.target->SetPosition({0, 0.5f, -40});
  chase.rig->Run(3.0f);
  EXPECT_TRUE(chase.driver->InPursuit()) << "the chase is latched";
  EXPECT_LT(chase.rig->vehicle->CurrentSpeed(), PursuitAIConfig().VisibilityAreaIgnoreObstacle);
  // The extra 1.0 allows for the controller hovering around its target speed instead of holding it
  // exactly.
  EXPECT_LE(chase.rig->vehicle->CurrentSpeed(), BaseAIConfig().MinSpeed + 1.0f);
  // The size is checked without the sign, because a point almost straight behind may be reached by
  // turning either way.
  EXPECT_GT(std::abs(chase.driver->Horizontal()), 0.5f) << "turning round toward it";
}

TEST(DriftAIControl, HandBrakeThrowsTheCarIntoASharpTurnOnlyWhenItIsNotSlidingEitherWay) {
  // The route runs 45 degrees to the right of the car, so its aim is a sharp turn; at 25 m/s the
  // driver wants to slow down for it.
  struct Case {
    const char* name;
    float slide;  // deg of the velocity from the car's nose, + to the right
    bool handBrake;
  };
  // The two slides mirror each other on purpose: a check on the signed angle would treat -40 as
  // not sliding and pull the hand brake there.
  const Case cases[] = {
      {"not sliding: hand brake to start the slide", 0.0f, true},
      {"sliding to the right: no hand brake", 40.0f, false},
      {"sliding to the left: no hand brake", -40.0f, false},
  };
  for (const Case& c : cases) {
    DriftAIControl* driver = nullptr;
    Rig rig({}, [&](Rig& r) {
      Tune(r);
      engine::Scene& s = r.runtime.activeScene();
      engine::SceneObject& o = s.CreateObject("Route");
      AIPath& path = o.AddComponent<AIPath>();
      path.LoopedPath = false;
      // A unit vector, so each d below is a distance in metres along the route. The first waypoint
      // lies behind the car, which therefore starts on the route and not at its end.
      const Vector3 along = Vector3(1, 0, 1).normalized();
      for (float d : {-20.0f, 0.0f, 20.0f, 40.0f, 60.0f, 80.0f}) {
        engine::SceneObject& p = s.CreateObject("Waypoint", &o.transform());
        p.transform().SetPosition(along * d);
        path.Waypoints.emplace_back(&p.transform(), 1.0f, 1.0f, 30.0f);
      }
      auto asset = std::make_shared<DriftAIConfigAsset>();
      // At 45 degrees with the default look angle of 30 the speed factor is 0.5, so the target is
      // 6 + 0.5 * (20 - 6) = 13. The 25 m/s set below is well above that, which makes the driver
      // want to slow down.
      asset->AIConfig.MaxSpeed = 20.0f;  // 13 m/s for a 45 degree turn
      path.AIConfigAsset = asset;
      driver = &r.car->AddComponent<DriftAIControl>();
    });
    // This frame lets the car and driver start up before the velocity is imposed; the next one
    // makes the decision under test.
    rig.Frames(1);
    const float a = c.slide * engine::math::kDeg2Rad;
    // Turns the velocity away from the nose, which points along +z, toward +x for positive angles.
    // The speed stays 25 in each case, so only the slide differs.
    rig.car->GetComponent<engine::RigidBody>()->SetVelocity(Vector3(std::sin(a), 0, std::cos(a)) * 25.0f);
    rig.Frames(1);
    // Comparing sizes keeps the test independent of the sign convention of VelocityAngle. It is an
    // assertion because the hand brake result means nothing if the car did not get the intended
    // slide.
    ASSERT_NEAR(std::abs(rig.vehicle->VelocityAngle()), std::abs(c.slide), 5.0f) << c.name;
    EXPECT_EQ(driver->HandBrake(), c.handBrake) << c.name << ", velocity angle " << rig.vehicle->VelocityAngle();
  }
}

}  // namespace
}  // namespace game
