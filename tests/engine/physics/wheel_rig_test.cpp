// The wheel collider on a four-wheel car: physics outcomes measured against the physics they follow.
#include "wheel_rig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/physics/wheel_collider.h"

namespace engine {
namespace {

using test::WheelRig;
using test::WheelRigOptions;

// Has to match the gravity the world applies, since the expected loads, slope accelerations and
// momentum changes below are worked out from it.
constexpr float kG = 9.81f;

TEST(WheelRig, SagsByTheQuarterLoadOverTheSpring) {
  WheelRig rig;
  rig.Run(3.0f);
  const WheelCollider& w0 = *rig.wheels[0];
  const float expected = rig.options.mass * kG / (4.0f * w0.suspensionSpring.spring);
  for (const WheelCollider* w : rig.wheels) {
    SCOPED_TRACE(w->name());
    ASSERT_TRUE(w->isGrounded());
    // The spring pushes only for compression past targetPosition * suspensionDistance, so just
    // that excess carries the load: 1200 * 9.81 / 4 = 2943 N per wheel.
    const float sag = w->suspensionCompression() - w->suspensionSpring.targetPosition * w->suspensionDistance;
    EXPECT_NEAR(sag, expected, 0.05f * expected);
    RecordProperty(std::string("sag_mm_") + w->name(), std::to_string(sag * 1000.0f));
    WheelHit hit;
    ASSERT_TRUE(w->GetGroundHit(hit));
    EXPECT_NEAR(hit.force, rig.options.mass * kG / 4.0f, 0.02f * rig.options.mass * kG / 4.0f);
    EXPECT_EQ(hit.normal, Vector3::Up());
    EXPECT_EQ(hit.collider, rig.floor->GetComponent<Collider>());
    // The visual wheel sits on the ground.
    Vector3 position;
    Quaternion rotation;
    w->GetWorldPose(position, rotation);
    EXPECT_NEAR(position.y, w->radius, 1e-3f);
  }
}

struct HoldCase {
  const char* name;
  float pitch, roll;  // floor tilt, degrees
  float brake;        // N m on every wheel
  float maxDrift;     // m over 10 s
};

class WheelRigHold : public testing::TestWithParam<HoldCase> {};

// The first second is left out of the drift because the body still moves on its springs then.
// Drift is only the distance between start and end, so the final speed check is what catches a car
// that still creeps or jitters near its starting point.
TEST_P(WheelRigHold, StaysPutForTenSeconds) {
  const HoldCase& k = GetParam();
  WheelRigOptions o;
  o.floorPitch = k.pitch;
  o.floorRoll = k.roll;
  WheelRig rig(o);
  rig.SetBrake(k.brake);
  rig.Run(1.0f);  // settle on the springs
  const Vector3 start = rig.position();
  rig.Run(10.0f);
  const float drift = Vector3::Distance(rig.position(), start);
  RecordProperty("drift_mm", std::to_string(drift * 1000.0f));
  EXPECT_LT(drift, k.maxDrift);
  EXPECT_LT(rig.body->velocity().magnitude(), 1e-3f);
}

const float kSlope = std::atan(0.2f) * math::kRad2Deg;  // 20 %, 11.31 degrees

// The free cases have no brake to lean on: on the flat nothing pushes the car, and across the
// slope only the tyres' sideways hold keeps it in place.
INSTANTIATE_TEST_SUITE_P(Cases, WheelRigHold,
                         testing::Values(HoldCase{"flat_free", 0.0f, 0.0f, 0.0f, 0.001f},
                                         HoldCase{"flat_braked", 0.0f, 0.0f, 3000.0f, 0.001f},
                                         HoldCase{"braked_facing_uphill", -kSlope, 0.0f, 3000.0f, 0.01f},
                                         HoldCase{"braked_facing_downhill", kSlope, 0.0f, 3000.0f, 0.01f},
                                         HoldCase{"free_across_the_slope", 0.0f, kSlope, 0.0f, 0.01f}),
                         [](const testing::TestParamInfo<HoldCase>& info) { return std::string(info.param.name); });

TEST(WheelRig, UnbrakedOnTheSlopeRollsAway) {
  WheelRigOptions o;
  o.floorPitch = -kSlope;
  WheelRig rig(o);
  rig.Run(3.0f);
  // Rolling down: g sin(theta) less what the four wheels' spin takes (I / r^2 each).
  const float inertia = 0.5f * 20.0f * 0.35f * 0.35f;
  // With I / r^2 = 10 kg per wheel this is -9.81 * 0.196 * 1200 / 1240, about -1.86 m/s^2. The 20
  // kg and 0.35 m are written out here, so they must follow the collider's default mass and
  // radius.
  const float expected = -kG * std::sin(std::atan(0.2f)) * o.mass / (o.mass + 4.0f * inertia / (0.35f * 0.35f));
  const float v0 = rig.forwardSpeed();
  // Over exactly one second the change of speed in m/s equals the mean acceleration in m/s^2, so
  // the next check needs no division.
  rig.Run(1.0f);
  EXPECT_NEAR(rig.forwardSpeed() - v0, expected, 0.05f * std::abs(expected));
  EXPECT_LT(rig.wheels[0]->rpm(), 0.0f);
}

struct BrakeCase {
  const char* name;
  float torque;  // N m per wheel
  bool locks;
};

class WheelRigBrake : public testing::TestWithParam<BrakeCase> {};

TEST_P(WheelRigBrake, DecelerationFrom20MetresPerSecond) {
  const BrakeCase& k = GetParam();
  WheelRig rig;
  rig.Run(0.5f);
  rig.body->SetVelocity(rig.forward() * 20.0f);
  rig.Run(1.0f);  // wheels spin up to rolling speed
  // SetVelocity moves the body but not the wheels' spin, so the tyres take momentum from the car
  // while they catch up. At 10 kg of I / r^2 per wheel the speed falls to about 20 * 1200 / 1240 =
  // 19.35 m/s, still above the 18 m/s where timing begins.
  ASSERT_GT(rig.forwardSpeed(), 19.0f);
  const WheelCollider& w = *rig.wheels[0];
  const float radius = w.radius;
  const float inertia = 0.5f * w.mass * radius * radius;
  // Locked: the tyres slide on the curve's tail. Below lock: the brake torque, less what slowing the
  // wheels' spin takes, is the tyre force.
  const float expected = k.locks ? w.forwardFriction.asymptoteValue * w.forwardFriction.stiffness * kG
                                 : 4.0f * k.torque / (radius * (rig.options.mass + 4.0f * inertia / (radius * radius)));
  rig.SetBrake(k.torque);
  // Negative means the speed has not been reached yet. The loop ends at 6 m/s or after 400 steps
  // (8 s), and the asserts below then tell a car that never slowed enough from a measured one.
  float t18 = -1.0f, t6 = -1.0f;
  for (int i = 0; i < 400 && t6 < 0.0f; ++i) {
    rig.Run(WheelRig::kDt);
    const float v = rig.forwardSpeed();
    const float t = static_cast<float>(i + 1) * WheelRig::kDt;
    if (t18 < 0.0f && v <= 18.0f) t18 = t;
    if (t6 < 0.0f && v <= 6.0f) t6 = t;
    // By 17 m/s the brake has had time to lock a wheel it can lock. The loop ends near 6 m/s, so a
    // wheel that merely stopped along with the car is not mistaken for a locked one.
    if (v < 17.0f) {
      for (const WheelCollider* wheel : rig.wheels) EXPECT_EQ(wheel->rpm() == 0.0f, k.locks) << wheel->name();
    }
  }
  ASSERT_GT(t18, 0.0f);
  ASSERT_GT(t6, t18);
  // Timing from 18 to 6 m/s leaves out the onset of the brake and the low-speed hold near rest.
  const float deceleration = 12.0f / (t6 - t18);
  RecordProperty("deceleration", std::to_string(deceleration));
  EXPECT_NEAR(deceleration, expected, 0.1f * expected);
  // It comes to rest and stays there.
  rig.Run(4.0f);
  EXPECT_LT(rig.body->velocity().magnitude(), 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Cases, WheelRigBrake,
                         testing::Values(BrakeCase{"locked", 5000.0f, true}, BrakeCase{"below_lock", 500.0f, false}),
                         [](const testing::TestParamInfo<BrakeCase>& info) { return std::string(info.param.name); });

TEST(WheelRig, CoastsWithoutLosingSpeed) {
  WheelRig rig;
  rig.Run(0.5f);
  rig.body->SetVelocity(rig.forward() * 20.0f);
  rig.Run(1.0f);
  const float v0 = rig.forwardSpeed();
  // The car faces +z, so x is its sideways position. The whole run covers at most about 120 m,
  // which stays on the strip reaching 180 m ahead.
  const float x0 = rig.position().x;
  rig.Run(5.0f);
  RecordProperty("speed_loss_percent", std::to_string(100.0f * (1.0f - rig.forwardSpeed() / v0)));
  EXPECT_GT(rig.forwardSpeed(), 0.98f * v0);
  EXPECT_NEAR(rig.position().x, x0, 0.01f);  // straight on
  // Metres per second over the circumference gives turns per second, times 60 for rpm: 20 m/s on a
  // 0.35 m wheel is about 546 rpm.
  const float rollingRpm = v0 / (2.0f * math::kPi * rig.wheels[0]->radius) * 60.0f;
  for (const WheelCollider* w : rig.wheels) EXPECT_NEAR(w->rpm(), rollingRpm, 0.02f * rollingRpm) << w->name();
}

// Least-squares circle through points in the x-z plane: x^2 + z^2 = 2ax + 2bz + c.
float FitRadius(const std::vector<Vector3>& points, Vector3& centre) {
  // Normal equations of the fit, with the right-hand side in the fourth column; the unknowns are
  // a, b and c in that order.
  double m[3][4] = {};
  for (const Vector3& p : points) {
    const double row[3] = {2.0 * p.x, 2.0 * p.z, 1.0};
    const double rhs = double(p.x) * p.x + double(p.z) * p.z;
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) m[i][j] += row[i] * row[j];
      m[i][3] += row[i] * rhs;
    }
  }
  // Forward elimination without row swaps. The pivots stay nonzero only if the points do not all
  // lie on one line, so the path must really curve.
  for (int c = 0; c < 3; ++c)
    for (int r = c + 1; r < 3; ++r) {
      const double f = m[r][c] / m[c][c];
      for (int k = c; k < 4; ++k) m[r][k] -= f * m[c][k];
    }
  double x[3];
  // Back substitution from the last row up, as each unknown needs those after it.
  for (int r = 2; r >= 0; --r) {
    double s = m[r][3];
    for (int k = r + 1; k < 3; ++k) s -= m[r][k] * x[k];
    x[r] = s / m[r][r];
  }
  centre = Vector3(float(x[0]), 0.0f, float(x[1]));
  // The constant is c = r^2 - a^2 - b^2, so the radius comes from adding the squares back. For
  // centre (3, 0) and radius 2, c = 4 - 9 = -5 and sqrt(-5 + 9) = 2.
  return float(std::sqrt(x[2] + x[0] * x[0] + x[1] * x[1]));
}

TEST(WheelRig, TurnsOnTheKinematicRadiusAtWalkingPace) {
  WheelRig rig;
  const float steer = 20.0f;
  rig.wheels[WheelRig::kFrontLeft]->steerAngle = steer;
  rig.wheels[WheelRig::kFrontRight]->steerAngle = steer;
  rig.Run(0.5f);
  rig.body->SetVelocity(rig.forward() * 2.0f);
  std::vector<Vector3> path;
  for (int i = 0; i < 350; ++i) {
    // Rear-wheel drive holding 2 m/s.
    const float torque = 400.0f * (2.0f - rig.forwardSpeed());
    rig.wheels[WheelRig::kRearLeft]->motorTorque = rig.wheels[WheelRig::kRearRight]->motorTorque = torque;
    rig.Run(WheelRig::kDt);
    // Drops the first 2 s, while the car settles into the turn. The remaining 5 s at 2 m/s give
    // about 10 m of arc, some 80 degrees of the circle, enough for a stable fit.
    if (i >= 100) path.push_back(rig.rearAxle());
  }
  EXPECT_NEAR(rig.forwardSpeed(), 2.0f, 0.1f);
  Vector3 centre;
  const float radius = FitRadius(path, centre);
  // The rear axle of a car with unsteered rear wheels circles at wheelbase / tan(steer): 2.6 /
  // tan(20 degrees) = 7.14 m. That is why the path records rearAxle() and not the body's centre.
  const float expected = rig.options.wheelbase / std::tan(steer * math::kDeg2Rad);
  RecordProperty("turning_radius", std::to_string(radius));
  EXPECT_NEAR(radius, expected, 0.1f * expected);
  // Positive steer turns right: the centre lies on the car's right (+x at the start).
  EXPECT_GT(centre.x, 0.0f);
}

TEST(WheelRig, ACarOnAFloatingPlatformKeepsTheMomentumOfThePairWhileItDrives) {
  // The platform floats without gravity: the wheels' pushes on it are the only forces it feels, so
  // the pair's momentum changes by the car's weight alone (m v_car + M v_platform = -m g t), however
  // hard the car drives off it.
  WheelRig rig;
  // The neighbouring tiles touch this one edge to edge and are static, so contact with them could
  // push the platform and spoil the momentum balance. The name test spares the car's own box,
  // which FindAll also returns.
  for (BoxCollider* tile : rig.runtime.activeScene().FindAll<BoxCollider>())
    if (tile->object().name() == "Floor" && &tile->object() != rig.floor)
      rig.runtime.activeScene().Destroy(tile->object());
  RigidBody& platform = rig.floor->AddComponent<RigidBody>();
  platform.mass = 3000.0f;
  platform.useGravity = false;
  rig.ForEachWheel([](WheelCollider& w) { w.motorTorque = 400.0f; });
  rig.Run(0.2f);
  auto momentum = [&] { return rig.body->velocity() * rig.body->mass + platform.velocity() * platform.mass; };
  const Vector3 before = momentum();
  const float seconds = 1.0f;
  rig.Run(seconds);
  const Vector3 change = momentum() - before;
  // Weight times time: 1200 * 9.81 * 1 = 11772 N s downwards, so the 5 % tolerance is about 589 N
  // s.
  const Vector3 expected(0, -rig.body->mass * kG * seconds, 0);
  EXPECT_LT(Vector3::Distance(change, expected), 0.05f * expected.magnitude())
      << change.x << ", " << change.y << ", " << change.z;
  // Measured relative to the platform, which the wheels push backwards as the car moves ahead.
  EXPECT_GT(rig.forwardSpeed() - Vector3::Dot(platform.velocity(), rig.forward()), 1.0f) << "it did drive off";
  for (const WheelCollider* w : rig.wheels) EXPECT_TRUE(w->isGrounded()) << w->name();
}

TEST(WheelRig, DisabledWheelsDropTheCarOntoItsBody) {
  WheelRig rig;
  rig.Run(1.0f);
  rig.ForEachWheel([](WheelCollider& w) { w.SetEnabled(false); });
  rig.Run(1.5f);
  // With no wheels to carry it the box lies on the floor, its centre half its height up: 0.25 m.
  // Enabling the wheels again must lift the car from there back to its normal ride height.
  EXPECT_NEAR(rig.position().y, 0.5f * rig.options.bodySize.y, 0.02f);
  for (const WheelCollider* w : rig.wheels) EXPECT_FALSE(w->isGrounded());
  rig.ForEachWheel([](WheelCollider& w) { w.SetEnabled(true); });
  rig.Run(2.0f);
  EXPECT_NEAR(rig.position().y, rig.RestMountHeight(), 0.01f);
}

TEST(WheelRig, BadSettingsLogOnceAndStillRun) {
  // Declared before the rig so that it also captures anything logged while the rig is built.
  LogCapture log;
  WheelRig rig;
  rig.wheels[0]->sidewaysFriction.asymptoteSlip = -1.0f;
  rig.wheels[1]->radius = -2.0f;
  rig.wheels[2]->ConfigureVehicleSubsteps(40.0f, 0, 20);
  rig.Run(1.0f);
  // One error for each of the three bad settings. The run takes 50 steps, so an error repeated
  // every step would break the exact count.
  EXPECT_EQ(log.Count(LogLevel::Error), 3);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "ConfigureVehicleSubsteps"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "WheelFL"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "WheelFR"));
  EXPECT_TRUE(std::isfinite(rig.position().y));
}

}  // namespace
}  // namespace engine
