/*
 * Tests the steering arithmetic without a scene or physics. Each step takes a config, an input
 * snapshot and the time step, moves the angle kept in SteerState, and returns an outcome that says
 * whether the car's angular velocity should be overwritten. The tests feed hand-made inputs and
 * compare with values worked out from the curves. Since the state carries over between calls,
 * looping over Step shows where the angle settles, while a single call shows its rate.
 */
#include "game/vehicle/steering_model.h"

#include <gtest/gtest.h>

namespace game {
namespace {

constexpr float kDt = 0.02f;

// The curves are constants that differ from one another, 100 against 40 deg/s and 2 against 1.5,
// so a result tells which of them was used. Only the limit curve varies, falling from 1 at
// standstill to 0.3 at 30 m/s.
SteerConfig Config() {
  SteerConfig c;
  c.SteerLimitCurve = engine::Curve::Linear(0.0f, 1.0f, 30.0f, 0.3f);
  c.SteerChangeSpeedToVelocity = engine::Curve::Constant(0.0f, 180.0f, 100.0f);
  c.SteerChangeSpeedFromVelocity = engine::Curve::Constant(0.0f, 180.0f, 40.0f);
  c.HandBrakeAngularHelpCurve = engine::Curve::Constant(-10.0f, 10.0f, 2.0f);
  c.DriftResistanceCurve = engine::Curve::Constant(-10.0f, 10.0f, 1.5f);
  return c;
}

TEST(SteeringModel, SlideHelpNeedsASlideSpeedAndAForwardGear) {
  const SteerConfig c = Config();
  struct Case {
    const char* name;
    float angle, speed;
    int gear;
    bool expected;
  };
  // Each row after the first changes the working case, mostly in one value, so a failure points at
  // the condition that broke.
  const Case cases[] = {
      {"20 deg slide in 2nd at 10 m/s", 20.0f, 10.0f, 2, true},
      {"130 deg: too wide", 130.0f, 10.0f, 2, false},
      {"neutral", 20.0f, 10.0f, 0, false},
      {"reverse", -20.0f, 10.0f, -1, false},
      {"too slow", 20.0f, 1.5f, 2, false},
      {"no slide", 0.0f, 10.0f, 2, false},
  };
  for (const Case& k : cases)
    EXPECT_EQ(SteeringModel::SlideHelpActive(c, k.angle, k.speed, k.gear), k.expected) << k.name;
  // Counter-steer is 0.8 of the slide angle: 20 gives 16, while -60 would give -48 and stops at
  // -25.
  EXPECT_FLOAT_EQ(SteeringModel::CounterSteer(c, 20.0f), 16.0f);
  EXPECT_FLOAT_EQ(SteeringModel::CounterSteer(c, -60.0f), -25.0f) << "clamped to the steer range";
}

// Baseline of a car rolling forward in 2nd with all four wheels down. Tests overwrite just the
// fields they are about.
SteerStepInput Forward(float speed) {
  SteerStepInput in;
  in.currentSpeed = speed;
  in.currentGear = 2;
  in.vehicleDirection = 1;
  in.anySteeringWheelGrounded = true;
  in.wheelCount = 4;
  in.groundedWheels = 4;
  return in;
}

TEST(SteeringModel, FullLockAtSpeedIsLimitedInAngleAndRate) {
  // SteerLimitCurve(30) = 0.3: target -7.5 deg, reached at 0.3 x 100 deg/s.
  const SteerConfig c = Config();
  SteerState s;
  SteerStepInput in = Forward(30.0f);
  in.horizontal = -1.0f;
  SteeringModel::Step(c, in, kDt, s);
  // One step is 0.3 * 100 * 0.02 = 0.6 deg.
  EXPECT_NEAR(s.CurrentSteerAngle, -0.3f * 100.0f * kDt, 1e-4f);
  // The target is 12.5 steps away, so most of these run after it is reached and would show an
  // overshoot.
  for (int i = 0; i < 100; ++i) SteeringModel::Step(c, in, kDt, s);
  EXPECT_NEAR(s.CurrentSteerAngle, -7.5f, 1e-4f);
}

TEST(SteeringModel, ReversingHasNoSpeedLimitAndNoYawCompensation) {
  const SteerConfig c = Config();
  SteerState s;
  SteerStepInput in = Forward(30.0f);
  in.vehicleDirection = -1;
  in.currentGear = -1;
  // The two angles lie on either side of the 180 deg seam: they are 10 deg apart but subtract to
  // -350.
  in.velocityAngle = -180.0f;
  in.prevVelocityAngle = 170.0f;
  in.horizontal = 1.0f;
  for (int i = 0; i < 100; ++i) SteeringModel::Step(c, in, kDt, s);
  // Full lock, where the limit curve at 30 m/s would have allowed 7.5 deg.
  EXPECT_NEAR(s.CurrentSteerAngle, 25.0f, 1e-4f);
}

TEST(SteeringModel, YawCompensationCarriesIntoTheAngle) {
  const SteerConfig c = Config();
  SteerState s;
  SteerStepInput in = Forward(0.5f);  // slow: no slide help, limit curve 1
  in.velocityAngle = 0.2f;
  in.prevVelocityAngle = -0.7f;  // +0.9 deg since the last step -> +0.25 deg
  SteeringModel::Step(c, in, kDt, s);
  EXPECT_NEAR(s.CurrentSteerAngle, 0.9f * 25.0f / 90.0f, 1e-4f);
}

TEST(SteeringModel, CounterSteersIntoASlide) {
  const SteerConfig c = Config();
  SteerState s;
  SteerStepInput in = Forward(10.0f);
  in.velocityAngle = 20.0f;
  // Equal to the current angle, so yaw compensation adds nothing and the whole 16 deg comes from
  // counter-steering.
  in.prevVelocityAngle = 20.0f;
  for (int i = 0; i < 200; ++i) SteeringModel::Step(c, in, kDt, s);
  EXPECT_NEAR(s.CurrentSteerAngle, 16.0f, 1e-3f);
}

TEST(SteeringModel, RateTowardTheTravelUsesTheToVelocityCurve) {
  SteerConfig c = Config();
  // The limit curve reads about 0.77 at 10 m/s and also scales the rate, which would blur the 100
  // and 40 deg/s expected below.
  c.EnableSteerLimit = false;
  SteerStepInput in = Forward(10.0f);
  in.velocityAngle = 20.0f;
  in.prevVelocityAngle = 20.0f;
  // Moving up toward the travel angle: fast curve.
  SteerState toward{5.0f, 4.0f};
  SteeringModel::Step(c, in, kDt, toward);
  // 5 + 2 = 7 deg. The second state has the same angle and differs only in its second value, which
  // selects the slow curve and gives 5.8 deg.
  EXPECT_NEAR(toward.CurrentSteerAngle, 5.0f + 100.0f * kDt, 1e-4f);
  // Moving away from it (steering out of the slide): slow curve.
  SteerState away{5.0f, 6.0f};
  SteeringModel::Step(c, in, kDt, away);
  EXPECT_NEAR(away.CurrentSteerAngle, 5.0f + 40.0f * kDt, 1e-4f);
  // Without slide help the fast curve always applies.
  in.currentGear = 0;
  SteerState noHelp{5.0f, 6.0f};
  in.horizontal = -1.0f;
  SteeringModel::Step(c, in, kDt, noHelp);
  EXPECT_NEAR(noHelp.CurrentSteerAngle, 5.0f - 100.0f * kDt, 1e-4f);
}

TEST(SteeringModel, StandingBurnOutSpinsTheCarByTheHelpCurve) {
  const SteerConfig c = Config();
  SteerState s;
  SteerStepInput in = Forward(0.5f);
  in.currentAcceleration = 1.0f;
  in.currentBrake = 1.0f;
  in.horizontal = 1.0f;
  in.angularVelocity = {0.1f, 0.4f, 0.2f};
  SteerStepOutcome out = SteeringModel::Step(c, in, kDt, s);
  ASSERT_TRUE(out.writeAngularVelocity);
  // The help curve gives 2, so the yaw rate gains 0.02 * 2 * 5 = 0.2 and ends at 0.6. The rates
  // about x and z must come back unchanged, or the help would also tip the car.
  EXPECT_FLOAT_EQ(out.angularVelocity.y, 0.4f + kDt * 2.0f * 1.0f * 5.0f);
  EXPECT_FLOAT_EQ(out.angularVelocity.x, 0.1f);
  EXPECT_FLOAT_EQ(out.angularVelocity.z, 0.2f);

  in.currentBrake = 0.0f;
  EXPECT_FALSE(SteeringModel::Step(c, in, kDt, s).writeAngularVelocity) << "throttle alone is no burn-out";
}

TEST(SteeringModel, SlideHelpTouchesTheYawOnlyWithASteeringWheelOnTheGround) {
  const SteerConfig c = Config();
  SteerState s;
  SteerStepInput in = Forward(10.0f);
  in.velocityAngle = 20.0f;
  in.anySteeringWheelGrounded = false;
  EXPECT_FALSE(SteeringModel::Step(c, in, kDt, s).writeAngularVelocity);
  // The slide is the same in both calls; only ground contact differs.
  in.anySteeringWheelGrounded = true;
  EXPECT_TRUE(SteeringModel::Step(c, in, kDt, s).writeAngularVelocity);
}

TEST(SteeringModel, HelpAngularVelocityTerms) {
  SteerConfig c = Config();
  SteerStepInput in = Forward(10.0f);  // half of MaxSpeedForMaxAngularHelp
  in.velocityAngle = 30.0f;
  in.horizontal = 1.0f;  // steering toward the slide
  in.angularVelocity = {0.0f, -0.5f, 0.0f};
  // Gives 0.01: full input, half the speed for maximum help, one step. The resistance term is then
  // 0.01 * 1.5 * 0.5, so the yaw rate goes from -0.5 to -0.4925.
  const float k = 1.0f * 0.5f * kDt;
  // Drift resistance: k * curve * clamp01(30 / 60).
  EXPECT_NEAR(SteeringModel::HelpAngularVelocity(c, in, kDt).y, -0.5f + k * 1.5f * 0.5f, 1e-6f);

  // Counter-steering against the slide: no resistance term; the handbrake adds its spin.
  in.horizontal = -1.0f;
  in.inHandBrake = true;
  // The input's sign carries into k, so the handbrake deepens the spin from -0.5 to -0.52.
  EXPECT_NEAR(SteeringModel::HelpAngularVelocity(c, in, kDt).y, -0.5f + (-k) * 2.0f, 1e-6f);

  // Drift-angle limit: a rotation widening a slide at the limit is pulled toward zero.
  c.DriftLimitAngle = 30.0f;
  // Handbrake and steering are zeroed to leave the angle limit as the only term that can act.
  in.inHandBrake = false;
  in.horizontal = 0.0f;
  in.angularVelocity = {0.0f, -0.5f, 0.0f};  // va * w.y < 0: widening
  // The pull is 0.2 per step, which takes the yaw rate from -0.5 to -0.4.
  const float pull = kDt * 1.0f * 10.0f;
  EXPECT_NEAR(SteeringModel::HelpAngularVelocity(c, in, kDt).y, -0.5f + (0.0f - (-0.5f)) * pull, 1e-6f);
  in.velocityAngle = 10.0f;  // below half the limit: untouched
  EXPECT_NEAR(SteeringModel::HelpAngularVelocity(c, in, kDt).y, -0.5f, 1e-6f);
  in.groundedWheels = 0;
  // Back at the angle that was pulled above, so the missing ground contact alone explains the
  // unchanged rate.
  in.velocityAngle = 30.0f;
  EXPECT_NEAR(SteeringModel::HelpAngularVelocity(c, in, kDt).y, -0.5f, 1e-6f) << "no wheel on the ground";
}

}  // namespace
}  // namespace game
