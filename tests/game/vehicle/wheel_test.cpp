/*
 * Covers the wheel from its formulas up to its life on a moving car. The first tests feed static
 * functions with numbers. The next ones follow commands from the setters into the WheelCollider,
 * and ground and slip readings back out of it after the physics has stepped. The remainder deal
 * with the visible wheel, damage and restore, faulty settings, a moved mount and reset. Several
 * tests read straight after a call and others after a frame, and that difference is part of what
 * they check.
 */
#include "game/vehicle/wheel.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "engine/core/log.h"
#include "engine/physics/mesh_collider.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "game/vehicle/ground_entity.h"
#include "vehicle_rig.h"

namespace game {
namespace {

using engine::Vector3;
using Rig = test::VehicleRig<VehicleController>;

TEST(Wheel, SidewaysGripFallsWithForwardSlip) {
  struct Case {
    float slip, expected;
  };
  // Full grip up to a slip of 1, then a straight fall to 0.3 at a slip of 2, held from there on.
  // Halfway, at 1.5, that makes 1 - 0.7 x 0.5 = 0.65.
  const Case cases[] = {{0.0f, 1.0f}, {1.0f, 1.0f}, {1.5f, 0.65f}, {2.0f, 0.3f}, {3.0f, 0.3f}};
  for (const Case& c : cases) EXPECT_NEAR(Wheel::SidewaysStiffnessFactor(c.slip), c.expected, 1e-6f) << c.slip;
}

TEST(Wheel, BrakeBuildsUpAndReleasesAtOnce) {
  struct Case {
    float present, commanded, dt, expected;
  };
  // Each step closes 2 x dt of the gap when the torque rises: 0 + 1000 x 0.04 = 40, then 40 + 960
  // x 0.04 = 78.4. With dt = 1 the share is capped at the whole gap, so it lands on 1000 without
  // overshoot. A lower command is taken over at once, as in 500 to 200.
  const Case cases[] = {{0, 1000, 0.02f, 40},   {40, 1000, 0.02f, 78.4f}, {500, 0, 0.02f, 0},
                        {500, 200, 0.02f, 200}, {0, 1000, 1.0f, 1000},    {1000, 1000, 0.02f, 1000}};
  for (const Case& c : cases)
    EXPECT_NEAR(Wheel::EaseBrakeTorque(c.present, c.commanded, c.dt), c.expected, 1e-3f)
        << c.present << "->" << c.commanded;
}

TEST(Wheel, SuspensionPositionAndTilt) {
  EXPECT_FLOAT_EQ(Wheel::SuspensionPosition(-0.3f, 0.0f, 0.3f), 0.0f);
  // The position is the share of the travel used up, counted from full droop: (-0.15 + 0.3) / 0.3
  // = 0.5. A wheel at 0.1 would give 1.33 and is held at 1.
  EXPECT_FLOAT_EQ(Wheel::SuspensionPosition(-0.15f, 0.0f, 0.3f), 0.5f);
  EXPECT_FLOAT_EQ(Wheel::SuspensionPosition(0.1f, 0.0f, 0.3f), 1.0f);
  // Zero travel must give 0 instead of dividing by it.
  EXPECT_FLOAT_EQ(Wheel::SuspensionPosition(-0.1f, 0.0f, 0.0f), 0.0f) << "no travel";
  // Independent: (pos - 0.5) x range, mirrored on the left.
  EXPECT_FLOAT_EQ(Wheel::SuspensionTilt(false, true, 0.75f, 0.0f, 0.8f, -0.8f, 8.0f), 2.0f);
  // (0.75 - 0.5) x 8 = 2, with the sign turned because the wheel's own x is negative, which marks
  // the left side.
  EXPECT_FLOAT_EQ(Wheel::SuspensionTilt(false, true, 0.75f, 0.0f, -0.8f, 0.8f, 8.0f), -2.0f);
  // Solid axle: the difference to the other wheel, seen from the right-hand one.
  EXPECT_FLOAT_EQ(Wheel::SuspensionTilt(true, true, 0.7f, 0.3f, 0.8f, -0.8f, 8.0f), 1.6f);
  // Half the range applies to the difference: (0.3 - 0.7) x 8 / 2 = -1.6, mirrored to 1.6 for the
  // left wheel. Both ends of a solid axle thus tilt by the same amount in the same direction.
  EXPECT_FLOAT_EQ(Wheel::SuspensionTilt(true, true, 0.3f, 0.7f, -0.8f, 0.8f, 8.0f), 1.6f);
  // With no partner wheel the solid axle setting is ignored and the independent formula is used.
  EXPECT_FLOAT_EQ(Wheel::SuspensionTilt(true, false, 0.75f, 0.0f, -0.8f, 0.0f, 8.0f), -2.0f) << "no axle partner";
}

TEST(Wheel, CommandsReachTheColliderOnlyWhereTheyApply) {
  Rig rig({}, [](Rig& r) {
    r.wheels[Rig::kFrontLeft]->SteerPercent = -0.5f;
    r.wheels[Rig::kRearLeft]->SteerPercent = 0.0f;
  });
  Wheel& front = *rig.wheels[Rig::kFrontLeft];
  Wheel& rear = *rig.wheels[Rig::kRearLeft];
  // No frame runs in this test, so what the colliders show was written by the setters themselves.
  // A SteerPercent of -0.5 turns 20 degrees into -10, and a negative share still counts as
  // steering.
  front.SetSteerAngle(20.0f);
  rear.SetSteerAngle(20.0f);
  EXPECT_FLOAT_EQ(rig.colliders[Rig::kFrontLeft]->steerAngle, -10.0f);
  EXPECT_FLOAT_EQ(rig.colliders[Rig::kRearLeft]->steerAngle, 0.0f);
  EXPECT_TRUE(front.IsSteeringWheel());
  EXPECT_FALSE(rear.IsSteeringWheel());

  front.SetMotorTorque(300.0f);
  EXPECT_EQ(rig.colliders[Rig::kFrontLeft]->motorTorque, 0.0f) << "not a drive wheel";
  // The second argument forces the torque through to a wheel that is not driven.
  front.SetMotorTorque(300.0f, true);
  EXPECT_EQ(rig.colliders[Rig::kFrontLeft]->motorTorque, 300.0f);
  rear.SetMotorTorque(120.0f);
  EXPECT_EQ(rig.colliders[Rig::kRearLeft]->motorTorque, 120.0f);

  rear.SetBrakeTorque(0.5f);
  // Half of the rig's 1500 maximum. This is the commanded torque, before any easing towards it in
  // the collider.
  EXPECT_EQ(rear.CurrentBrakeTorque(), 750.0f);
  // On a handbrake wheel, releasing the handbrake writes 0 and so wipes out the pedal's 750;
  // whoever calls both in one step has to mind the order.
  rear.SetHandBrake(false);
  EXPECT_EQ(rear.CurrentBrakeTorque(), 0.0f) << "the later call of a step wins";
  rear.SetHandBrake(true);
  EXPECT_EQ(rear.CurrentBrakeTorque(), 1500.0f);
  front.SetHandBrake(true);
  EXPECT_EQ(front.CurrentBrakeTorque(), 0.0f) << "no handbrake on the front";
}

TEST(Wheel, BrakeEasesOnInTheColliderAndLetsGoInOneStep) {
  // A maximum of 1000 gives the first row of the easing table: one 0.02 s step takes the collider
  // from 0 to 40.
  Rig rig({}, [](Rig& r) { r.wheels[Rig::kRearLeft]->MaxBrakeTorque = 1000.0f; });
  rig.Run(0.5f);
  Wheel& w = *rig.wheels[Rig::kRearLeft];
  w.SetBrakeTorque(1.0f);
  rig.Frames(1);
  EXPECT_NEAR(rig.colliders[Rig::kRearLeft]->brakeTorque, 40.0f, 1e-3f);
  w.SetBrakeTorque(0.0f);
  rig.Frames(1);
  EXPECT_EQ(rig.colliders[Rig::kRearLeft]->brakeTorque, 0.0f);
}

TEST(Wheel, OnTheGroundItReadsTheSurfaceUnderIt) {
  Rig rig({}, [](Rig& r) {
    GroundConfig sand;
    sand.GroundType = GroundType::Sand;
    sand.WheelStiffness = 0.4f;
    sand.RollingResistance = 0.2f;
    r.ground->Configs.push_back(sand);
    // The floor names its ground type, and the stiffness and rolling resistance then come from the
    // matching entry in the scene's Configs.
    r.floor->AddComponent<ObjectGroundEntity>().GroundType = GroundType::Sand;
  });
  // Copied by value before the first step, so a later change to the collider's own curve would
  // show up in the comparison.
  const engine::WheelFrictionCurve tuned = rig.colliders[0]->forwardFriction;
  rig.Run(1.0f);
  for (Wheel* w : rig.wheels) {
    SCOPED_TRACE(w->name());
    EXPECT_TRUE(w->IsGrounded());
    EXPECT_EQ(w->CurrentGroundConfig().GroundType, GroundType::Sand);
    EXPECT_FLOAT_EQ(w->GroundStiffness(), 0.4f);
    // The surface acts through the separate grip factors. Scaling the friction curve itself would
    // destroy the tuned value.
    EXPECT_FLOAT_EQ(w->WheelCollider()->forwardGrip, 0.4f);
    EXPECT_NEAR(w->WheelCollider()->sidewaysGrip, 0.4f, 1e-5f) << "no slip: full sideways grip";
    EXPECT_FLOAT_EQ(w->WheelCollider()->rollingResistance, 0.2f);
    EXPECT_EQ(w->WheelCollider()->forwardFriction.stiffness, tuned.stiffness) << "the tuned curve is left as it was";
    EXPECT_GT(w->SuspensionPos(), 0.2f);
    EXPECT_LT(w->SuspensionPos(), 0.9f);
    EXPECT_LT(w->CurrentMaxSlip(), 0.05f);
    EXPECT_NEAR(w->HitPoint().y, 0.0f, 0.02f);  // the floor's top, within the contact margin
  }
}

TEST(Wheel, AWheelSpinningPastThePeakKeepsOnlyPartOfItsSidewaysGrip) {
  // Rear wheels spun up by the motor, front wheels rolling: the grip each hands its collider.
  Rig rig;
  // Set once and left on: the torque stays in force over the 30 frames that follow.
  for (int i : {Rig::kRearLeft, Rig::kRearRight}) rig.wheels[static_cast<size_t>(i)]->SetMotorTorque(2500.0f);
  rig.Run(0.6f);
  for (Wheel* w : rig.wheels) {
    SCOPED_TRACE(w->name());
    ASSERT_TRUE(w->IsGrounded());
    const engine::WheelCollider& c = *w->WheelCollider();
    EXPECT_FLOAT_EQ(c.forwardGrip, w->GroundStiffness());
    // The sideways grip must be built from the same forward slip that the wheel reports, for
    // spinning and rolling wheels alike.
    EXPECT_FLOAT_EQ(c.sidewaysGrip, w->GroundStiffness() * Wheel::SidewaysStiffnessFactor(w->ForwardSlipNormalized()));
  }
  const Wheel& spinning = *rig.wheels[Rig::kRearLeft];
  const Wheel& rolling = *rig.wheels[Rig::kFrontLeft];
  EXPECT_GT(spinning.ForwardSlipNormalized(), 2.0f) << "spun well past the peak";
  // Past a slip of 2 the factor sits at its floor of 0.3, so the exact slip no longer matters
  // here.
  EXPECT_NEAR(spinning.WheelCollider()->sidewaysGrip, 0.3f * spinning.GroundStiffness(), 1e-5f);
  EXPECT_NEAR(rolling.WheelCollider()->sidewaysGrip, rolling.GroundStiffness(), 1e-5f);
}

TEST(Wheel, ADeadWheelAndAResetOneReadNoSlipAtAll) {
  for (bool reset : {false, true}) {
    SCOPED_TRACE(reset ? "reset" : "dead");
    Rig rig;
    Wheel& w = *rig.wheels[Rig::kRearLeft];
    w.SetMotorTorque(2500.0f);
    rig.Run(0.6f);
    ASSERT_GT(w.ForwardSlipNormalized(), 1.0f) << "spinning before";
    if (reset)
      rig.vehicle->ResetVehicle();
    else
      w.SetDamage(w.Health + 1.0f);
    // Read with no frame after the reset or the death, so both have to clear the slips within the
    // call itself and not wait for the next step.
    EXPECT_EQ(w.ForwardSlipNormalized(), 0.0f);
    EXPECT_EQ(w.SidewaysSlipNormalized(), 0.0f);
    EXPECT_EQ(w.SlipNormalized(), 0.0f);
    EXPECT_EQ(w.CurrentMaxSlip(), 0.0f);
    if (!reset) {
      rig.Frames(5);
      EXPECT_EQ(w.ForwardSlipNormalized(), 0.0f) << "and stays so while it is off";
    }
  }
}

TEST(Wheel, LiftedOffTheGroundEverythingSettlesToDefaults) {
  Rig rig;
  rig.Run(1.0f);
  Wheel& w = *rig.wheels[Rig::kFrontRight];
  // 20 m is far beyond the reach of the suspension, and the car cannot fall back down in two
  // frames.
  rig.body->SetPosition(rig.body->position() + Vector3(0, 20, 0));
  rig.Frames(1);  // the wheels find no ground in the step after the lift
  rig.Frames(1);
  EXPECT_FALSE(w.IsGrounded());
  EXPECT_EQ(w.CurrentForwardSlip(), 0.0f);
  EXPECT_EQ(w.SlipNormalized(), 0.0f);
  EXPECT_EQ(w.SuspensionPos(), 0.0f);
  EXPECT_EQ(w.SuspensionPosDiff(), 0.0f);
  // Addresses are compared: the wheel must refer to the scene's default config itself, not to a
  // copy with equal contents.
  EXPECT_EQ(&w.CurrentGroundConfig(), &GroundDetection::GetDefaultGroundConfig(rig.runtime.activeScene()));
  EXPECT_EQ(w.WheelTemperature(), 0.0f);
}

TEST(Wheel, VisibleWheelFollowsTheColliderWhenTheCarIsSeen) {
  Rig rig({}, [](Rig& r) {
    engine::SceneObject& cam = r.runtime.activeScene().CreateObject("Camera");
    cam.transform().SetPosition({0, 2, -12});
    cam.AddComponent<engine::Camera>();
    engine::SceneObject& hub = r.runtime.activeScene().CreateObject("Hub", &r.wheels[0]->transform());
    r.wheels[0]->WheelHub = &hub.transform();
  });
  rig.runtime.AddSystem(std::make_unique<engine::RenderSystem>());
  Wheel& w = *rig.wheels[0];
  engine::Transform& view = *w.WheelView;
  const Vector3 start = view.localPosition();
  // Shorter than the half second after which the vehicle first checks whether it is visible, so
  // the view has to stay where it was built.
  rig.Run(0.4f);
  EXPECT_EQ(view.localPosition(), start) << "nothing moves while the car is not known to be on screen";
  rig.Run(1.0f);
  EXPECT_NEAR(view.localPosition().y, w.LocalPosition().y, 1e-3f) << "pulled onto the collider's wheel";
  EXPECT_LT(view.localPosition().y, -0.05f);
  // The hub takes over the view's position; its rotation is not compared.
  EXPECT_EQ(w.WheelHub->localPosition(), view.localPosition());

  // Rolling: the view spins about its axle by rpm x 6 degrees per second.
  rig.colliders[0]->brakeTorque = 0.0f;
  rig.body->SetVelocity(rig.car->transform().forward() * 5.0f);
  // Gives the wheel time to pick up speed from the road before its rpm is sampled.
  rig.Frames(3);
  const engine::Quaternion before = view.localRotation();
  const float rpm = w.RPM();
  rig.Frames(1);
  const float turned = engine::Quaternion::Angle(before, view.localRotation());
  EXPECT_GT(rpm, 100.0f);
  // One rpm is 360 / 60 = 6 degrees per second, so 100 rpm turns the view 12 degrees in a 0.02 s
  // frame. Angle has no sign, hence the absolute value, and the 15 percent margin allows for rpm
  // changing between the sample and the frame.
  EXPECT_NEAR(turned, engine::math::Abs(rpm) * 6.0f * Rig::kDt, 0.15f * engine::math::Abs(rpm) * 6.0f * Rig::kDt);
}

TEST(Wheel, DeathThrowsTheWheelOffAndRestoreRefitsIt) {
  Rig rig({}, [](Rig& r) {
    // The visible wheel carries a disabled mesh collider for its loose life.
    engine::SceneObject& view = r.wheels[Rig::kFrontLeft]->WheelView->object();
    auto& mc = view.AddComponent<engine::MeshCollider>();
    mc.SetMesh(test::BoxMesh({0.3f, 0.7f, 0.7f}));
    mc.SetEnabled(false);
    // A mass set here can be recognised again on the rigid body the thrown wheel receives.
    r.colliders[Rig::kFrontLeft]->mass = 25.0f;
  });
  rig.Run(0.5f);
  Wheel& w = *rig.wheels[Rig::kFrontLeft];
  engine::Transform& view = *w.WheelView;
  engine::Transform& rim = *view.GetChild(0);
  const engine::Quaternion rimRotation = rim.localRotation();
  int deaths = 0;
  w.OnDeathAction.Subscribe([&] { ++deaths; });

  w.SetDamage(40.0f);
  // The wobble grows with the damage: 5 x 40 / 100 = 2 degrees about the rim's up axis, applied on
  // top of the rotation it already had.
  EXPECT_TRUE(engine::SameRotation(rim.localRotation(),
                                   rimRotation * engine::Quaternion::AngleAxis(5.0f * 40.0f / 100.0f, Vector3::Up())))
      << "a hit wobbles the rim";
  // Of 100 health 60 is left after the first hit, so 80 more kills the wheel, and the death event
  // must fire exactly once.
  w.SetDamage(80.0f);
  EXPECT_EQ(deaths, 1);
  EXPECT_FALSE(w.enabled());
  EXPECT_FALSE(rig.colliders[Rig::kFrontLeft]->enabled());
  EXPECT_FALSE(w.IsGrounded());
  EXPECT_EQ(view.parent(), nullptr) << "off the car";
  engine::RigidBody* loose = view.object().GetComponent<engine::RigidBody>();
  ASSERT_NE(loose, nullptr);
  EXPECT_EQ(loose->mass, 25.0f);
  EXPECT_TRUE(view.object().GetComponent<engine::MeshCollider>()->enabled());
  rig.Run(0.5f);

  w.RestoreObject();
  rig.Frames(1);
  EXPECT_TRUE(w.enabled());
  EXPECT_TRUE(rig.colliders[Rig::kFrontLeft]->enabled());
  EXPECT_EQ(view.parent(), &w.transform());
  EXPECT_EQ(view.object().GetComponent<engine::RigidBody>(), nullptr);
  EXPECT_FALSE(view.object().GetComponent<engine::MeshCollider>()->enabled());
  // The rotation from before any hit, so the wobble must not survive the restore.
  EXPECT_TRUE(engine::SameRotation(rim.localRotation(), rimRotation));
  EXPECT_EQ(w.Health, 100.0f);
  rig.Run(0.5f);
  EXPECT_TRUE(w.IsGrounded());
}

// Pairs a setting with an unusable value. The member pointer lets one loop write and read back
// whichever field is meant, and field must match the name printed in the log line.
struct BadWheelSetting {
  const char* field;
  float value;
  float Wheel::*setting;
};
// One negative, one not-a-number and one infinite value. SteerPercent gets infinity because a
// negative share is legitimate for it.
const BadWheelSetting kBadWheelSettings[] = {
    {"MaxBrakeTorque", -5.0f, &Wheel::MaxBrakeTorque},
    {"AntiRollBar", std::numeric_limits<float>::quiet_NaN(), &Wheel::AntiRollBar},
    {"SteerPercent", std::numeric_limits<float>::infinity(), &Wheel::SteerPercent}};

TEST(Wheel, SettingsNoCarCanMeanAreNamedOnceWhenBuiltAndFallBackToZero) {
  for (const BadWheelSetting& c : kBadWheelSettings) {
    // Created anew in each pass, so the count of one applies to a single setting.
    engine::LogCapture cap;
    // Written through configure, so the bad value is already there when the wheel's creation hooks
    // run.
    Rig rig({}, [&](Rig& r) { r.wheels[Rig::kRearLeft]->*c.setting = c.value; });
    rig.Run(0.1f);
    const std::string line = std::string("[WheelRL] Wheel ") + c.field + " is ";
    EXPECT_EQ(cap.Count(engine::LogLevel::Error), 1) << c.field;
    EXPECT_TRUE(cap.Contains(engine::LogLevel::Error, line)) << c.field;
    EXPECT_EQ(rig.wheels[Rig::kRearLeft]->*c.setting, 0.0f) << c.field;
  }
}

// A re-tune writes the settings of a wheel that is driving; they are checked again, not kept stale.
TEST(Wheel, SettingsNoCarCanMeanAreNamedAgainWhenALiveWheelIsRetuned) {
  for (const BadWheelSetting& c : kBadWheelSettings) {
    Rig rig;
    rig.Run(0.1f);
    // Starts after the healthy wheel has run, so only what the re-tune logs is counted.
    engine::LogCapture cap;
    Wheel& wheel = *rig.wheels[Rig::kRearLeft];
    wheel.*c.setting = c.value;
    // Has to follow the write, as it is what applies the changed fields. The run after it shows
    // that the complaint is not repeated every frame.
    wheel.ApplySettings();
    rig.Run(0.1f);
    EXPECT_EQ(cap.Count(engine::LogLevel::Error), 1) << c.field;
    EXPECT_TRUE(cap.Contains(engine::LogLevel::Error, std::string("[WheelRL] Wheel ") + c.field + " is ")) << c.field;
    EXPECT_EQ(wheel.*c.setting, 0.0f) << c.field;
  }
}

// A moved mount is the wheel's new rest place; a push that damage gave the wheel stays on top of it.
TEST(Wheel, MovingTheMountKeepsTheDamagePush) {
  Rig rig;
  rig.Run(0.1f);
  Wheel& wheel = *rig.wheels[Rig::kFrontLeft];
  const engine::Vector3 rest = wheel.LocalPositionOnAwake();
  const engine::Vector3 push{0.02f, 0, -0.03f};
  wheel.MoveObject(push);
  // The front left mount is at (-0.8, 0, 1.3), so the wheel should end at (-0.78, 0.05, 1.27): new
  // rest place plus push. The push must not leak into LocalPositionOnAwake, or a restore would
  // keep the damage.
  wheel.MoveMount(rest + engine::Vector3(0, 0.05f, 0));
  EXPECT_EQ(wheel.LocalPositionOnAwake(), rest + engine::Vector3(0, 0.05f, 0));
  EXPECT_NEAR((wheel.transform().localPosition() - (rest + engine::Vector3(0, 0.05f, 0) + push)).magnitude(), 0.0f,
              1e-6f);
  wheel.RestoreObject();
  EXPECT_NEAR((wheel.transform().localPosition() - wheel.LocalPositionOnAwake()).magnitude(), 0.0f, 1e-6f)
      << "a restore takes the wheel to its new rest place";
}

TEST(Wheel, AWheelOutsideAVehicleRemovesItself) {
  engine::Runtime rt;
  engine::LogCapture cap;
  engine::SceneObject& o = rt.activeScene().CreateObject("Stray");
  o.AddComponent<engine::WheelCollider>();
  // No creation batch is open here, so the wheel looks for its vehicle during AddComponent, and
  // the error and the removal can be checked without running a frame.
  Wheel& w = o.AddComponent<Wheel>();
  EXPECT_TRUE(cap.Contains(engine::LogLevel::Error, "[Wheel] Parents without CarController"));
  EXPECT_FALSE(w.IsAlive());
}

TEST(Wheel, ResetClearsTheSlipsAndTheSurface) {
  Rig rig({}, [](Rig& r) {
    GroundConfig sand;
    sand.GroundType = GroundType::Sand;
    sand.WheelStiffness = 0.4f;
    r.ground->Configs.push_back(sand);
    r.floor->AddComponent<ObjectGroundEntity>().GroundType = GroundType::Sand;
  });
  rig.Run(0.5f);
  // The car still stands on sand and no frame follows, so asphalt with stiffness 1 can only come
  // from the reset itself.
  rig.vehicle->ResetVehicle();
  for (Wheel* w : rig.wheels) {
    EXPECT_EQ(w->CurrentForwardSlip(), 0.0f);
    EXPECT_EQ(w->CurrentGroundConfig().GroundType, GroundType::Asphalt);
    EXPECT_FLOAT_EQ(w->GroundStiffness(), 1.0f);
  }
}

}  // namespace
}  // namespace game
