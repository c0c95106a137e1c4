// The shipped cars on the proving ground, driven by the shipped drive files. Each case replays with
//   crumple --headless --scene proving-ground --drive content/drives/<file>.json --telemetry out.jsonl
// (the run below has the same physics; telemetry rows are per physics step, so the frame time does
// not change them).
#include "content/scenes/proving_ground.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>
#include <unistd.h>

#include "content/content.h"
#include "game/vehicle/aero_drag.h"
#include "content/vehicles/drive_session.h"
#include "engine/core/log.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/wheel_collider.h"
#include "engine/render/render_system.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene_object.h"
#include "game/camera/camera_controller.h"
#include "game/player/car_controller_input.h"
#include "game/vehicle/car_controller.h"
#include "game/vehicle/car_tuning.h"
#include "game/vehicle/vehicle_telemetry.h"
#include "game/vehicle/wheel.h"

namespace content {
namespace {

using game::TelemetryRow;

std::filesystem::path DriveFile(const std::string& name) {
  return std::filesystem::path(ContentDir()) / "drives" / (name + ".json");
}

// Everything is copied out as plain values, because the runtime and its car are gone once Drive
// returns.
struct DriveRun {
  std::vector<TelemetryRow> rows;
  std::vector<std::string> lines;
  bool hadCar = false;
  // What the car is made of, read from it after the run.
  float mass = 0.0f;               // kg of the body
  float spinMass = 0.0f;           // kg: the wheels' spin inertia as mass at the rim, sum of I / r²
  float aeroDrag = 0.0f;           // N s²/m²
  float rollingResistance = 0.0f;  // of the surface under the first wheel
};

// The app's headless run, minus input, sound and tweens (none of which touch the car).
DriveRun Drive(const std::filesystem::path& file, float seconds = -1.0f) {
  DriveRun run;
  engine::Runtime runtime;
  runtime.AddSystem(std::make_unique<engine::PhysicsSystem>());
  runtime.AddSystem(std::make_unique<engine::RenderSystem>());
  Register(runtime);
  DriveSession session;
  // Prepare comes before the scene load and Attach after it, when there is a car to take. The
  // result of Prepare is not asserted, since the bad-file test also runs through here.
  session.Prepare(runtime, {file, {}, 1, {}});
  EXPECT_TRUE(runtime.LoadScene("proving-ground"));
  run.hadCar = session.Attach(runtime);
  game::CarController* car = FindPadCar(runtime);
  // Without a car the rows stay empty, which is why the tests check them before calling front(),
  // back() or At().
  if (!car) return run;
  auto& telemetry = car->object().AddComponent<game::VehicleTelemetry>();
  // Keeps each row twice: as numbers for the measurements, and as its telemetry text for the byte
  // comparison of two runs.
  telemetry.OnRow = [&run](const TelemetryRow& r) {
    run.rows.push_back(r);
    run.lines.push_back(game::TelemetryLine(r));
  };
  // A negative `seconds` means the script's own length plus one second to settle; with no script
  // that leaves one second.
  if (seconds < 0.0f) seconds = (session.script() ? session.script()->duration() : 0.0f) + 1.0f;
  // Rounds up, so a partial frame is still run: 1 s gives 50 frames, 1.01 s gives 51.
  const int frames = static_cast<int>(std::ceil(seconds / 0.02f));
  for (int i = 0; i < frames; ++i) runtime.Frame(0.02f);
  run.mass = car->RB()->mass;
  if (const game::AeroDrag* drag = car->GetComponent<game::AeroDrag>()) run.aeroDrag = drag->Coefficient;
  // A wheel counts as a solid disc, I = m r² / 2, so I / r² is half its mass whatever its radius:
  // four 20 kg wheels add 40 kg.
  for (const engine::Ref<game::Wheel>& wheel : car->Wheels)
    if (wheel && wheel->WheelCollider()) run.spinMass += 0.5f * wheel->WheelCollider()->mass;
  // Reads the ground under the wheel where the run ended, so the value holds for the whole run
  // only if the surface did not change.
  if (!car->Wheels.empty() && car->Wheels[0])
    run.rollingResistance = car->Wheels[0]->CurrentGroundConfig().RollingResistance;
  return run;
}

float Distance(const TelemetryRow& a, const TelemetryRow& b) {
  return (a.position - b.position).magnitude();
}

// Gives the first row at or after `time`, with 1 ms of slack so that a row at 3.9995 still counts
// as 4.0. Past the end it falls back to the last row, so `rows` must not be empty. The reference
// points into `run`.
const TelemetryRow& At(const DriveRun& run, float time) {
  for (const TelemetryRow& r : run.rows)
    if (r.time >= time - 1e-3f) return r;
  return run.rows.back();
}

TEST(ProvingGround, FullThrottleShiftsUpThroughEveryGearAndBackDownUnderBraking) {
  const DriveRun run = Drive(DriveFile("full_throttle"));
  ASSERT_FALSE(run.rows.empty());
  const std::optional<game::CarTuning> hatch =
      game::LoadCarTuning(std::filesystem::path(ContentDir()) / "cars" / "hatch.json");
  ASSERT_TRUE(hatch);
  const int top = static_cast<int>(hatch->Gearbox.GearsRatio.size());

  // Gear changes while on the throttle, then while braking.
  std::vector<int> up, down;
  for (size_t i = 1; i < run.rows.size(); ++i) {
    const TelemetryRow& r = run.rows[i];
    // Only rows where the gear differs from the row before count, and the throttle in that same
    // row decides which list the new gear joins.
    if (r.gear == run.rows[i - 1].gear) continue;
    (r.throttle > 0.0f ? up : down).push_back(r.gear);
  }
  std::vector<int> everyGearUp, everyGearDown;
  // With five ratios the lists are 2, 3, 4, 5 going up and 4, 3, 2, 1 coming down.
  for (int g = 2; g <= top; ++g) everyGearUp.push_back(g);
  for (int g = top - 1; g >= 1; --g) everyGearDown.push_back(g);
  EXPECT_EQ(up, everyGearUp) << "one upshift per gear, in order, no hunting";
  // Upshifts must match exactly, but only the start of the downshifts is compared, so a later
  // change once the car is stopping is allowed. This size check keeps the range below inside
  // `down`.
  ASSERT_GE(down.size(), everyGearDown.size());
  EXPECT_EQ(std::vector<int>(down.begin(), down.begin() + static_cast<long>(everyGearDown.size())), everyGearDown);
  const TelemetryRow& last = run.rows.back();
  EXPECT_LT(last.speed, 0.5f);
  EXPECT_GE(last.gear, 0) << "stopped without engaging reverse";
  float topSpeed = 0.0f;
  for (const TelemetryRow& r : run.rows) topSpeed = std::max(topSpeed, r.speedInHour);
  engine::Log::Info("full throttle: top gear {0} reached, {1} km/h", top, topSpeed);
}

TEST(ProvingGround, AbsStopFrom100IsWithinTenPercentOfTheIdealDistance) {
  const DriveRun run = Drive(DriveFile("abs_stop"));
  ASSERT_FALSE(run.rows.empty());
  // mu: the tyres' peak forward grip on asphalt (friction-curve ExtremumValue x surface stiffness 1).
  const std::optional<game::CarTuning> hatch =
      game::LoadCarTuning(std::filesystem::path(ContentDir()) / "cars" / "hatch.json");
  ASSERT_TRUE(hatch);
  const float mu = hatch->Wheels[0].ForwardFriction.extremumValue * 1.0f;

  size_t onset = 0;
  while (onset < run.rows.size() && run.rows[onset].brake <= 0.0f) ++onset;
  ASSERT_LT(onset, run.rows.size());
  // The stop ends at 0.05 m/s rather than exactly zero, or earlier if the box leaves the forward
  // gears, so no movement after that is measured.
  size_t stop = onset;
  while (stop < run.rows.size() && run.rows[stop].speed > 0.05f && run.rows[stop].gear > 0) ++stop;
  ASSERT_LT(stop, run.rows.size()) << "never stopped";
  bool absWorked = false;
  for (size_t i = onset; i < stop; ++i) absWorked = absWorked || run.rows[i].absIsActive;

  const float v = run.rows[onset].speed;
  // Constant deceleration mu g gives v² / (2 mu g). At 27.8 m/s with mu 1 that is about 39.4 m, so
  // the car has to stop between about 35.4 and 43.3 m.
  const float ideal = v * v / (2.0f * mu * 9.81f);
  const float distance = Distance(run.rows[onset], run.rows[stop]);
  engine::Log::Info("ABS stop from {0} km/h: {1} m, ideal {2} m (mu {3})", engine::FormatFixed(v * 3.6f, 1),
                    engine::FormatFixed(distance, 2), engine::FormatFixed(ideal, 2), mu);
  // Confirms the drive file braked from the intended speed; the distance check alone would accept
  // any speed.
  EXPECT_NEAR(v * 3.6f, 100.0f, 2.0f);
  EXPECT_TRUE(absWorked) << "the anti-lock released a wheel at least once";
  EXPECT_GT(distance, ideal * 0.9f);
  EXPECT_LT(distance, ideal * 1.1f);
}

TEST(ProvingGround, CoastingInNeutralFrom50StopsWithinAFifthOfWhatRollingResistanceAndDragPredict) {
  // The explicit 150 s replaces the script's length, because the car has to roll all the way to a
  // standstill.
  const DriveRun run = Drive(DriveFile("coast"), 150.0f);
  ASSERT_FALSE(run.rows.empty());
  // 13 m/s is 46.8 km/h, yet the row found must be within 1 km/h of 50. The speed therefore has to
  // arrive in one step, as a launch, and not build up through the gears.
  size_t start = 0;
  while (start < run.rows.size() && run.rows[start].speed < 13.0f) ++start;
  ASSERT_LT(start, run.rows.size()) << "never launched";
  size_t stop = start;
  while (stop < run.rows.size() && run.rows[stop].speed > 0.05f) ++stop;
  ASSERT_LT(stop, run.rows.size()) << "still rolling";
  // One row of throttle would add energy the formula knows nothing of, so the whole stretch is
  // checked.
  for (size_t i = start; i < stop; ++i) ASSERT_EQ(run.rows[i].throttle, 0.0f);

  // m_eff dv/dt = -(Crr m g + k v²), the wheels' spin inertia adding to the mass that slows:
  // distance = m_eff / (2k) ln(1 + k v0² / (Crr m g)).
  ASSERT_GT(run.rollingResistance, 0.0f);
  // k is a divisor below and stays 0 for a car without AeroDrag.
  ASSERT_GT(run.aeroDrag, 0.0f);
  const float v0 = run.rows[start].speed;
  // Spin inertia adds to what has to be slowed but not to the weight on the tyres, so the
  // resistance below uses the body mass alone.
  const float effective = run.mass + run.spinMass;
  const float resistance = run.rollingResistance * run.mass * 9.81f;
  const float predicted = effective / (2.0f * run.aeroDrag) * std::log(1.0f + run.aeroDrag * v0 * v0 / resistance);
  const float distance = Distance(run.rows[start], run.rows[stop]);
  engine::Log::Info("coasting from {0} km/h: {1} m in {2} s, predicted {3} m (Crr {4}, k {5}, m {6} kg)",
                    engine::FormatFixed(v0 * 3.6f, 1), engine::FormatFixed(distance, 1),
                    engine::FormatFixed(run.rows[stop].time - run.rows[start].time, 1),
                    engine::FormatFixed(predicted, 1), run.rollingResistance, run.aeroDrag, run.mass);
  EXPECT_NEAR(v0 * 3.6f, 50.0f, 1.0f);
  EXPECT_GT(distance, predicted * 0.8f);
  EXPECT_LT(distance, predicted * 1.2f);
}

TEST(ProvingGround, ForwardThrottleWhileRollingBackBrakesInReverseThenDrivesOff) {
  // Reverse pedal for 4 s, then full forward throttle, on the level runway.
  const DriveRun run = Drive(DriveFile("reverse_roll"));
  ASSERT_FALSE(run.rows.empty());
  // Sampled as the pedal changes over. An angle near 180 between heading and velocity means the
  // car is travelling backwards, which `speed` alone does not show.
  const TelemetryRow& turn = At(run, 4.0f);
  ASSERT_EQ(turn.gear, -1);
  ASSERT_GT(std::abs(turn.velocityAngle), 170.0f) << "rolling backwards";
  const float v = turn.speed;
  ASSERT_GT(v, 8.0f);
  const std::optional<game::CarTuning> hatch =
      game::LoadCarTuning(std::filesystem::path(ContentDir()) / "cars" / "hatch.json");
  ASSERT_TRUE(hatch);
  const float mu = hatch->Wheels[0].ForwardFriction.extremumValue;

  // The index carries on from here into the braking loop: first to the row where braking starts,
  // then to the row where rolling back ends.
  size_t i = 0;
  while (i < run.rows.size() && (run.rows[i].time < 4.0f || run.rows[i].brake <= 0.0f)) ++i;
  const size_t onset = i;
  ASSERT_LT(onset, run.rows.size());
  ASSERT_LT(run.rows[onset].time, 4.1f) << "the forward pedal brakes at once";
  bool absWorked = false;
  // Ends below 1 m/s or once the velocity points forward. Until then each row must still be in
  // reverse with the brake on, so shifting to first too early fails at that row.
  for (; i < run.rows.size() && run.rows[i].speed >= 1.0f && std::abs(run.rows[i].velocityAngle) >= 90.0f; ++i) {
    ASSERT_EQ(run.rows[i].gear, -1) << "at " << run.rows[i].time << " s the box left reverse while rolling back at "
                                    << run.rows[i].speed << " m/s";
    ASSERT_GT(run.rows[i].brake, 0.0f) << "the forward pedal brakes";
    absWorked = absWorked || run.rows[i].absIsActive;
  }
  ASSERT_LT(i, run.rows.size()) << "never stopped rolling back";
  const float stopTime = run.rows[i].time - run.rows[onset].time;
  const float distance = Distance(run.rows[onset], run.rows[i]);
  const float ideal = v * v / (2.0f * mu * 9.81f);
  engine::Log::Info("rolling back at {0} m/s: stopped in {1} s over {2} m (ideal braking {3} m)",
                    engine::FormatFixed(v, 2), engine::FormatFixed(stopTime, 2), engine::FormatFixed(distance, 2),
                    engine::FormatFixed(ideal, 2));
  // Allows 30 percent over the ideal, against 10 in the forward ABS stop.
  EXPECT_LT(distance, ideal * 1.3f) << "braked about as hard as the tyres allow";
  EXPECT_TRUE(absWorked) << "with the anti-lock";

  const TelemetryRow& end = run.rows.back();
  EXPECT_LT(std::abs(end.velocityAngle), 10.0f) << "then drives forward";
  EXPECT_GT(end.speed, 5.0f);
  EXPECT_GE(end.gear, 1);
}

TEST(ProvingGround, HandbrakeTurnAt40YawsTheCarMoreThan90Degrees) {
  const DriveRun run = Drive(DriveFile("handbrake_turn"));
  ASSERT_FALSE(run.rows.empty());
  size_t pull = 0;
  while (pull < run.rows.size() && !run.rows[pull].handBrake) ++pull;
  ASSERT_LT(pull, run.rows.size());
  EXPECT_NEAR(run.rows[pull].speedInHour, 40.0f, 2.0f);
  float yaw = 0.0f;
  // Takes the largest change since the pull, not the final one, so a car that swings past 90
  // degrees and comes partly back still counts.
  for (size_t i = pull; i < run.rows.size(); ++i)
    yaw = std::max(yaw, std::abs(run.rows[i].heading - run.rows[pull].heading));
  engine::Log::Info("handbrake turn: yawed {0} deg", engine::FormatFixed(yaw, 1));
  EXPECT_GT(yaw, 90.0f);
  EXPECT_GT(run.rows.back().upY, 0.99f) << "and stays on its wheels";
}

TEST(ProvingGround, ScriptedDriftHoldsItsAngleForThreeSeconds) {
  const DriveRun run = Drive(DriveFile("drift"));
  // A `start` of -1 means no drift is under way. Held from 5.0 to 8.2 s the angle scores 3.2 s; a
  // single row outside the band, or at 3 m/s or less, starts the count again.
  float longest = 0.0f, start = -1.0f;
  for (const TelemetryRow& r : run.rows) {
    const float a = std::abs(r.velocityAngle);
    if (a >= 15.0f && a <= 60.0f && r.speed > 3.0f) {
      if (start < 0.0f) start = r.time;
      longest = std::max(longest, r.time - start);
    } else {
      start = -1.0f;
    }
  }
  engine::Log::Info("drift: held 15..60 deg for {0} s", engine::FormatFixed(longest, 2));
  EXPECT_GE(longest, 3.0f);
}

TEST(ProvingGround, ResetFromTheRoofLandsUprightAtRest) {
  const DriveRun run = Drive(DriveFile("roof_reset"));
  ASSERT_FALSE(run.rows.empty());
  EXPECT_LT(run.rows.front().upY, -0.99f) << "starts on its roof";
  // Sampled while the car still lies on its roof, as checked below, to give the heading that the
  // reset must keep.
  const TelemetryRow& before = At(run, 2.9f);
  const TelemetryRow& end = run.rows.back();
  EXPECT_LT(before.upY, -0.99f);
  EXPECT_GT(end.upY, 0.995f);
  EXPECT_LT(end.speed, 0.05f);
  EXPECT_NEAR(end.heading, before.heading, 1.0f) << "same heading";
  EXPECT_NEAR(end.position.y, 0.0f, 0.03f) << "back on the pad";
  for (const game::TelemetryWheel& w : end.wheels) EXPECT_TRUE(w.grounded);
}

TEST(ProvingGround, HandbrakeHoldsTheCarOnTheTwentyPercentSlope) {
  const DriveRun run = Drive(DriveFile("slope_hold"));
  const TelemetryRow& settled = At(run, 1.0f);
  const TelemetryRow& later = At(run, 11.0f);
  // At() returns the last row when the run is too short, so this catches a run that ended before
  // the ten seconds were up.
  ASSERT_NEAR(later.time - settled.time, 10.0f, 0.05f);
  EXPECT_GT(settled.position.y, 2.0f) << "on the slope, not at its foot";
  const float moved = Distance(settled, later);
  engine::Log::Info("slope hold: moved {0} mm in 10 s", engine::FormatFixed(moved * 1000.0f, 2));
  EXPECT_LT(moved, 0.01f);
}

TEST(ProvingGround, SameDriveGivesByteIdenticalTelemetry) {
  const DriveRun a = Drive(DriveFile("drift"));
  const DriveRun b = Drive(DriveFile("drift"));
  // Two empty runs would also compare equal.
  ASSERT_FALSE(a.lines.empty());
  EXPECT_EQ(a.lines, b.lines);
}

TEST(ProvingGround, ABadDriveFileIsReportedAndTheRunGoesOn) {
  // The process id keeps test processes running at the same time from sharing one file.
  const std::filesystem::path bad = std::filesystem::temp_directory_path() / ("crumple_bad_drive_" + std::to_string(::getpid()) + ".json");
  {
    // The inner scope closes the stream, so the text is on disk before Drive reads it.
    std::ofstream out(bad);
    out << R"({"keys": [{"time": 0, "acceleration": 1}, {"time": 1, "horizontal": 3}]})";
  }
  engine::LogCapture cap;
  const DriveRun run = Drive(bad, 1.0f);
  // Keys count from zero, so keys[1] is the second one, whose 3 breaks the range.
  EXPECT_TRUE(cap.Contains(engine::LogLevel::Error, "keys[1].horizontal = 3 is outside -1..1"));
  EXPECT_TRUE(run.hadCar) << "the pad still has its car";
  ASSERT_FALSE(run.rows.empty());
  EXPECT_LT(run.rows.back().speed, 0.1f) << "nobody drives it";
  std::filesystem::remove(bad);
}

// Without a drive file the player drives the pad's car: the input aggregator is its control source,
// and the camera rig and the dashboard come with the player object.
//   crumple --scene proving-ground
TEST(ProvingGround, WithoutADriveFileThePlayerDrivesThePadCar) {
  engine::Runtime runtime;
  runtime.AddSystem(std::make_unique<engine::PhysicsSystem>());
  runtime.AddSystem(std::make_unique<engine::RenderSystem>());
  Register(runtime);
  ASSERT_TRUE(runtime.LoadScene("proving-ground"));
  runtime.Frame(0.02f);
  game::CarController* car = FindPadCar(runtime);
  ASSERT_NE(car, nullptr);
  // CarControl is held as an interface, so the cast tests what is really behind it; a car with no
  // control at all fails too.
  EXPECT_NE(dynamic_cast<game::CarControllerInput*>(car->CarControl.get()), nullptr);
  EXPECT_NE(runtime.activeScene().FindFirst<game::CameraController>(), nullptr);
  EXPECT_TRUE(car->IsPlayerVehicle);
}

// A drive file keeps the car although the player is bound to it: the file drives, the player watches.
TEST(ProvingGround, ADriveFileKeepsTheCarFromThePlayersInput) {
  engine::Runtime runtime;
  runtime.AddSystem(std::make_unique<engine::PhysicsSystem>());
  runtime.AddSystem(std::make_unique<engine::RenderSystem>());
  Register(runtime);
  DriveSession session;
  ASSERT_TRUE(session.Prepare(runtime, {DriveFile("full_throttle"), {}, 1, {}}));
  ASSERT_TRUE(runtime.LoadScene("proving-ground"));
  ASSERT_TRUE(session.Attach(runtime));
  // Runs several frames after Attach, so a player binding made during them would have had time to
  // replace the script's control.
  for (int i = 0; i < 10; ++i) runtime.Frame(0.02f);
  game::CarController* car = FindPadCar(runtime);
  ASSERT_NE(car, nullptr);
  // The cast brings the session's control to the interface type the car holds, so the same object
  // is compared through the same base.
  EXPECT_EQ(car->CarControl.get(), static_cast<game::ICarControl*>(session.control()));
  EXPECT_TRUE(car->IsPlayerVehicle);
}

}  // namespace
}  // namespace content
