/*
 * Runs a scripted drive in three steps around a scene load. Prepare reads the drive file and
 * leaves the car and start in the runtime's resources, Attach puts the script and a telemetry
 * writer on the loaded scene's car, and Finish flushes the record and tells whether it is whole. A
 * telemetry failure is kept in a flag until Finish reports it.
 */
#include "content/vehicles/drive_session.h"

#include <memory>

#include "content/scenes/proving_ground.h"
#include "content/vehicles/telemetry_follower.h"
#include "engine/core/log.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "game/vehicle/car_controller.h"

namespace content {

bool DriveSession::Prepare(engine::Runtime& runtime, const DriveOptions& options) {
  options_ = options;
  script_.reset();
  if (!options.drive.empty()) {
    script_ = game::LoadDriveScript(options.drive);
    if (!script_) return false;
  }
  auto setup = std::make_shared<ProvingGroundSetup>();
  if (script_) {
    if (!script_->car.empty()) {
      setup->Car = script_->car;
      setup->CarGiven = true;
    }
    setup->Start = script_->start;
  }
  // Applied after the script's choice so that it wins: a script naming car A with options naming B
  // gives B, still at the script's start.
  if (!options.car.empty()) {
    setup->Car = options.car;
    setup->CarGiven = true;
  }
  runtime.resources().Add(ProvingGroundSetup::kName, setup);
  return true;
}

bool DriveSession::Attach(engine::Runtime& runtime) {
  game::CarController* car = FindPadCar(runtime);
  if (!car) {
    // A missing car is an error in the log just when a script or telemetry needed one; the result
    // is false either way.
    if (script_ || !options_.telemetry.empty())
      engine::Log::Error("drive: the scene {0} has no car to drive", runtime.activeScene().name());
    return false;
  }
  if (script_) {
    auto& control = car->object().AddComponent<game::ScriptedCarControl>();
    control.Script = *script_;
    car->CarControl = &control;
    control_ = &control;
  }
  if (!options_.telemetry.empty()) {
    auto& telemetry = car->object().AddComponent<game::VehicleTelemetry>();
    telemetry.Every = options_.telemetryEvery;
    if (!telemetry.OpenFile(options_.telemetry)) {
      // The drive goes on without its record. telemetry_ stays null, so Finish has no writer to
      // ask and returns false from this flag.
      telemetryFailed_ = true;
      return true;
    }
    telemetry_ = &telemetry;
    // Restarts, scene loads and next-car keep writing into the same file.
    engine::SceneObject& keeper = runtime.persistentScene().CreateObject("TelemetryFollower");
    auto& follower = keeper.AddComponent<TelemetryFollower>();
    follower.Every = options_.telemetryEvery;
    follower.Output = telemetry.output();
    follower.Path = options_.telemetry;
    // Must precede the follower's first step; with no current writer it would add a second one to
    // this car.
    follower.Follow(telemetry);
    follower_ = &follower;
  }
  return true;
}

game::VehicleTelemetry* DriveSession::telemetry() const {
  if (TelemetryFollower* follower = follower_.get()) return follower->Current();
  return telemetry_.get();
}

bool DriveSession::Finish() {
  if (game::VehicleTelemetry* t = telemetry(); t && !t->Finish()) telemetryFailed_ = true;
  return !telemetryFailed_;
}

}  // namespace content
