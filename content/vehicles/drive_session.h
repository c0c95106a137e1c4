#pragma once
// A scripted drive on the proving ground: what `crumple --drive FILE --telemetry OUT` does, and what
// the proving-ground tests run, so every measured figure can be replayed from the command line.
//
//   DriveSession session;
//   session.Prepare(runtime, options);   // before the scene loads: picks the car and its start
//   runtime.LoadScene("proving-ground");
//   session.Attach(runtime);             // after: the drive file drives the car, telemetry records
#include <filesystem>
#include <optional>
#include <string>

#include "engine/scene/ref.h"
#include "game/vehicle/scripted_car_control.h"
#include "game/vehicle/vehicle_telemetry.h"

namespace engine {
class Runtime;
}

namespace content {

class TelemetryFollower;

struct DriveOptions {
  std::filesystem::path drive;      // drive file; empty: none
  std::filesystem::path telemetry;  // telemetry output (JSON lines); empty: none
  int telemetryEvery = 1;           // physics steps per telemetry line
  std::string car;                  // car template; empty: the drive file's, else the scene's default
};

class DriveSession {
 public:
  // Reads the drive file and sets the scene's car and start. False, with the reason logged, when a
  // drive file was named but cannot be read.
  bool Prepare(engine::Runtime& runtime, const DriveOptions& options);
  // Puts the drive and the telemetry on the car of the loaded scene. False when there is no car.
  bool Attach(engine::Runtime& runtime);
  // Writes out the telemetry. False when it was asked for and could not be opened or written
  // (said once in the log): the run's figures are incomplete.
  bool Finish();

  const std::optional<game::DriveScript>& script() const { return script_; }
  game::ScriptedCarControl* control() const { return control_.get(); }
  // The telemetry writer, on whichever car the player drives now.
  game::VehicleTelemetry* telemetry() const;

 private:
  DriveOptions options_;
  std::optional<game::DriveScript> script_;
  engine::Ref<game::ScriptedCarControl> control_;
  engine::Ref<game::VehicleTelemetry> telemetry_;
  engine::Ref<TelemetryFollower> follower_;
  bool telemetryFailed_ = false;
};

}  // namespace content
