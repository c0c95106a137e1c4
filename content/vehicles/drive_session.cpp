#include "content/vehicles/drive_session.h"

#include <memory>

#include "content/scenes/proving_ground.h"
#include "engine/core/log.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene_object.h"
#include "game/vehicle/car_controller.h"

namespace content {

void DriveSession::Prepare(engine::Runtime& runtime, const DriveOptions& options) {
  options_ = options;
  script_.reset();
  if (!options.drive.empty()) script_ = game::LoadDriveScript(options.drive);
  auto setup = std::make_shared<ProvingGroundSetup>();
  if (script_) {
    if (!script_->car.empty()) setup->Car = script_->car;
    setup->Start = script_->start;
  }
  if (!options.car.empty()) setup->Car = options.car;
  runtime.resources().Add(ProvingGroundSetup::kName, setup);
}

bool DriveSession::Attach(engine::Runtime& runtime) {
  game::CarController* car = FindPadCar(runtime);
  if (!car) {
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
    if (telemetry.OpenFile(options_.telemetry))
      telemetry_ = &telemetry;
    else
      telemetryFailed_ = true;
  }
  return true;
}

bool DriveSession::Finish() {
  if (game::VehicleTelemetry* telemetry = telemetry_.get(); telemetry && !telemetry->Finish()) telemetryFailed_ = true;
  return !telemetryFailed_;
}

}  // namespace content
