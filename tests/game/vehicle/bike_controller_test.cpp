/*
 * Covers the bike's lean, crash and roll control, first through static functions on bare numbers
 * and then on a whole rig. PresentLean, TargetLean and IsCrash take all they need as arguments, so
 * tables can pin down their limits. The rig tests set the body's velocity or rotation by hand,
 * step a few frames and check how the controller reacts, with Tune handed to the rig's constructor
 * so that the curves and gears are known.
 */
#include "game/vehicle/bike_controller.h"

#include <gtest/gtest.h>

#include <cmath>

#include "vehicle_rig.h"

namespace game {
namespace {

using engine::Quaternion;
using engine::Vector3;
using Rig = test::VehicleRig<BikeController>;

TEST(BikeController, PresentLeanIsSignedByTheForwardAxis) {
  struct Case {
    float roll;  // deg about the forward axis
  };
  for (const Case c : {Case{0.0f}, Case{10.0f}, Case{-25.0f}, Case{60.0f}}) {
    const Quaternion q = Quaternion::AngleAxis(c.roll, Vector3::Forward());
    const float lean = BikeController::PresentLean(Vector3::Up(), q * Vector3::Up(), q * Vector3::Forward());
    EXPECT_NEAR(std::abs(lean), std::abs(c.roll), 1e-2f) << c.roll;
    // At zero roll the sign means nothing and rounding could give either one, so only the size is
    // checked.
    if (c.roll != 0.0f) {
      EXPECT_EQ(lean > 0.0f, c.roll > 0.0f) << "the sign of the roll about the forward axis, " << c.roll;
    }
  }
  EXPECT_EQ(BikeController::PresentLean({}, Vector3::Up(), Vector3::Forward()), 0.0f) << "no normal, no lean";
}

// On the ground each degree of travel angle gives 6 deg of lean, so 2.5 gives 15 and 5 gives the
// full 30; -40 is held at -30. In the air the travel angle is ignored and the lean is minus
// steering x 30, so 0.5 gives -15.
TEST(BikeController, TargetLeanFollowsTheTravelAngleOnTheGroundAndTheSteeringInTheAir) {
  struct Case {
    bool frontGrounded;
    float velocityAngle, horizontal, expected;
  };
  const Case cases[] = {
      {true, 0.0f, 1.0f, 0.0f},     {true, 2.5f, 0.0f, 15.0f},    {true, 5.0f, 0.0f, 30.0f},
      {true, -40.0f, 0.0f, -30.0f}, {false, 10.0f, 0.5f, -15.0f}, {false, 0.0f, -1.0f, 30.0f},
  };
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(BikeController::TargetLean(30.0f, c.frontGrounded, c.velocityAngle, c.horizontal), c.expected)
        << c.frontGrounded << " " << c.velocityAngle << " " << c.horizontal;
}

// The first two rows place the default jolt limit between 9.5 and 10.5 m/s of change in one step.
// A jolt counts in the air too, while rolling back counts only on the ground. The last three rows
// keep both velocities equal, so that only the rolling-back rule can decide them.
TEST(BikeController, CrashIsAHardJoltOrRollingBackFastOnTheGround) {
  const BikeConfig bike;
  struct Case {
    Vector3 previous, present;
    bool grounded, crash;
  };
  const Case cases[] = {
      {{0, 0, 15}, {0, 0, 4.5f}, true, true},   // 10.5 m/s lost in a step
      {{0, 0, 15}, {0, 0, 5.5f}, true, false},  // 9.5
      {{0, -12, 0}, {0, 0, 0}, false, true},    // a hard landing
      {{0, 0, -6}, {0, 0, -6}, true, true},     // backwards past 5 m/s on the ground
      {{0, 0, -6}, {0, 0, -6}, false, false},   // the same in the air
      {{0, 0, -4}, {0, 0, -4}, true, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(BikeController::IsCrash(bike, c.previous, c.present, c.grounded), c.crash)
        << c.previous.z << " -> " << c.present.z << " grounded " << c.grounded;
}

// Flat curves give a lean limit of 30 deg and a roll rate of 1 rad/s at every speed, so the
// expected angles can be worked out by hand.
void Tune(Rig& r) {
  BikeController& bike = *r.vehicle;
  bike.Gearbox.GearsRatio = {3.0f, 2.0f};
  bike.Gearbox.MainRatio = 3.0f;
  bike.Engine.MotorTorqueFromRpmCurve = engine::Curve::Constant(0.0f, 8.0f, 1.0f);
  bike.Bike.SpeedRollAngle = engine::Curve::Constant(0.0f, 100.0f, 30.0f);
  bike.Bike.RollAngualrLimit = engine::Curve::Constant(0.0f, 180.0f, 1.0f);
}

TEST(BikeController, CrashesOnceAndIsBlockedUntilReset) {
  Rig rig({}, Tune);
  rig.Run(1.0f);
  int crashes = 0;
  rig.vehicle->OnCrashAction.Subscribe([&] { ++crashes; });
  rig.body->SetVelocity({0, 0, 12});
  rig.Frames(1);
  rig.body->SetVelocity({});
  rig.Frames(1);
  EXPECT_EQ(crashes, 1);
  EXPECT_TRUE(rig.vehicle->InCrash());
  EXPECT_TRUE(rig.vehicle->BlockControl());
  // The same push and stop again, while the bike is still in its crash: the count must stay at 1
  // until ResetVehicle, which lifts the crash and the control block together.
  rig.body->SetVelocity({0, 0, 12});
  rig.Frames(1);
  rig.body->SetVelocity({});
  rig.Frames(2);
  EXPECT_EQ(crashes, 1) << "one crash until reset";
  rig.vehicle->ResetVehicle();
  EXPECT_FALSE(rig.vehicle->InCrash());
  EXPECT_FALSE(rig.vehicle->BlockControl());
}

// Built already moving (placed in motion by the game), it is not jolted on its first step; slammed
// to a stop afterwards, it is.
TEST(BikeController, ThePaceItIsBuiltAtIsNoJolt) {
  // The speed is set before the first frame. If the controller compared it with an assumed
  // standstill, 12 m/s would already count as a jolt.
  Rig rig({}, Tune);
  rig.body->SetVelocity({0, 0, 12});
  rig.Frames(2);
  // The bike must still be fast here, or the stop below would be too small a change to count as a
  // crash.
  ASSERT_GT(rig.body->velocity().z, 10.0f);
  EXPECT_FALSE(rig.vehicle->InCrash());
  rig.body->SetVelocity({});
  rig.Frames(1);
  EXPECT_TRUE(rig.vehicle->InCrash());
}

// Leaned over at a standstill (target lean 0), the roll rate turns the body back upright.
TEST(BikeController, RollRateTurnsTheBodyTowardTheTargetLean) {
  test::RigOptions o;
  o.withFloor = false;  // in the air: no wheel holds it at an angle
  Rig rig(o, [](Rig& r) {
    Tune(r);
    r.body->useGravity = false;
    r.car->transform().SetRotation(Quaternion::AngleAxis(20.0f, Vector3::Forward()));
  });
  auto lean = [&] {
    return BikeController::PresentLean(Vector3::Up(), rig.car->transform().up(), rig.car->transform().forward());
  };
  const float start = lean();
  ASSERT_NEAR(std::abs(start), 20.0f, 0.5f);
  // The lean should fall from 20 to about 14.3 deg. The lower bound on the change shows that the
  // body turns, the upper one that it turns at the set rate and does not snap upright.
  rig.Frames(5);  // 0.1 s at 1 rad/s: some 5.7 deg
  EXPECT_LT(std::abs(lean()), std::abs(start) - 4.0f);
  EXPECT_GT(std::abs(lean()), std::abs(start) - 7.0f);
}

}  // namespace
}  // namespace game
