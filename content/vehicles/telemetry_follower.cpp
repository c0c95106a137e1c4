/*
 * Checks at each step which car the player drives and moves the telemetry writer there when it has
 * changed. The open stream is shared between successive writers, so rows continue in one file.
 */
#include "content/vehicles/telemetry_follower.h"

#include "engine/run/runtime.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "game/player/game_controller.h"
#include "game/vehicle/car_controller.h"
#include "game/vehicle/vehicle_telemetry.h"

namespace content {

void TelemetryFollower::Follow(game::VehicleTelemetry& telemetry) {
  current_ = &telemetry;
}

game::CarController* TelemetryFollower::PlayerCar() const {
  if (game::GameController* game = game::GameController::Instance(runtime()))
    if (game::CarController* car = game->PlayerCar1()) return car;
  return runtime().activeScene().FindFirst<game::CarController>();
}

void TelemetryFollower::OnStep() {
  game::CarController* car = PlayerCar();
  // With no car, as between scenes, the current writer is kept and the check repeats next step.
  if (!car || !Output) return;
  game::VehicleTelemetry* current = current_.get();
  // A writer destroyed with its car reads as null here, so a new one is added.
  if (current && current->GetComponent<game::CarController>() == car) return;
  // The car left behind (when it still exists) stops writing before the new one starts.
  if (current) runtime().Destroy(*current);
  auto& telemetry = car->object().AddComponent<game::VehicleTelemetry>();
  telemetry.Every = Every;
  telemetry.WriteTo(Output, Path);
  current_ = &telemetry;
}

}  // namespace content
