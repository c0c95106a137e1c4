/*
 * Covers the path of a recorded drive from JSON text to the car. ParseDriveScript turns the text
 * into keys or logs an error and returns nothing, Sample looks up the inputs for a time, and
 * ScriptedCarControl feeds them to the car it is set on as CarControl. The last test runs that
 * whole chain in a physics rig and reads the result from telemetry rows, one per step.
 */
#include "game/vehicle/scripted_car_control.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "game/vehicle/car_controller.h"
#include "game/vehicle/vehicle_telemetry.h"
#include "vehicle_rig.h"

namespace game {
namespace {

// Sampling is a step function with no blending between keys. Each key changes only the fields it
// names: the one at 2 s gives just horizontal, so acceleration 0.5 and the handbrake carry over
// from the key at 1 s.
TEST(DriveScript, KeysHoldTheirValuesAndMissingFieldsKeepThePreviousKeys) {
  const auto script = ParseDriveScript(R"({"car": "Hatch", "start": {"speed": 10, "heading": 90},
      "keys": [{"time": 1, "acceleration": 0.5, "handBrake": true},
               {"time": 2, "horizontal": -1},
               {"time": 3, "acceleration": 0, "handBrake": false, "boost": true}]})",
                                       "test");
  ASSERT_TRUE(script);
  EXPECT_EQ(script->car, "Hatch");
  ASSERT_TRUE(script->start);
  EXPECT_EQ(script->start->speed, 10.0f);
  // The duration is the time of the last key, although its values go on holding after it.
  EXPECT_EQ(script->duration(), 3.0f);
  struct Case {
    float time, acceleration, horizontal;
    bool handBrake, boost;
  };
  const Case cases[] = {
      {0.5f, 0, 0, false, false},                                    // before the first key: released
      {1.0f, 0.5f, 0, true, false},                                  // a key acts from its own time
      {1.99f, 0.5f, 0, true, false}, {2.5f, 0.5f, -1, true, false},  // held from the key before
      {9.0f, 0, -1, false, true},                                    // the last key holds for ever
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.time);
    const DriveKey k = script->Sample(c.time);
    EXPECT_EQ(k.acceleration, c.acceleration);
    EXPECT_EQ(k.horizontal, c.horizontal);
    EXPECT_EQ(k.handBrake, c.handBrake);
    EXPECT_EQ(k.boost, c.boost);
  }
}

TEST(DriveScript, BadFilesNameTheFieldAndGiveNothing) {
  struct Case {
    const char* text;
    const char* fragment;
  };
  // The fragments pin down the message: which key by index, which field, and the offending value
  // with its limit.
  const Case cases[] = {
      {R"({"keys": [{"time": 0}, )", "drive.json"},
      {R"({"keys": []})", "'keys' is missing or empty"},
      {R"({"keys": [{"acceleration": 1}]})", "keys[0].time is missing"},
      {R"({"keys": [{"time": 2}, {"time": 1}]})", "keys[1].time = 1 comes before the previous key's 2"},
      {R"({"keys": [{"time": 0, "brakeReverse": 1.5}]})", "keys[0].brakeReverse = 1.5 is outside 0..1"},
      {R"({"keys": [{"time": 0, "handBrake": "yes"}]})", "keys[0].handBrake"},
      {R"({"start": {"position": [1, 2]}, "keys": [{"time": 0}]})", "'start.position' needs three numbers"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // A fresh capture for each case, so the count of one error covers this text alone.
    engine::LogCapture cap;
    EXPECT_FALSE(ParseDriveScript(c.text, "drives/drive.json"));
    EXPECT_EQ(cap.Count(engine::LogLevel::Error), 1);
    EXPECT_TRUE(cap.Contains(engine::LogLevel::Error, c.fragment))
        << ::testing::PrintToString(cap.Texts(engine::LogLevel::Error));
  }
}

using Rig = test::VehicleRig<CarController>;

// The control reads the key of the step the car is in, launches the car and plays its resets.
TEST(ScriptedCarControl, DrivesTheCarOnItsObjectStepByStep) {
  Rig rig({}, [](Rig& r) {
    // A flat torque curve keeps the pull independent of engine speed.
    r.vehicle->Engine.MotorTorqueFromRpmCurve = engine::Curve::Constant(0.0f, 8.0f, 1.0f);
    r.vehicle->Gearbox.GearsRatio = {3.0f, 1.5f};
    r.vehicle->Gearbox.MainRatio = 3.5f;
    r.vehicle->StartEngineInAwake = true;
  });
  auto& control = rig.car->AddComponent<ScriptedCarControl>();
  control.Script = *ParseDriveScript(
      R"({"start": {"speed": 8}, "resets": [0.6], "keys": [{"time": 0}, {"time": 0.1, "acceleration": 1}]})", "t");
  // The car reads its inputs through this pointer; adding the component alone does not connect it.
  rig.vehicle->CarControl = &control;
  auto& telemetry = rig.car->AddComponent<VehicleTelemetry>();
  std::vector<TelemetryRow> rows;
  // Collects a row for each step, so a row's index is also its step number.
  telemetry.OnRow = [&](const TelemetryRow& r) { rows.push_back(r); };

  rig.Frames(5);  // steps at 0 .. 0.08 s of the drive
  EXPECT_NEAR(control.ElapsedTime(), 0.1f, 1e-6f) << "outside a step: the time played";
  EXPECT_EQ(rows.size(), 5u);
  // Row 4 is the fifth step, which began at 4 * 0.02 = 0.08 s. The next one begins at 0.1 s and
  // already has the key's full throttle.
  EXPECT_EQ(rows[4].throttle, 0.0f) << "0.08 s is before the 0.1 s key";
  rig.Frames(1);
  EXPECT_EQ(rows.back().throttle, 1.0f);
  EXPECT_GT(rows.back().speed, 7.0f) << "launched at the start speed";
  EXPECT_EQ(rows.back().gear, 1) << "a launched car is in gear";
  // Plays from 0.12 s to 0.72 s, past the reset at 0.6 s. The car has about 0.12 s to fall after
  // the lift, which the 0.3 m tolerance allows for; a second lift would not fit.
  rig.Run(0.6f);
  EXPECT_NEAR(rows.back().position.y, rows.front().position.y + VehicleController::kResetLift, 0.3f)
      << "reset once at 0.6 s";
  EXPECT_NE(TelemetryLine(rows.back()).find("\"gear\":"), std::string::npos);
}

}  // namespace
}  // namespace game
