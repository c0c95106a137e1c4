/*
 * Hooks a trailer to a car in a running physics scene and follows the hitch through its life: in
 * reach, joined with free play, pulled in, towed, and let go by hand, by timeout or by loss of the
 * car. The car starts each hook-up or release through TryConnectDisconnectTrailer, and the trailer
 * then does its work over the following steps. So the tests toggle first, run frames, and only
 * then read the joint, support leg and wheel commands. Both sides keep a link to the other, and
 * these must agree.
 */
#include "game/vehicle/trailer_controller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/configurable_joint.h"
#include "game/vehicle/car_controller.h"
#include "vehicle_rig.h"

namespace game {
namespace {

using engine::LogLevel;
using engine::Vector3;
using Rig = test::VehicleRig<CarController>;

// Shared by the trailer's trigger and the car's connector mask; if they differed, the car would
// find no trailer.
constexpr int kConnectorLayer = 9;
constexpr float kCarHitchZ = -2.4f;     // car's hitch, behind its 4.2 m body
constexpr float kTrailerHitchZ = 2.0f;  // trailer's hitch, ahead of its 3 m body

// Handles to objects the scene owns. They become invalid when the object is destroyed.
struct TrailerParts {
  engine::SceneObject* object = nullptr;
  TrailerController* trailer = nullptr;
  engine::SceneObject* support = nullptr;
  std::vector<Wheel*> wheels;
};

// A trailer as heavy as the rig's car on four wheels of the same kind, so both stand at the same
// height and the hitch points can meet; `gap` m between the hitch points along the car's axis.
TrailerParts BuildTrailer(Rig& r, float gap) {
  TrailerParts t;
  engine::Scene& s = r.runtime.activeScene();
  t.object = &s.CreateObject("Trailer");
  // Works back from the car's hitch: with a gap of 1 the trailer sits at z = -5.4, which puts its
  // own hitch at -3.4, 1 m behind the car's at -2.4.
  t.object->transform().SetPosition({0, Rig::RestMountHeight(), kCarHitchZ - gap - kTrailerHitchZ});
  t.object->AddComponent<engine::BoxCollider>().size = {1.6f, 0.4f, 3.0f};
  t.object->AddComponent<engine::MeshFilter>().mesh = test::BoxMesh({1.6f, 0.4f, 3.0f}, {0, 0.2f, 0});
  t.object->AddComponent<engine::MeshRenderer>();
  t.object->AddComponent<engine::RigidBody>().mass = 1200.0f;
  t.trailer = &t.object->AddComponent<TrailerController>();
  engine::SceneObject& com = s.CreateObject("COM", &t.object->transform());
  com.transform().SetLocalPosition({0, -0.2f, 0});
  t.trailer->COM = &com.transform();
  engine::SceneObject& hitch = s.CreateObject("Hitch", &t.object->transform());
  hitch.transform().SetLocalPosition({0, -0.1f, kTrailerHitchZ});
  t.trailer->TrailerConnectorPosition = &hitch.transform();
  // The connector's trigger reaches back to the car's rear.
  engine::SceneObject& connector = s.CreateObject("Connector", &t.object->transform());
  // A child of its own, so that only the trigger is on the connector layer and the trailer's body
  // is not.
  connector.SetLayer(kConnectorLayer);
  connector.transform().SetLocalPosition({0, 0, kTrailerHitchZ});
  auto& trigger = connector.AddComponent<engine::BoxCollider>();
  trigger.isTrigger = true;
  // Centred on the trailer's hitch, it extends gap + 0.3 m forward. Whatever the gap, its front
  // edge lies at -2.4 + 0.3 = -2.1, the rear of a 4.2 m body centred on the car.
  trigger.size = {1.0f, 1.0f, 2.0f * gap + 0.6f};
  t.support = &s.CreateObject("Support", &t.object->transform());
  t.support->transform().SetLocalPosition({0, -0.3f, 1.6f});
  t.trailer->TrailerSupportObject = t.support;
  // The two leg positions differ by 0.3 m in height only, so raising it at 1 m/s takes 0.3 s.
  t.trailer->DisconnectedSupportPosition = {0, -0.3f, 1.6f};
  t.trailer->ConnectedSupportPosition = {0, 0.0f, 1.6f};
  const Vector3 corners[4] = {{-0.7f, 0, 1.0f}, {0.7f, 0, 1.0f}, {-0.7f, 0, -1.0f}, {0.7f, 0, -1.0f}};
  for (int i = 0; i < 4; ++i) {
    engine::SceneObject& w = s.CreateObject("TrailerWheel" + std::to_string(i), &t.object->transform());
    w.transform().SetLocalPosition(corners[i]);
    w.AddComponent<engine::WheelCollider>();
    Wheel& wheel = w.AddComponent<Wheel>();
    wheel.WheelView = &s.CreateObject("View", &w.transform()).transform();
    wheel.MaxBrakeTorque = 1500.0f;
    // The trailer drives the wheels through its own list; the second list is for the tests to read
    // their commands.
    t.trailer->Wheels.push_back(&wheel);
    t.wheels.push_back(&wheel);
  }
  return t;
}

// Prepares the car's half of the coupling, along with an engine and gearbox strong enough to tow.
void Tune(Rig& r) {
  CarController& car = *r.vehicle;
  car.Engine.MotorTorqueFromRpmCurve = engine::Curve::Constant(0.0f, 8.0f, 1.0f);
  car.Engine.MaxMotorTorque = 150.0f;
  car.Gearbox.GearsRatio = {3.5f, 2.2f, 1.5f, 1.1f, 0.9f};
  car.Gearbox.MainRatio = 3.7f;
  car.Gearbox.ReversGearRatio = 3.2f;
  car.Steer.SteerLimitCurve = engine::Curve::Constant(0.0f, 100.0f, 1.0f);
  car.StartEngineInAwake = true;
  car.TrailerConnectorMask = engine::LayerMask::Of(kConnectorLayer);
  engine::SceneObject& hitch = r.runtime.activeScene().CreateObject("Hitch", &r.car->transform());
  // The same height as the trailer's hitch, -0.1 m. With both bodies resting equally high, the gap
  // is then along z only.
  hitch.transform().SetLocalPosition({0, -0.1f, kCarHitchZ});
  car.TrailerConnectorPosition = &hitch.transform();
}

// A car and a trailer standing behind it, settled but not yet hooked. The configure callback runs
// after the trailer is built and still inside the rig's setup, so it can change the trailer's
// settings before the first frame.
struct Towing {
  explicit Towing(float gap = 1.0f, const std::function<void(TrailerParts&)>& configure = {})
      : rig(Options(), [&](Rig& r) {
          Tune(r);
          parts = BuildTrailer(r, gap);
          if (configure) configure(parts);
        }) {
    rig.Run(1.0f);  // both settle on their springs
  }
  static test::RigOptions Options() {
    test::RigOptions o;
    // Gives the tests rig.driver, through which they work the pedals.
    o.withDriver = true;
    return o;
  }
  CarController& car() { return *rig.vehicle; }
  TrailerController& trailer() { return *parts.trailer; }

  // Must stay declared before rig. The rig's constructor runs the callback that fills this; in the
  // other order, the member's own initialisation would then wipe the pointers.
  TrailerParts parts;
  Rig rig;
};

TEST(TrailerController, ConnectorTriggerMakesItReachableAndEachToggleIsAnnounced) {
  Towing t;
  ASSERT_TRUE(t.car().CanConnectTrailer()) << "the car's rear stands in the connector's trigger";
  EXPECT_EQ(t.car().NearestTrailer(), &t.trailer());
  int announced = 0;
  t.car().OnConnectTrailer.Subscribe([&] { ++announced; });
  for (bool connected : {true, false, true}) {
    t.car().TryConnectDisconnectTrailer();
    // Read before any frame runs: the links on both sides change within the call itself.
    EXPECT_EQ(t.car().ConnectedTrailer() != nullptr, connected);
    EXPECT_EQ(t.trailer().ConnectedToCar() != nullptr, connected);
    // An unhooked joint is removed on the next step, so this clears it before the trailer is
    // hooked again.
    t.rig.Frames(1);
  }
  EXPECT_EQ(announced, 3);
}

TEST(TrailerController, PullInShrinksTheFreePlayGeometricallyThenToZero) {
  Towing t(1.0f);
  t.car().TryConnectDisconnectTrailer();
  const float start = t.trailer().HitchDistance();
  ASSERT_NEAR(start, 1.0f, 0.05f);
  engine::ConfigurableJoint* joint = t.trailer().ConfigurableJoint();
  ASSERT_NE(joint, nullptr);
  EXPECT_NEAR(joint->linearLimit.limit, start, 1e-5f) << "the free play starts at the hitch distance";
  EXPECT_TRUE(t.trailer().AfterJointCreate());
  float expected = start;
  int steps = 0;
  // The cap ends the loop if the limit never reaches zero. From 1 m at 4 % less per step, about
  // 113 steps are enough.
  while (joint->linearLimit.limit > 0.0f && steps < 500) {
    t.rig.Frames(1);
    ++steps;
    // Decides on the value from before the step: the step that first goes below 0.01 keeps that
    // small value, and the following one sets 0.
    expected = expected < TrailerController::kPullInDone ? 0.0f : expected * (1.0f - 2.0f * Rig::kDt);
    ASSERT_NEAR(joint->linearLimit.limit, expected, 1e-4f) << "step " << steps;
  }
  EXPECT_EQ(joint->linearLimit.limit, 0.0f) << "exactly 0 once below 0.01";
  t.rig.Run(1.0f);
  EXPECT_FALSE(t.trailer().AfterJointCreate()) << "the hitch points met";
  EXPECT_LT(t.trailer().HitchDistance(), TrailerController::kHitchMet);
  EXPECT_EQ(t.trailer().SupportTargetPos(), t.trailer().ConnectedSupportPosition);
  EXPECT_EQ(t.parts.support->transform().localPosition(), t.trailer().ConnectedSupportPosition)
      << "the leg is up within a second at 1 m/s";
}

// Hitch points that can never meet (nothing along the joint pulls): the hold ends after its time
// with one warning, and the trailer is let go as if unhooked, not frozen where it stands.
TEST(TrailerController, HitchThatNeverMeetsTimesOutWithOneWarning) {
  Towing t(1.0f, [](TrailerParts& p) {
    using M = engine::ConfigurableJointMotion;
    ConfigurableJointConfig& j = p.trailer->JointConfig;
    // With all three linear axes free, the joint's limit no longer holds the hitch points
    // together.
    j.XMotion = j.YMotion = j.ZMotion = M::Free;
  });
  // Opened after the settling run, so only warnings from the hook-up onward are counted.
  engine::LogCapture log;
  t.car().TryConnectDisconnectTrailer();
  t.rig.Run(t.trailer().MaxPullInTime - 0.1f);
  EXPECT_TRUE(t.trailer().AfterJointCreate()) << "still waiting";
  // Carries the run from 0.1 s before the deadline to 0.4 s after it.
  t.rig.Run(0.5f);
  EXPECT_EQ(log.Count(LogLevel::Warning), 1);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "the trailer is let go"));
  EXPECT_EQ(t.car().ConnectedTrailer(), nullptr);
  EXPECT_EQ(t.trailer().ConnectedToCar(), nullptr);
  EXPECT_EQ(t.trailer().ConfigurableJoint(), nullptr);
  EXPECT_FALSE(t.trailer().AfterJointCreate());
  t.rig.Run(2.0f);
  EXPECT_EQ(log.Count(LogLevel::Warning), 1) << "one warning, not one per step";
}

TEST(TrailerController, DestroyedTowingCarLetsTheTrailerGoCleanly) {
  Towing t(0.3f);
  t.car().TryConnectDisconnectTrailer();
  t.rig.Run(2.0f);
  ASSERT_NE(t.trailer().ConfigurableJoint(), nullptr);
  // The car is destroyed while hooked, without a disconnect call. From here on t.car() must not be
  // used.
  t.rig.runtime.activeScene().Destroy(*t.rig.car);
  t.rig.Frames(3);
  EXPECT_EQ(t.trailer().ConnectedToCar(), nullptr);
  EXPECT_EQ(t.trailer().ConfigurableJoint(), nullptr);
  EXPECT_FALSE(t.trailer().AfterJointCreate());
  EXPECT_EQ(t.trailer().SupportTargetPos(), t.trailer().DisconnectedSupportPosition) << "the leg goes down";
  for (Wheel* w : t.parts.wheels) EXPECT_EQ(w->Command().brakeTorque, w->MaxBrakeTorque) << "parked with full brake";
  t.rig.Run(1.0f);
  const Vector3 v = t.trailer().RB()->velocity();
  // A joint left attached to a destroyed body could blow the velocity up to infinity or NaN.
  EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
}

TEST(TrailerController, UnhookKeepsTheJointForThatStepAndDestroysItOnTheNext) {
  Towing t(0.3f);
  t.car().TryConnectDisconnectTrailer();
  // After 50 steps the free play is still about 0.04 m, so the unhook comes in the middle of the
  // pull-in.
  t.rig.Run(1.0f);
  t.car().TryConnectDisconnectTrailer();
  EXPECT_NE(t.trailer().ConfigurableJoint(), nullptr) << "left in place for the rest of the step";
  t.rig.Frames(1);
  EXPECT_EQ(t.trailer().ConfigurableJoint(), nullptr);
  EXPECT_TRUE(t.car().CanConnectTrailer()) << "still within reach after the unhook";
}

// Wheel commands by state: free stands on full brake; towed in neutral it rolls without motor
// torque; towed in gear it brakes with the car's pedal.
TEST(TrailerController, WheelsFollowTheCarsBrakeAndGear) {
  Towing t(0.3f);
  EXPECT_EQ(t.parts.wheels[0]->Command().brakeTorque, t.parts.wheels[0]->MaxBrakeTorque);
  EXPECT_EQ(t.parts.wheels[0]->Command().motorTorque, 0.0f);
  t.car().TryConnectDisconnectTrailer();
  // From 0.3 m the free play needs about 85 steps, or 1.7 s, to become zero, so the hitch is tight
  // after this.
  t.rig.Run(2.0f);
  ASSERT_EQ(t.trailer().ConfigurableJoint()->linearLimit.limit, 0.0f);
  ASSERT_EQ(t.car().CurrentGear(), 0);
  for (Wheel* w : t.parts.wheels) {
    EXPECT_EQ(w->Command().motorTorque, 0.0f) << "neutral";
    EXPECT_EQ(w->Command().brakeTorque, 0.0f);
  }
  t.car().SetCurrentGear(1);
  t.rig.driver->acceleration = 1.0f;
  // Gets the pair rolling first: standing without throttle, the automatic would fall back to
  // neutral and the case in gear would not be tested.
  t.rig.Run(1.0f);
  t.rig.driver->acceleration = 0.0f;
  t.rig.driver->brakeReverse = 0.6f;
  // Gives the pedal change time to pass from the driver through the car to the trailer's wheels.
  t.rig.Frames(2);
  ASSERT_GT(t.car().CurrentGear(), 0);
  ASSERT_NEAR(t.car().CurrentBrake(), 0.6f, 1e-6f);
  for (Wheel* w : t.parts.wheels) {
    // 0.6 * 1500 = 900, so the trailer brakes in proportion to the pedal.
    EXPECT_NEAR(w->Command().brakeTorque, 0.6f * w->MaxBrakeTorque, 1e-3f);
    EXPECT_EQ(w->Command().motorTorque, TrailerController::kRollingTorque) << "in gear: kept rolling freely";
  }
}

// Towed at a steady throttle, the pair accelerates as one body of both masses: the hitch holds and
// the trailer keeps the car's speed.
TEST(TrailerController, TowedTrailerKeepsTheHitchAndTheCarsSpeed) {
  Towing t(0.3f);
  t.car().TryConnectDisconnectTrailer();
  t.rig.Run(2.0f);
  t.car().SetCurrentGear(1);
  t.rig.driver->acceleration = 1.0f;
  float worstGap = 0.0f;
  for (int i = 0; i < 250; ++i) {
    t.rig.Frames(1);
    // Sampled on each step, since a hitch that opens briefly and closes again would not show at
    // the end.
    worstGap = std::max(worstGap, t.trailer().HitchDistance());
  }
  EXPECT_GT(t.car().CurrentSpeed(), 3.0f) << "the car pulls the trailer along";
  EXPECT_NEAR(t.trailer().CurrentSpeed(), t.car().CurrentSpeed(), 0.3f);
  EXPECT_LT(worstGap, 0.1f);
  EXPECT_NE(t.trailer().ConnectedToCar(), nullptr) << "the hitch did not part";
}

}  // namespace
}  // namespace game
