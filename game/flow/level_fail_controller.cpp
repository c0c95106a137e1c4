/*
 * Times how long the player's car has been slow and, past the limit, has LevelFinishController
 * fail the level. OnStep does the work and looks for the car again on each step until one is
 * found, so a car that appears late is still picked up. Once the limit has passed, endGame_
 * latches and the detector stays quiet.
 */
#include "game/flow/level_fail_controller.h"

#include "engine/core/log.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene_object.h"
#include "game/flow/level_finish_controller.h"
#include "game/player/game_controller.h"
#include "game/player/vehicle_loader.h"
#include "game/vehicle/car_controller.h"

namespace game {

engine::SceneObject* LevelFailController::FindCar() {
  if (!MyCar)
    if (VehicleLoader* loader = GetComponent<VehicleLoader>()) MyCar = loader->Mycar();
  if (!MyCar)
    if (GameController* controller = GameController::Instance(runtime()))
      if (CarController* car = controller->PlayerCar1()) MyCar = &car->object();
  return MyCar.get();
}

void LevelFailController::OnStart() {
  FindCar();
}

void LevelFailController::OnStep() {
  if (isFree || endGame_) return;
  engine::SceneObject* car = FindCar();
  VehicleController* vehicle = car ? car->GetComponent<VehicleController>() : nullptr;
  if (!vehicle) return;
  if (vehicle->CurrentSpeed() >= StuckSpeed) {
    // Slow stretches never add up: 11 s slow, one step at StuckSpeed or above, then 11 s slow does
    // not fail the level.
    isFail_ = 0;
    return;
  }
  isFail_ += time().deltaTime();
  LevelFinishController* finish = LevelFinishController::Instance(runtime());
  if (isFail_ > FailSeconds && !(finish && finish->isFinish)) {
    if (finish)
      finish->FailFunc();
    else
      engine::Log::Error("[{0}] LevelFailController: no LevelFinishController to fail the level", object().name());
    engine::Log::Info("FailNow");
    // Latched even without a finish controller, so the error above is logged once and not on every
    // step.
    endGame_ = true;
  }
}

}  // namespace game
