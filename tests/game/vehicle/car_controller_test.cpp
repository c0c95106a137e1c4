/*
 * Drives a whole car on the test rig and checks engine start, gears, pedals, handbrake, steering,
 * reset and faulty content. A test builds the rig with a callback that applies Tune and its own
 * changes, writes pedals and steering into the rig's driver, and runs frames for the controller to
 * act on them. Results are read from the controller, the wheels, the physics colliders and the
 * body. Where starting is not the point, StartEngineInAwake has the engine running without the
 * throttle.
 */
#include "game/vehicle/car_controller.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/log.h"
#include "game/damage/damageable_object.h"
#include "vehicle_rig.h"

namespace game {
namespace {

using engine::LogLevel;
using engine::Vector3;
using Rig = test::VehicleRig<CarController>;

// Flat curves keep torque independent of engine speed and steering independent of travel, so the
// expected values below can be worked out by hand.
void Tune(Rig& r) {
  CarController& car = *r.vehicle;
  car.Engine.MotorTorqueFromRpmCurve = engine::Curve::Constant(0.0f, 8.0f, 1.0f);
  car.Engine.MaxMotorTorque = 100.0f;  // within what the rear tyres can put down in first
  car.Gearbox.GearsRatio = {3.5f, 2.2f, 1.5f, 1.1f, 0.9f};
  car.Gearbox.MainRatio = 3.7f;
  car.Gearbox.ReversGearRatio = 3.2f;
  car.Steer.SteerLimitCurve = engine::Curve::Constant(0.0f, 100.0f, 1.0f);
  car.Steer.SteerChangeSpeedToVelocity = engine::Curve::Constant(0.0f, 180.0f, 120.0f);
  car.Steer.SteerChangeSpeedFromVelocity = engine::Curve::Constant(0.0f, 180.0f, 60.0f);
}

// The rig has no driver by default, and without one a test has no way to press a pedal or steer.
test::RigOptions WithDriver() {
  test::RigOptions o;
  o.withDriver = true;
  return o;
}

// Rejects infinity as well as NaN, since a division by zero can give either.
bool Finite(const Vector3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

TEST(CarController, CreationSplitsTorqueAndFindsItsDriverAndWheels) {
  Rig rig(WithDriver(), Tune);
  CarController& car = *rig.vehicle;
  EXPECT_EQ(car.CarControl.get(), static_cast<ICarControl*>(rig.driver)) << "taken from the car's own object";
  // The list starts with reverse, negated, then neutral as 0, then first, so gear g sits at index
  // g + 1. The values are written as products because the comparison is exact.
  EXPECT_EQ(car.AllGearsRatio(),
            (std::vector<float>{-3.2f * 3.7f, 0.0f, 3.5f * 3.7f, 2.2f * 3.7f, 1.5f * 3.7f, 1.1f * 3.7f, 0.9f * 3.7f}));
  EXPECT_EQ(car.CurrentGear(), 0);
  EXPECT_EQ(car.BoostAmount(), 2.0f);
  EXPECT_FALSE(car.EngineIsOn());
}

// A re-tune on a live car: the gearbox, the torque split and the steering wheels follow the new
// settings; the gear stays where the new box has it.
TEST(CarController, ApplyingNewSettingsOnALiveCarRebuildsWhatTheyFeed) {
  Rig rig(WithDriver(), [](Rig& r) {
    Tune(r);
    r.vehicle->StartEngineInAwake = true;
  });
  CarController& car = *rig.vehicle;
  rig.Run(0.2f);
  // Fifth gear does not exist in the three-gear box set next, so ApplySettings has to bring the
  // gear down to 3. The boost must likewise fall from its starting 2.0 to the new 0.5.
  car.SetCurrentGear(5);
  car.Gearbox.GearsRatio = {3.0f, 1.8f, 1.2f};
  car.Engine.BoostAmount = 0.5f;
  for (Wheel* w : rig.wheels) w->DriveWheel = true;  // now four-wheel drive
  // A negative share turns this wheel against the steering input, so full right lock must give it
  // a negative angle at the end of the test.
  rig.wheels[Rig::kRearLeft]->SteerPercent = -0.3f;  // and rear steer
  car.ApplySettings();
  EXPECT_EQ(car.CurrentGear(), 3) << "the new top gear";
  EXPECT_EQ(car.AllGearsRatio(), (std::vector<float>{-3.2f * 3.7f, 0.0f, 3.0f * 3.7f, 1.8f * 3.7f, 1.2f * 3.7f}));
  EXPECT_EQ(car.BoostAmount(), 0.5f) << "no more boost than the new tank holds";
  EXPECT_TRUE(car.EngineIsOn());
  // All four drive wheels take the engine alike.
  car.SetCurrentGear(1);
  rig.driver->acceleration = 1.0f;
  rig.Run(0.1f);
  const float front = rig.wheels[Rig::kFrontLeft]->Command().motorTorque;
  const float rear = rig.wheels[Rig::kRearLeft]->Command().motorTorque;
  EXPECT_GT(front, 0.0f) << "a front wheel is driven now";
  EXPECT_FLOAT_EQ(front, rear);
  car.Steer.MaxSteerAngle = 30.0f;
  rig.driver->horizontal = 1.0f;
  rig.Run(1.0f);
  EXPECT_LT(rig.wheels[Rig::kRearLeft]->Command().steerAngle, 0.0f) << "the rear wheel steers against the front";
}

TEST(CarController, StartSequenceRampsToIdleThenRuns) {
  Rig rig(WithDriver(), Tune);
  CarController& car = *rig.vehicle;
  std::vector<float> starts;
  car.OnStartEngineAction.Subscribe([&](float d) { starts.push_back(d); });
  rig.Run(0.5f);
  EXPECT_FALSE(car.EngineIsOn());
  EXPECT_TRUE(starts.empty()) << "no throttle, no start";

  rig.driver->acceleration = 0.6f;
  rig.Frames(1);
  ASSERT_EQ(starts, std::vector<float>{0.5f});
  EXPECT_TRUE(car.IsStartingEngine());
  // The throttle is let go after one frame: a start under way has to finish by itself, and with no
  // throttle the engine then settles at its idle of 700.
  rig.driver->acceleration = 0.0f;
  // Part way: the square ramp 700 x (t / 0.5)^2.
  rig.Run(0.24f);
  ASSERT_TRUE(car.IsStartingEngine());
  // About 0.25 s into the 0.5 s start the square ramp stands near 0.25. A straight ramp would be
  // near 0.5 and fall outside the bounds.
  const float f = car.EngineRPM() / 700.0f;
  EXPECT_GT(f, 0.15f);
  EXPECT_LT(f, 0.35f);
  rig.Run(0.4f);
  EXPECT_FALSE(car.IsStartingEngine());
  EXPECT_TRUE(car.EngineIsOn());
  EXPECT_NEAR(car.EngineRPM(), 700.0f, 1.0f);
  EXPECT_EQ(starts.size(), 1u);
}

TEST(CarController, StopEngineAlsoStopsAStartUnderWay) {
  Rig rig(WithDriver(), Tune);
  CarController& car = *rig.vehicle;
  int stops = 0;
  car.OnStopEngineAction.Subscribe([&] { ++stops; });
  rig.driver->acceleration = 1.0f;
  rig.Frames(2);
  ASSERT_TRUE(car.IsStartingEngine());
  // The throttle is released before the stop, or the next frame would ask for a new start and hide
  // whether the old one was really dropped. The 1 s that follows is twice the length of a start.
  rig.driver->acceleration = 0.0f;
  car.StopEngine();
  EXPECT_EQ(stops, 1);
  EXPECT_FALSE(car.IsStartingEngine());
  rig.Run(1.0f);
  EXPECT_FALSE(car.EngineIsOn()) << "the interrupted start does not finish later";
  EXPECT_EQ(car.EngineRPM(), 0.0f);
}

// The damageable engine is made in the callback, so it is assigned while the rig is being set up;
// it is killed afterwards. At 0.5 s a start, about four fit into the 2 s, so asking for three
// leaves room for gaps between them.
TEST(CarController, ADeadEngineFailsToStartAndTriesAgain) {
  Rig rig(WithDriver(), [](Rig& r) {
    Tune(r);
    engine::SceneObject& e = r.runtime.activeScene().CreateObject("Engine", &r.car->transform());
    r.vehicle->EngineDamageableObject = &e.AddComponent<DamageableObject>();
  });
  CarController& car = *rig.vehicle;
  rig.vehicle->EngineDamageableObject->Kill();
  ASSERT_EQ(car.EngineHealth(), 0.0f);
  int starts = 0;
  car.OnStartEngineAction.Subscribe([&](float) { ++starts; });
  rig.driver->acceleration = 1.0f;
  rig.Run(2.0f);
  EXPECT_FALSE(car.EngineIsOn());
  EXPECT_GE(starts, 3) << "each failed start is followed by another while the throttle is held";
}

TEST(CarController, DrivesOffInFirstAndShiftsUp) {
  Rig rig(WithDriver(), [](Rig& r) {
    Tune(r);
    r.vehicle->StartEngineInAwake = true;
  });
  CarController& car = *rig.vehicle;
  std::vector<int> gears;
  // Subscribed before the throttle is pressed, so the list begins with the change out of neutral.
  car.OnChangeGearAction.Subscribe([&](int g) { gears.push_back(g); });
  rig.Run(0.5f);
  rig.driver->acceleration = 1.0f;
  rig.Run(7.0f);  // first gear tops out at about 16 m/s after some 5 s
  ASSERT_FALSE(gears.empty());
  EXPECT_EQ(gears.front(), 1) << "throttle from neutral selects first";
  EXPECT_GE(car.CurrentGear(), 2);
  EXPECT_GT(car.CurrentSpeed(), 8.0f);
  EXPECT_EQ(car.VehicleDirection(), 1);
  EXPECT_NEAR(car.VelocityAngle(), 0.0f, 2.0f);
  // Measured on the body itself, so the result does not rest only on the speed and direction the
  // controller reports.
  EXPECT_GT(Vector3::Dot(rig.body->velocity(), rig.car->transform().forward()), 8.0f);
}

TEST(CarController, ReversesOnTheBrakePedalAndTravelsBackwards) {
  Rig rig(WithDriver(), [](Rig& r) {
    Tune(r);
    r.vehicle->StartEngineInAwake = true;
  });
  CarController& car = *rig.vehicle;
  rig.Run(0.5f);
  rig.driver->brakeReverse = 1.0f;
  rig.Run(3.0f);
  EXPECT_EQ(car.CurrentGear(), -1);
  EXPECT_GT(car.CurrentAcceleration(), 0.9f) << "in reverse the brake pedal drives";
  EXPECT_EQ(car.VehicleDirection(), -1);
  // Travelling straight back is an angle of 180 deg, where a slight drift flips the sign, so only
  // the size is checked.
  EXPECT_GT(std::abs(car.VelocityAngle()), 170.0f);
  EXPECT_LT(Vector3::Dot(rig.body->velocity(), rig.car->transform().forward()), -2.0f);
}

TEST(CarController, HandbrakeHoldsOnlyTheHandbrakeWheels) {
  Rig rig(WithDriver(), [](Rig& r) {
    Tune(r);
    r.vehicle->StartEngineInAwake = true;
  });
  rig.Run(0.5f);
  rig.driver->handBrake = true;
  rig.driver->acceleration = 0.0f;
  rig.Run(1.0f);
  EXPECT_TRUE(rig.vehicle->InHandBrake());
  // The wheel holds the full handbrake torque at once, while its collider is eased toward it and
  // has reached about 1305 after 50 steps. The tolerance of 30 covers a few steps more or less.
  EXPECT_EQ(rig.wheels[Rig::kRearLeft]->CurrentBrakeTorque(), 1500.0f);
  // Eased on at 4 % of the gap per step: 1 - 0.96^50 of the way after a second.
  EXPECT_NEAR(rig.colliders[Rig::kRearLeft]->brakeTorque, 1500.0f * (1.0f - std::pow(0.96f, 50.0f)), 30.0f);
  EXPECT_EQ(rig.colliders[Rig::kFrontLeft]->brakeTorque, 0.0f);
}

// The engine is never started, so steering has to work without it. At 120 deg/s, half a second
// would allow 60 deg, so the angle is surely resting on its limit of 25 when it is read.
TEST(CarController, SteersTheFrontWheelsWithTheDriver) {
  Rig rig(WithDriver(), Tune);
  rig.Run(0.3f);
  rig.driver->horizontal = 1.0f;
  rig.Run(0.5f);
  EXPECT_NEAR(rig.vehicle->CurrentSteerAngle(), 25.0f, 1e-3f);
  EXPECT_NEAR(rig.colliders[Rig::kFrontLeft]->steerAngle, 25.0f, 1e-3f);
  EXPECT_EQ(rig.colliders[Rig::kRearLeft]->steerAngle, 0.0f);
}

TEST(CarController, ResetPutsTheGearboxInNeutralAndTheEngineAtIdle) {
  Rig rig(WithDriver(), [](Rig& r) {
    Tune(r);
    r.vehicle->StartEngineInAwake = true;
  });
  CarController& car = *rig.vehicle;
  rig.Run(0.3f);
  car.SetCurrentGear(3);
  std::vector<int> gears;
  // Subscribed after the shift to third, so the list holds only what the reset reports. No frame
  // runs between the reset and the checks: the call itself must set gear and engine speed.
  car.OnChangeGearAction.Subscribe([&](int g) { gears.push_back(g); });
  car.ResetVehicle();
  EXPECT_EQ(car.CurrentGear(), 0);
  EXPECT_EQ(gears, std::vector<int>{0});
  EXPECT_EQ(car.EngineRPM(), 700.0f);
  EXPECT_TRUE(car.EngineIsOn());
}

TEST(CarController, NoFinalDriveIsAClearContentErrorAndNoNaN) {
  // The capture has to exist before the rig, because the error is expected by the time the rig is
  // built. After that the car must merely stand still under full throttle, with position, velocity
  // and engine speed all finite.
  engine::LogCapture cap;
  Rig rig(WithDriver(), [](Rig& r) {
    Tune(r);
    r.vehicle->Gearbox.MainRatio = 0.0f;
    r.vehicle->StartEngineInAwake = true;
  });
  EXPECT_TRUE(cap.Contains(LogLevel::Error, "[Car] CarController gearbox MainRatio is 0: it must be above 0"));
  rig.driver->acceleration = 1.0f;
  rig.Run(2.0f);
  EXPECT_TRUE(Finite(rig.body->position()));
  EXPECT_TRUE(Finite(rig.body->velocity()));
  EXPECT_TRUE(std::isfinite(rig.vehicle->EngineRPM()));
  EXPECT_LT(rig.vehicle->CurrentSpeed(), 0.1f);
}

TEST(CarController, NoDriveWheelIsAClearContentErrorAndNoNaN) {
  engine::LogCapture cap;
  Rig rig(WithDriver(), [](Rig& r) {
    Tune(r);
    // Cleared in the callback, before the controller looks for its drive wheels. Sharing the
    // torque among zero wheels would be a division by zero, hence the checks on motor torque and
    // engine speed.
    for (Wheel* w : r.wheels) w->DriveWheel = false;
    r.vehicle->StartEngineInAwake = true;
  });
  EXPECT_TRUE(cap.Contains(LogLevel::Error, "[Car] CarController without drive wheels"));
  rig.driver->acceleration = 1.0f;
  rig.Run(2.0f);
  EXPECT_TRUE(Finite(rig.body->position()));
  EXPECT_TRUE(std::isfinite(rig.vehicle->EngineRPM()));
  EXPECT_TRUE(std::isfinite(rig.vehicle->CurrentMotorTorque()));
  EXPECT_LT(rig.vehicle->CurrentSpeed(), 0.1f);
}

// The default options leave the driver out. The controller must then act as if the pedals and the
// handbrake were at rest, and not need a driver to run.
TEST(CarController, WithoutADriverTheCarStaysStill) {
  Rig rig({}, [](Rig& r) { Tune(r); });
  rig.Run(1.0f);
  EXPECT_FALSE(rig.vehicle->EngineIsOn());
  EXPECT_EQ(rig.vehicle->CurrentAcceleration(), 0.0f);
  EXPECT_FALSE(rig.vehicle->InHandBrake());
}

}  // namespace
}  // namespace game
