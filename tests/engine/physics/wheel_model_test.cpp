#include "engine/physics/wheel_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/physics/wheel_friction_curve.h"

namespace engine {
namespace {

constexpr float kG = 9.81f;
constexpr float kDt = 0.02f;

// ---- Friction curve ----

TEST(WheelFrictionCurve, ShapeAtTheKeyPoints) {
  const WheelFrictionCurve c{0.4f, 1.0f, 0.8f, 0.5f, 1.0f};
  struct Case {
    float slip, value;
  } cases[] = {
      {0.0f, 0.0f}, {0.2f, 0.75f},  {0.4f, 1.0f},    {0.6f, 0.75f},  {0.8f, 0.5f},
      {1.5f, 0.5f}, {100.0f, 0.5f}, {-0.2f, -0.75f}, {-0.4f, -1.0f}, {-3.0f, -0.5f},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.slip);
    EXPECT_NEAR(c.Evaluate(k.slip), k.value, 1e-5f);
  }
}

TEST(WheelFrictionCurve, RisesSmoothlyToAFlatPeakThenFallsToAFlatTail) {
  for (const WheelFrictionCurve& c : {WheelFrictionCurve::Forward(), WheelFrictionCurve::Sideways()}) {
    float previous = 0.0f;
    for (float s = 0.001f; s <= c.extremumSlip; s += 0.001f) {
      const float v = c.Evaluate(s);
      ASSERT_GT(v, previous) << s;
      previous = v;
    }
    float slope = 1.0f;
    EXPECT_NEAR(c.Evaluate(c.extremumSlip, slope), c.extremumValue, 1e-5f);
    EXPECT_NEAR(slope, 0.0f, 1e-4f);
    c.Evaluate(c.asymptoteSlip, slope);
    EXPECT_NEAR(slope, 0.0f, 1e-4f);
    c.Evaluate(c.asymptoteSlip * 3.0f, slope);
    EXPECT_EQ(slope, 0.0f);
    // Continuous everywhere, and the reported slope matches the values.
    for (float s = 0.01f; s < c.asymptoteSlip * 1.5f; s += 0.01f) {
      const float d = 1e-3f;
      c.Evaluate(s, slope);
      EXPECT_NEAR((c.Evaluate(s + d) - c.Evaluate(s - d)) / (2 * d), slope, 2e-2f) << s;
    }
  }
}

TEST(WheelFrictionCurve, StiffnessScalesAndNegativeSlipMirrors) {
  WheelFrictionCurve c = WheelFrictionCurve::Sideways();
  const WheelFrictionCurve base = c;
  c.stiffness = 0.3f;
  for (float s : {0.05f, 0.2f, 0.35f, 2.0f}) {
    EXPECT_NEAR(c.Evaluate(s), 0.3f * base.Evaluate(s), 1e-6f);
    EXPECT_EQ(c.Evaluate(-s), -c.Evaluate(s));
  }
}

TEST(WheelFrictionCurve, BadValuesGiveFiniteFallbacks) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    WheelFrictionCurve curve;
    float slip, value;
  } cases[] = {
      {{0.0f, 1.0f, 0.8f, 0.5f, 1.0f}, 0.9f, 0.5f},   // zero extremum slip: peak at once, then the fall
      {{0.4f, 1.0f, 0.2f, 0.5f, 1.0f}, 0.41f, 0.5f},  // asymptote before the extremum: a step after it
      {{0.4f, 1.0f, 0.8f, 0.5f, -2.0f}, 0.4f, 0.0f},  // negative stiffness: no grip
      {{0.4f, -1.0f, 0.8f, 0.5f, 1.0f}, 0.4f, 0.0f},
      {{nan, 1.0f, 0.8f, 0.5f, 1.0f}, 0.3f, 0.3f * (2.0f - 0.3f)},  // NaN slip scale falls back to 1
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.slip);
    EXPECT_FALSE(k.curve.IsValid());
    EXPECT_NEAR(k.curve.Evaluate(k.slip), k.value, 1e-5f);
  }
  EXPECT_TRUE(WheelFrictionCurve::Forward().IsValid());
  EXPECT_TRUE(WheelFrictionCurve::Sideways().IsValid());
  EXPECT_EQ(WheelFrictionCurve::Forward().Evaluate(nan), 0.0f);
}

// ---- Suspension and frame ----

TEST(WheelSuspension, SpringFromTheTargetPlusDamperNeverPulling) {
  const SuspensionSpring s{35000.0f, 4500.0f, 0.5f};
  struct Case {
    float compression, rate, force;
  } cases[] = {
      {0.15f, 0.0f, 0.0f},              // relaxed at half the 0.3 m travel
      {0.25f, 0.0f, 3500.0f},           // 0.1 m past the target
      {0.25f, 0.2f, 3500.0f + 900.0f},  // compressing adds the damper
      {0.25f, -2.0f, 0.0f},             // extending fast: the damper would pull, clamped
      {0.05f, 0.0f, 0.0f},              // below the target the spring would pull
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.compression);
    EXPECT_NEAR(SuspensionForce(s, 0.3f, k.compression, k.rate), k.force, 1e-2f);
  }
}

TEST(WheelFrame, SteerTurnsTowardsRightAndFollowsTheGround) {
  const WheelFrame straight = ComputeWheelFrame(Vector3::Forward(), Vector3::Up(), 0.0f, Vector3::Up());
  EXPECT_EQ(straight.forward, Vector3::Forward());
  EXPECT_EQ(straight.sideways, Vector3::Right());
  const WheelFrame right = ComputeWheelFrame(Vector3::Forward(), Vector3::Up(), 90.0f, Vector3::Up());
  EXPECT_EQ(right.forward, Vector3::Right());
  EXPECT_EQ(right.sideways, Vector3::Back());
  // On a slope rising ahead the rolling direction climbs with it and stays at right angles to the normal.
  const Vector3 normal = Vector3(0.0f, 1.0f, -0.2f).normalized();
  const WheelFrame slope = ComputeWheelFrame(Vector3::Forward(), Vector3::Up(), 0.0f, normal);
  EXPECT_NEAR(Vector3::Dot(slope.forward, normal), 0.0f, 1e-6f);
  EXPECT_GT(slope.forward.y, 0.19f);
  EXPECT_NEAR(slope.forward.magnitude(), 1.0f, 1e-6f);
  EXPECT_EQ(slope.sideways, Vector3::Right());
}

// ---- Tyre and spin ----

// A wheel loaded with `load` newtons (compression chosen for the default spring).
WheelContact Loaded(float load, float forwardSpeed, float sidewaysSpeed = 0.0f, float patchMass = 300.0f) {
  const WheelModelSettings s;
  WheelContact c;
  c.compression = s.suspensionSpring.targetPosition * s.suspensionDistance + load / s.suspensionSpring.spring;
  c.forwardSpeed = forwardSpeed;
  c.sidewaysSpeed = sidewaysSpeed;
  c.patchMass = patchMass;
  return c;
}

TEST(WheelModel, SlipSignsAndForcesForSpinningLockedAndRollingWheels) {
  const WheelModelSettings s;
  const float load = 3000.0f;
  struct Case {
    const char* name;
    float treadSpeed, forwardSpeed, sidewaysSpeed;
    float brake;
    float forwardSlip, sidewaysSlip;  // expected
    float forwardForce;               // expected, N
    int sidewaysForceSign;
  } cases[] = {
      {"spinning", 12.0f, 10.0f, 0.0f, 0.0f, 0.2f, 0.0f, 0.75f * load, 0},
      {"locked", 0.0f, 10.0f, 0.0f, 1e5f, -1.0f, 0.0f, -0.5f * load, 0},
      {"rolling", 10.0f, 10.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0},
      {"rolling backwards", -10.0f, -10.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0},
      {"locked backwards", 0.0f, -10.0f, 0.0f, 1e5f, 1.0f, 0.0f, 0.5f * load, 0},
      {"sliding right", 10.0f, 10.0f, 1.0f, 0.0f, 0.0f, std::atan(0.1f), 0.0f, -1},
      {"sliding left", 10.0f, 10.0f, -1.0f, 0.0f, 0.0f, -std::atan(0.1f), 0.0f, +1},
      {"sliding right backwards", -10.0f, -10.0f, 1.0f, 0.0f, 0.0f, std::atan(0.1f), 0.0f, -1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    WheelModel wheel;
    wheel.SetAngularVelocity(k.treadSpeed / s.radius);
    // A very short step shows the slip before the tyre has changed the spin.
    const WheelForces f =
        wheel.StepGrounded(s, Loaded(load, k.forwardSpeed, k.sidewaysSpeed), {0.0f, k.brake}, 1e-4f, 1);
    EXPECT_NEAR(f.suspension, load, 0.5f);
    EXPECT_NEAR(f.forwardSlip, k.forwardSlip, 1e-3f);
    EXPECT_NEAR(f.sidewaysSlip, k.sidewaysSlip, 1e-4f);
    EXPECT_NEAR(f.forward, k.forwardForce, 0.01f * load);
    if (k.sidewaysForceSign == 0) {
      EXPECT_NEAR(f.sideways, 0.0f, 1e-3f);
    } else {
      EXPECT_GT(f.sideways * static_cast<float>(k.sidewaysForceSign), 0.1f * load);
    }
  }
}

TEST(WheelModel, FreeWheelSpinsUpToRollingSpeedForAnySubStepCount) {
  const WheelModelSettings s;
  for (int substeps : {1, 4, 100}) {
    for (float speed : {20.0f, -5.0f, 1.5f}) {
      SCOPED_TRACE(testing::Message() << substeps << " sub-steps at " << speed << " m/s");
      WheelModel wheel;
      WheelForces f;
      for (int i = 0; i < 25; ++i) f = wheel.StepGrounded(s, Loaded(3000.0f, speed), {}, kDt, substeps);
      EXPECT_NEAR(wheel.angularVelocity() * s.radius, speed, 0.002f * std::abs(speed));
      EXPECT_NEAR(f.forward, 0.0f, 1.0f);
      EXPECT_NEAR(f.forwardSlip, 0.0f, 1e-3f);
    }
  }
}

// The sub-steps a relaxing spin skips are summed in closed form: one step of 100 sub-steps must give
// what 100 steps of one sub-step each give (the same spin path, every sub-step done), and the wheel's
// change of spin must still be what the felt force, motor, brake and rolling resistance make of it.
TEST(WheelModel, ClosedFormSubStepsMatchEverySubStepDone) {
  struct Case {
    const char* name;
    float speed, sideways, omegaRatio, motor, brake, rolling;  // m/s, m/s, w*r/v, N*m, N*m, 1
  } cases[] = {
      {"full torque from rolling", 10.0f, 0.0f, 1.0f, 1500.0f, 0.0f, 0.015f},
      {"part torque in a corner", 15.0f, 1.5f, 1.02f, 400.0f, 0.0f, 0.015f},
      {"braking from rolling", 20.0f, 0.0f, 1.0f, 0.0f, 1200.0f, 0.015f},
      {"spun-up wheel settling", 8.0f, 0.0f, 1.6f, 200.0f, 0.0f, 0.0f},
      {"locked wheel released", 12.0f, 0.5f, 0.0f, 0.0f, 0.0f, 0.015f},
      {"reversing under torque", -4.0f, 0.2f, 1.0f, -600.0f, 0.0f, 0.015f},
  };
  const WheelModelSettings s;
  const float load = 3000.0f;
  const float inertia = 0.5f * s.mass * s.radius * s.radius;
  constexpr int kSubSteps = 100;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    WheelContact contact = Loaded(load, k.speed, k.sideways, 0.0f);  // no cap: it depends on the step length
    contact.rollingResistance = k.rolling;
    const WheelDrive drive{k.motor, k.brake};
    const float omega0 = k.omegaRatio * k.speed / s.radius;

    WheelModel oneCall;
    oneCall.SetAngularVelocity(omega0);
    const WheelForces f = oneCall.StepGrounded(s, contact, drive, kDt, kSubSteps);

    WheelModel everySubStep;
    everySubStep.SetAngularVelocity(omega0);
    float fx = 0.0f, fy = 0.0f;
    for (int i = 0; i < kSubSteps; ++i) {
      const WheelForces g = everySubStep.StepGrounded(s, contact, drive, kDt / kSubSteps, 1);
      fx += g.forward / kSubSteps;
      fy += g.sideways / kSubSteps;
    }
    EXPECT_NEAR(f.forward, fx, 0.002f * load);
    EXPECT_NEAR(f.sideways, fy, 0.002f * load);
    EXPECT_NEAR(oneCall.angularVelocity(), everySubStep.angularVelocity(), 0.002f * std::abs(omega0) + 0.01f);

    // I dw = dt (motor - F r - resisting torque), the resistance against the spin.
    const float w = oneCall.angularVelocity();
    const float resist = (w > 0.0f ? 1.0f : -1.0f) * (k.brake + k.rolling * load * s.radius);
    EXPECT_NEAR(inertia * (w - omega0), kDt * (k.motor - f.forward * s.radius - resist), 1e-3f * load * kDt)
        << "body and wheel must see the same impulse";
  }
}

TEST(WheelModel, SpinUpImpulseMatchesWheelMomentum) {
  // What the tyre gives the wheel it takes from the body: sum(F * dt) * r == I * w.
  const WheelModelSettings s;
  WheelModel wheel;
  float impulse = 0.0f;
  for (int i = 0; i < 10; ++i) impulse += wheel.StepGrounded(s, Loaded(3000.0f, 10.0f), {}, kDt, 20).forward * kDt;
  const float inertia = 0.5f * s.mass * s.radius * s.radius;
  EXPECT_NEAR(-impulse * s.radius, inertia * wheel.angularVelocity(), 0.01f * inertia * wheel.angularVelocity());
}

TEST(WheelModel, BrakeStopsTheSpinWithoutReversingIt) {
  const WheelModelSettings s;
  for (float start : {60.0f, -60.0f}) {
    SCOPED_TRACE(start);
    WheelModel air;
    air.SetAngularVelocity(start);
    float previous = std::abs(start);
    for (int i = 0; i < 100; ++i) {
      air.StepAirborne(s, {0.0f, 300.0f}, kDt);
      EXPECT_LE(std::abs(air.angularVelocity()), previous);
      EXPECT_GE(air.angularVelocity() * start, 0.0f);  // never through zero
      previous = std::abs(air.angularVelocity());
    }
    EXPECT_EQ(air.angularVelocity(), 0.0f);
    // 300 N m on 1.225 kg m^2 stops 60 rad/s in 0.245 s.
    WheelModel timed;
    timed.SetAngularVelocity(start);
    for (int i = 0; i < 12; ++i) timed.StepAirborne(s, {0.0f, 300.0f}, kDt);
    EXPECT_NEAR(std::abs(timed.angularVelocity()), 60.0f - 300.0f / 1.225f * 0.24f, 0.01f);
  }
  // On the ground a brake that can hold the wheel locks it, and the locked wheel stays at zero.
  WheelModel ground;
  ground.SetAngularVelocity(10.0f / s.radius);
  for (int i = 0; i < 50; ++i) ground.StepGrounded(s, Loaded(3000.0f, 10.0f), {0.0f, 5000.0f}, kDt, 10);
  EXPECT_EQ(ground.angularVelocity(), 0.0f);
}

TEST(WheelModel, BrakingForceFollowsTheTorqueUpToThePeakThenLocksOnTheTail) {
  // Ground held at 20 m/s under a 3000 N wheel; the peak force is extremumValue * load = 3000 N.
  const WheelModelSettings s;
  const float load = 3000.0f;
  const float peakTorque = 1.0f * load * s.radius;
  struct Case {
    float torqueShare;  // of the torque the peak force can take
    bool locks;
    float forceShare;  // expected braking force over the load
  } cases[] = {
      {0.5f, false, 0.5f},
      {0.95f, false, 0.95f},
      {1.05f, true, 0.5f},  // past the peak it locks and slides at asymptoteValue
      {3.0f, true, 0.5f},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.torqueShare);
    WheelModel wheel;
    wheel.SetAngularVelocity(20.0f / s.radius);
    WheelForces f;
    for (int i = 0; i < 100; ++i)
      f = wheel.StepGrounded(s, Loaded(load, 20.0f), {0.0f, k.torqueShare * peakTorque}, kDt, 100);
    EXPECT_EQ(wheel.angularVelocity() == 0.0f, k.locks);
    EXPECT_NEAR(-f.forward / load, k.forceShare, 0.01f);
  }
}

TEST(WheelModel, LockedOrSpinningWheelLosesLateralGrip) {
  const WheelModelSettings s;
  const float load = 3000.0f;
  auto lateral = [&](float treadSpeed, float brake, float motor) {
    WheelModel wheel;
    wheel.SetAngularVelocity(treadSpeed / s.radius);
    return std::abs(wheel.StepGrounded(s, Loaded(load, 15.0f, 1.5f), {motor, brake}, 1e-4f, 1).sideways);
  };
  const float rolling = lateral(15.0f, 0.0f, 0.0f);
  EXPECT_GT(rolling, 0.5f * load);
  EXPECT_LT(lateral(0.0f, 1e5f, 0.0f), 0.4f * rolling);   // handbrake
  EXPECT_LT(lateral(40.0f, 0.0f, 0.0f), 0.4f * rolling);  // wheelspin
}

TEST(WheelModel, RollingResistanceHoldsBackAFreeWheelByItsShareOfTheLoad) {
  // A free wheel rolling at a steady speed settles to a spin whose tyre force carries the rolling
  // torque: F = -Crr x N, at every speed and sub-step count, and in either direction.
  struct Case {
    float rolling, speed;
    int substeps;
  };
  const Case cases[] = {
      {0.015f, 14.0f, 20}, {0.015f, 3.0f, 100}, {0.15f, 14.0f, 20}, {0.05f, -8.0f, 40}, {0.0f, 10.0f, 20}};
  const WheelModelSettings s;
  const float load = 3000.0f;
  for (const Case& c : cases) {
    WheelModel wheel;
    wheel.SetAngularVelocity(c.speed / s.radius);
    WheelContact contact = Loaded(load, c.speed);
    contact.rollingResistance = c.rolling;
    WheelForces f;
    for (int i = 0; i < 50; ++i) f = wheel.StepGrounded(s, contact, {}, kDt, c.substeps);
    const float expected = -c.rolling * load * (c.speed > 0 ? 1.0f : -1.0f);
    EXPECT_NEAR(f.forward, expected, 0.02f * load * 0.015f + 0.02f * std::abs(expected))
        << "Crr " << c.rolling << " at " << c.speed << " m/s";
  }
}

TEST(WheelModel, SurfaceGripScalesEachCurvesPeak) {
  // A locked wheel sliding sideways and forward: each force scales with its own grip.
  const WheelModelSettings s;
  const float load = 3000.0f;
  auto slide = [&](float forwardGrip, float sidewaysGrip) {
    WheelModel wheel;
    WheelContact contact = Loaded(load, 15.0f, 4.0f);
    contact.forwardGrip = forwardGrip;
    contact.sidewaysGrip = sidewaysGrip;
    contact.patchMass = 0.0f;  // no lateral cap: the curve alone
    return wheel.StepGrounded(s, contact, {0.0f, 1e6f}, kDt, 10);
  };
  const WheelForces full = slide(1.0f, 1.0f);
  const WheelForces scaled = slide(0.5f, 0.25f);
  EXPECT_NEAR(scaled.forward, 0.5f * full.forward, 1e-3f * std::abs(full.forward));
  EXPECT_NEAR(scaled.sideways, 0.25f * full.sideways, 1e-3f * std::abs(full.sideways));
  EXPECT_LT(full.forward, 0.0f);
}

TEST(WheelModel, LateralForceNeverReversesTheSlideWithinAStep) {
  // At walking pace the cornering stiffness alone would throw a 300 kg share sideways past zero.
  const WheelModelSettings s;
  WheelModel wheel;
  wheel.SetAngularVelocity(1.0f / s.radius);
  const float vy = 0.05f;
  const WheelForces f = wheel.StepGrounded(s, Loaded(3000.0f, 1.0f, vy), {}, kDt, 10);
  EXPECT_LT(f.sideways, 0.0f);
  EXPECT_LE(-f.sideways * kDt / 300.0f, vy);
}

// ---- Low-speed hold: a 300 kg share of a car on a slope, integrated like the world does ----

struct SlopeCase {
  const char* name;
  float slopeForward;  // rise over run along the rolling direction (0.2 = 20 %)
  float slopeSideways;
  float brake;
  float stiffness;
  float initialSpeed;  // m/s along forwardDir
  float maxDrift;      // m over the run; negative: expected to roll or slide away
};

class WheelHold : public testing::TestWithParam<SlopeCase> {};

TEST_P(WheelHold, OnASlope) {
  const SlopeCase& k = GetParam();
  WheelModelSettings s;
  s.forwardFriction.stiffness = s.sidewaysFriction.stiffness = k.stiffness;
  const float m = 300.0f;
  const float ax = -kG * std::sin(std::atan(k.slopeForward));
  const float ay = -kG * std::sin(std::atan(k.slopeSideways));
  const float load = m * kG * std::cos(std::atan(k.slopeForward)) * std::cos(std::atan(k.slopeSideways));
  WheelModel wheel;
  float vx = k.initialSpeed, vy = 0.0f, x = 0.0f, y = 0.0f;
  float lastSpeed = 0.0f;
  for (int i = 0; i < 500; ++i) {
    const WheelForces f = wheel.StepGrounded(s, Loaded(load, vx, vy, m), {0.0f, k.brake}, kDt, 20);
    vx += (f.forward / m + ax) * kDt;
    vy += (f.sideways / m + ay) * kDt;
    x += vx * kDt;
    y += vy * kDt;
    lastSpeed = std::sqrt(vx * vx + vy * vy);
  }
  const float drift = std::sqrt(x * x + y * y);
  if (k.maxDrift > 0.0f) {
    EXPECT_LT(drift, k.maxDrift);
    EXPECT_LT(lastSpeed, 1e-3f);  // at rest, not jittering
  } else {
    EXPECT_GT(drift, 1.0f);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, WheelHold,
                         testing::Values(SlopeCase{"braked_up_20_percent", 0.2f, 0.0f, 3000.0f, 1.0f, 0.0f, 0.01f},
                                         SlopeCase{"braked_down_20_percent", -0.2f, 0.0f, 3000.0f, 1.0f, 0.0f, 0.01f},
                                         SlopeCase{"braked_arriving_at_walking_pace", 0.2f, 0.0f, 3000.0f, 1.0f, 0.25f,
                                                   0.1f},
                                         SlopeCase{"free_across_20_percent", 0.0f, 0.2f, 0.0f, 1.0f, 0.0f, 0.01f},
                                         SlopeCase{"braked_diagonal", 0.2f, 0.2f, 3000.0f, 1.0f, 0.0f, 0.01f},
                                         SlopeCase{"flat_at_rest", 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.001f},
                                         SlopeCase{"free_wheel_rolls_down", 0.2f, 0.0f, 0.0f, 1.0f, 0.0f, -1.0f},
                                         SlopeCase{"weak_brake_slips", 0.2f, 0.0f, 100.0f, 1.0f, 0.0f, -1.0f},
                                         SlopeCase{"ice_slides", 0.2f, 0.0f, 3000.0f, 0.1f, 0.0f, -1.0f},
                                         SlopeCase{"ice_slides_sideways", 0.0f, 0.2f, 0.0f, 0.1f, 0.0f, -1.0f}),
                         [](const testing::TestParamInfo<SlopeCase>& info) { return std::string(info.param.name); });

// A trailer's tyre: a 350 kg share, but a sideways push at ground level also rolls the tall body, so
// the patch moves only 100 kg. Told so, the anchor settles a nudge; scaled to the share alone, it
// rings step to step at the friction limit (the parked trailer that crept).
TEST(WheelModel, AnchorOfAPatchThatMovesLessThanItsShareSettles) {
  const WheelModelSettings s;
  const float share = 350.0f, moved = 100.0f, load = share * kG;
  struct Case {
    float movedMass;  // what the model is told
    bool settles;
  };
  for (const Case c : {Case{moved, true}, Case{0.0f, false}}) {
    SCOPED_TRACE(testing::Message() << "told movedMass " << c.movedMass);
    WheelModel wheel;
    float vy = 0.2f, latest = 0.0f;
    for (int i = 0; i < 200; ++i) {
      WheelContact contact = Loaded(load, 0.0f, vy, share);
      contact.movedMass = c.movedMass;
      vy += wheel.StepGrounded(s, contact, {0.0f, 3000.0f}, kDt, 10).sideways / moved * kDt;
      if (i >= 190) latest = std::max(latest, std::abs(vy));
    }
    EXPECT_TRUE(wheel.lateralHold());
    if (c.settles)
      EXPECT_LT(latest, 1e-3f);
    else
      EXPECT_GT(latest, 0.05f);
  }
}

TEST(WheelModel, HoldLetsGoWhenPushedPastFriction) {
  const WheelModelSettings s;
  const float m = 300.0f, load = m * kG;
  WheelModel wheel;
  float vx = 0.0f;
  for (int i = 0; i < 10; ++i)
    vx += wheel.StepGrounded(s, Loaded(load, vx, 0, m), {0, 3000}, kDt, 10).forward / m * kDt;
  ASSERT_TRUE(wheel.longitudinalHold());
  // A shove of 2 g against 1 g of grip: the anchor slides, the force stays at the friction limit.
  float maxForce = 0.0f;
  for (int i = 0; i < 50; ++i) {
    const WheelForces f = wheel.StepGrounded(s, Loaded(load, vx, 0, m), {0, 3000}, kDt, 10);
    maxForce = std::max(maxForce, std::abs(f.forward));
    vx += (f.forward / m + 2.0f * kG) * kDt;
  }
  EXPECT_LE(maxForce, load * 1.0f + 1.0f);
  EXPECT_GT(vx, 5.0f);
  EXPECT_FALSE(wheel.longitudinalHold());
}

}  // namespace
}  // namespace engine
