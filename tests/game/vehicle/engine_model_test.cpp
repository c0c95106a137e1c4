/*
 * Pins down the arithmetic of the engine simulation: how engine speed, limiter, turbo, boost and
 * pedals change in a fixed time step, and how the torque factor is put together from them. The
 * formulas are checked first as plain functions with tables of inputs. After that a small harness
 * calls the step function, which takes a config and the inputs and updates a state that carries
 * over to the next call. Expected values are written as the formula with its numbers, so a changed
 * rate or threshold shows up directly.
 */
#include "game/vehicle/engine_model.h"

#include <gtest/gtest.h>

#include <cmath>

namespace game {
namespace {

constexpr float kDt = 0.02f;

// The multiplier is clamp01(4 - tcs - 2 * slip). With tcs 1 the cut starts at slip 1 and is
// complete at 1.5; with 0.6 it starts at 1.2. A tcs of 0 switches it off: the formula alone would
// give 0 at slip 3, but 1 is expected. Throttle must be strictly above 0.1.
TEST(EngineModel, TractionControlMultiplier) {
  struct Case {
    float tcs, acceleration, meanSlip, expected;
  };
  const Case cases[] = {
      {0.6f, 1.0f, 1.4f, 0.6f},                             // clamp01(4 - 0.6 - 2.8)
      {1.0f, 1.0f, 1.0f, 1.0f},                             // cuts in at peak slip
      {1.0f, 1.0f, 1.25f, 0.5f}, {1.0f, 1.0f, 1.5f, 0.0f},  // gone at 1.5
      {1.0f, 1.0f, 3.0f, 0.0f},  {0.0f, 1.0f, 3.0f, 1.0f},  // no traction control
      {1.0f, 0.1f, 3.0f, 1.0f},                             // only above 0.1 throttle
      {1.0f, 0.11f, 3.0f, 0.0f},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(EngineModel::TcsMultiplier(c.tcs, c.acceleration, c.meanSlip), c.expected, 1e-5f)
        << "tcs " << c.tcs << " acc " << c.acceleration << " slip " << c.meanSlip;
}

// Above half the limit the factor falls in a straight line: for limit 50 and speed 30 it is 1 -
// (30 - 25) / 25 = 0.8. A limit of zero or below means no limit.
TEST(EngineModel, SpeedLimitFadesFromHalfTheLimitToTheLimit) {
  struct Case {
    float limit, speed, expected;
  };
  const Case cases[] = {{50, 0, 1},  {50, 25, 1}, {50, 37.5f, 0.5f}, {50, 50, 0},
                        {50, 80, 0}, {0, 200, 1}, {-5, 200, 1},      {50, 30, 0.8f}};
  for (const Case& c : cases)
    EXPECT_NEAR(EngineModel::SpeedLimitFactor(c.limit, c.speed), c.expected, 1e-5f) << c.limit << " @ " << c.speed;
}

// Speed is 700 * (timer / delay)^2, so half the delay gives a quarter, 175. Past the delay it
// holds at 700, and a zero delay gives 0 instead of a division by zero.
TEST(EngineModel, StartSequenceRampsAlongASquare) {
  struct Case {
    float timer, delay, expected;
  };
  const Case cases[] = {
      {0.0f, 0.5f, 0.0f}, {0.25f, 0.5f, 175.0f}, {0.5f, 0.5f, 700.0f}, {0.7f, 0.5f, 700.0f}, {0.1f, 0.0f, 0.0f}};
  for (const Case& c : cases)
    EXPECT_NEAR(EngineModel::StartSequenceRPM(700.0f, c.timer, c.delay), c.expected, 1e-3f) << c.timer;
}

TEST(EngineModel, GearTargetFollowsTheWheelsOrRevsFreely) {
  struct Case {
    const char* name;
    bool hasRGear;
    int gear;
    float ratio, wheelRPM;
    bool handBrake;
    float engineRPM, acceleration, expected;
  };
  // In gear the target is wheel speed times ratio, such as 300 * 8 = 2400. In neutral, or when
  // that product is negative as in -50 * 12, the engine revs freely to (engineRPM + 1000) *
  // throttle, such as (2000 + 1000) * 0.5 = 1500. The handbrake keeps the product even at zero,
  // and a missing reverse gear also gives 0 where free revving would give 4000.
  const Case cases[] = {
      {"wheels drive the engine", true, 2, 8.0f, 300.0f, false, 2000.0f, 1.0f, 2400.0f},
      {"reverse rolling backwards", true, -1, -10.0f, -100.0f, false, 900.0f, 1.0f, 1000.0f},
      {"neutral revs freely", true, 0, 0.0f, 300.0f, false, 2000.0f, 0.5f, 1500.0f},
      {"wheels against the gear", true, 1, 12.0f, -50.0f, false, 1000.0f, 1.0f, 2000.0f},
      {"handbrake holds the wheels", true, 1, 12.0f, 0.0f, true, 3000.0f, 1.0f, 0.0f},
      {"no reverse gear", false, -1, 0.0f, -100.0f, false, 3000.0f, 1.0f, 0.0f},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(
        EngineModel::GearTargetRPM(c.hasRGear, c.gear, c.ratio, c.wheelRPM, c.handBrake, c.engineRPM, c.acceleration),
        c.expected, 1e-2f)
        << c.name;
}

// A running engine in a gear whose wheels say `wheelRPM`.
struct Engine {
  EngineConfig config;
  EngineState state;
  EngineStepInput in;

  // Starts as a running engine at idle in first gear with a flat torque curve, so a test sets only
  // what it is about. `state` and `in` persist between steps, which lets a test change one input
  // and step again.
  Engine() {
    config.MotorTorqueFromRpmCurve = engine::Curve::Constant(0.0f, 8.0f, 1.0f);
    state.EngineIsOn = true;
    state.EngineRPM = config.MinRPM;
    in.hasControl = true;
    in.currentGear = 1;
    in.gearRatio = 12.0f;
  }
  EngineStepOutcome Step() { return EngineModel::Step(config, in, kDt, state); }
};

TEST(EngineModel, EngineOffClearsTheStateAndAsksToStartAboveHalfThrottle) {
  Engine e;
  e.state.EngineIsOn = false;
  e.state.EngineRPM = 3000.0f;
  e.state.CurrentTurbo = 0.5f;
  e.state.CurrentBrake = 1.0f;
  e.in.brakeReverse = 1.0f;
  e.in.acceleration = 0.5f;
  // Exactly half throttle does not ask for a start; the threshold has to be passed.
  EXPECT_FALSE(e.Step().startEngine);
  EXPECT_EQ(e.state.EngineRPM, 0.0f);
  EXPECT_EQ(e.state.CurrentTurbo, 0.0f);
  EXPECT_EQ(e.state.CurrentBrake, 0.0f) << "the brake pedal does nothing with the engine off";
  e.in.acceleration = 0.6f;
  EXPECT_TRUE(e.Step().startEngine);
  e.in.hasControl = false;
  EXPECT_FALSE(e.Step().startEngine) << "without a driver the car never starts itself";

  // While the start sequence runs, the step leaves the engine speed to it.
  e.in.hasControl = true;
  e.in.startSequenceRunning = true;
  // 175 is neither zero nor idle speed, so clearing the state or following a target would both be
  // noticed.
  e.state.EngineRPM = 175.0f;
  EXPECT_FALSE(e.Step().startEngine);
  EXPECT_EQ(e.state.EngineRPM, 175.0f);
}

TEST(EngineModel, PedalsSwapInReverseWithTheAutomaticBoxOnly) {
  struct Case {
    bool automatic;
    int gear;
    bool block;
    float expectedAcceleration, expectedBrake;
  };
  // With 0.8 on the throttle and 0.3 on the brake, only the automatic box in reverse swaps them.
  // Blocked control zeroes both pedals, whatever the gear.
  const Case cases[] = {{true, -1, false, 0.3f, 0.8f},
                        {true, 1, false, 0.8f, 0.3f},
                        {false, -1, false, 0.8f, 0.3f},
                        {true, -1, true, 0.0f, 0.0f}};
  for (const Case& c : cases) {
    Engine e;
    e.in.automaticGearBox = c.automatic;
    e.in.currentGear = c.gear;
    e.in.blockControl = c.block;
    e.in.acceleration = 0.8f;
    e.in.brakeReverse = 0.3f;
    e.Step();
    EXPECT_FLOAT_EQ(e.state.CurrentAcceleration, c.expectedAcceleration) << c.automatic << c.gear << c.block;
    EXPECT_FLOAT_EQ(e.state.CurrentBrake, c.expectedBrake);
  }
}

TEST(EngineModel, EngineHealthScalesTheThrottle) {
  Engine e;
  e.in.acceleration = 0.8f;
  e.in.engineHealth = 0.5f;
  e.Step();
  EXPECT_FLOAT_EQ(e.state.CurrentAcceleration, 0.4f);
}

TEST(EngineModel, FollowsTheTargetFastUnderThrottleAndSlowOtherwise) {
  Engine e;
  e.in.wheelRPM = 300.0f;  // target 3600
  e.in.acceleration = 1.0f;
  e.Step();
  EXPECT_FLOAT_EQ(e.state.TargetRPM, 3600.0f);
  // The step closes a share rate * dt of the gap: 15 * 0.02 = 0.3 of 2900 gives 1570 under
  // throttle. When coasting the share is 4 * 0.02 = 0.08, which gives 932.
  EXPECT_NEAR(e.state.EngineRPM, 700.0f + (3600.0f - 700.0f) * 15.0f * kDt, 1e-2f);
  EXPECT_FLOAT_EQ(e.state.EngineLoad, 1.0f);

  Engine coasting;
  coasting.in.wheelRPM = 300.0f;
  coasting.in.acceleration = 0.05f;
  coasting.Step();
  EXPECT_NEAR(coasting.state.EngineRPM, 700.0f + (3600.0f - 700.0f) * 4.0f * kDt, 1e-2f);
  EXPECT_FLOAT_EQ(coasting.state.EngineLoad, 0.05f);

  // Above the target: slow rate, negative load; the target is clamped to MaxRPM.
  Engine over;
  over.state.EngineRPM = 6000.0f;
  over.in.wheelRPM = 1000.0f;  // 12000 -> 7000
  over.in.acceleration = 1.0f;
  over.Step();
  EXPECT_FLOAT_EQ(over.state.TargetRPM, 7000.0f);
  Engine under;
  under.state.EngineRPM = 3000.0f;
  under.in.wheelRPM = 100.0f;  // 1200
  under.in.acceleration = 1.0f;
  under.Step();
  EXPECT_FLOAT_EQ(under.state.EngineLoad, -1.0f);
  EXPECT_NEAR(under.state.EngineRPM, 3000.0f + (1200.0f - 3000.0f) * 4.0f * kDt, 1e-2f);
}

TEST(EngineModel, LimiterHoldsForItsTimeAndEndsExactlyOnItsTarget) {
  Engine e;
  // One step climbs by 0.3 of the 210 left to the target and reaches 6853, which passes the
  // cut-off. `limiterHit` marks only this step of entry, while `InCutOff` stays set until the
  // timer runs out.
  e.state.EngineRPM = 6790.0f;
  e.in.acceleration = 1.0f;
  e.in.wheelRPM = 600.0f;  // target 7000: the engine climbs into the limiter
  EngineStepOutcome out = e.Step();
  ASSERT_GE(e.state.EngineRPM, e.config.CutOffRPM);
  EXPECT_TRUE(out.limiterHit);
  EXPECT_TRUE(e.state.InCutOff);
  EXPECT_FLOAT_EQ(e.state.CutOffTimer, 0.1f);

  int limiterSteps = 0;
  float previous = e.state.EngineRPM;
  // The bound of 20 keeps the test from hanging if the limiter never lets go.
  while (e.state.InCutOff && limiterSteps < 20) {
    out = e.Step();
    EXPECT_FALSE(out.limiterHit);
    // The step that ends the limiter has already gone on towards the normal target, so the decay
    // towards 6400 does not describe it.
    if (!e.state.InCutOff) break;
    ++limiterSteps;
    EXPECT_EQ(e.state.EngineLoad, 0.0f);
    EXPECT_NEAR(e.state.EngineRPM, previous + (6400.0f - previous) * 15.0f * kDt, 0.05f);
    previous = e.state.EngineRPM;
  }
  // 0.1 s of 0.02 s steps (float rounding may add one).
  EXPECT_GE(limiterSteps, 5);
  EXPECT_LE(limiterSteps, 6);
  EXPECT_FALSE(e.state.InCutOff);
}

TEST(EngineModel, LimiterEndLandsOnTargetCutOffRPM) {
  Engine e;
  e.state.InCutOff = true;
  e.state.CutOffTimer = 0.0f;
  e.state.EngineRPM = 6500.0f;
  e.in.acceleration = 0.0f;
  e.in.wheelRPM = 0.0f;  // gear 1 with still wheels: frees to (6400 + 1000) * 0 -> MinRPM target
  // An expired timer ends the limiter at the start of the step, so two changes fall into one call:
  // the speed is set to 6400 and then falls by 0.08 of 5700, to 5944.
  e.Step();
  EXPECT_FALSE(e.state.InCutOff);
  // The limiter sets 6400, then the same step follows the target slowly from there.
  EXPECT_NEAR(e.state.EngineRPM, 6400.0f + (700.0f - 6400.0f) * 4.0f * kDt, 1e-2f);
}

TEST(EngineModel, TurboSpoolsWithEngineSpeedAndDropsDuringShifts) {
  Engine e;
  e.config.EnableTurbo = true;
  e.state.EngineRPM = 3400.0f;
  e.in.wheelRPM = 283.33f;  // holds ~3400
  e.in.acceleration = 1.0f;
  e.Step();
  const float r = e.state.EngineRPM / 6800.0f;
  // The goal is r and the share closed per step is r * 3 * dt, so turbo builds faster at high
  // engine speed. From zero with r near 0.5 the first step gives about 0.015.
  EXPECT_NEAR(e.state.CurrentTurbo, r * (r * 3.0f * kDt), 1e-4f);

  e.state.CurrentTurbo = 0.5f;
  e.in.inChangeGear = true;
  e.Step();
  EXPECT_NEAR(e.state.CurrentTurbo, 0.5f - 0.5f * 10.0f * kDt, 1e-5f);
  e.in.inChangeGear = false;
  e.in.acceleration = 0.1f;  // below 0.2 the goal is 0 too
  const float before = e.state.CurrentTurbo;
  e.Step();
  EXPECT_LT(e.state.CurrentTurbo, before);
}

TEST(EngineModel, BoostLastsItsReserveOfPhysicsTime) {
  Engine e;
  e.config.EnableBoost = true;
  e.state.BoostAmount = 2.0f;
  e.in.boost = true;
  int boosted = 0;
  for (int i = 0; i < 200; ++i) {
    e.Step();
    if (e.state.InBoost) ++boosted;
  }
  // The reserve counts seconds: 2.0 / 0.02 is 100 steps, give or take one for float rounding.
  // Running 200 steps shows that boost stops by itself and the reserve ends at exactly zero,
  // although the button stays held.
  EXPECT_NEAR(boosted * kDt, 2.0f, kDt * 1.01f);
  EXPECT_FALSE(e.state.InBoost);
  EXPECT_EQ(e.state.BoostAmount, 0.0f);

  Engine blocked;
  blocked.config.EnableBoost = true;
  blocked.state.BoostAmount = 2.0f;
  blocked.in.boost = true;
  blocked.in.blockControl = true;
  blocked.Step();
  EXPECT_FALSE(blocked.state.InBoost);
  EXPECT_EQ(blocked.state.BoostAmount, 2.0f) << "a blocked driver spends no boost";
}

TEST(EngineModel, MotorTorqueMultipliesCurveTurboBoostTractionAndLimit) {
  EngineConfig config;
  config.MotorTorqueFromRpmCurve = engine::Curve::Linear(0.0f, 0.0f, 8.0f, 1.0f);
  config.TurboAdditionalTorque = 0.2f;
  config.BoostAdditionalPower = 1.0f;
  config.SpeedLimit = 50.0f;
  EngineState s;
  s.EngineRPM = 4000.0f;  // curve 0.5
  s.CurrentTurbo = 0.5f;  // x 1.1
  s.InBoost = true;       // x 2
  s.TCSMultiplayer = 0.6f;
  // The curve is read in thousands of rpm, so 4000 gives 0.5, and the whole product is 0.33. The
  // argument 0.5 only turns traction control on; the factor itself comes from the state. In the
  // second call speed 10 is below half the limit, so that factor is 1.
  EXPECT_NEAR(EngineModel::CurrentMotorTorque(config, s, 0.5f, 37.5f), 0.5f * 1.1f * 2.0f * 0.6f * 0.5f, 1e-5f);
  EXPECT_NEAR(EngineModel::CurrentMotorTorque(config, s, 0.0f, 10.0f), 0.5f * 1.1f * 2.0f, 1e-5f)
      << "traction control off ignores the multiplier";
}

}  // namespace
}  // namespace game
