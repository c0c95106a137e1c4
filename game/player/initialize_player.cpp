/*
 * Ties the vehicle binding to the object's active state: binding turns the object on, unbinding
 * turns it off.
 */
#include "game/player/initialize_player.h"

#include "engine/core/log.h"
#include "engine/scene/scene_object.h"
#include "game/vehicle/car_controller.h"

namespace game {

bool InitializePlayer::Initialize(VehicleController* vehicle) {
  if (isInitialized_) Uninitialize();
  object().SetActive(true);
  vehicle_ = vehicle;
  // Null for a vehicle that is not a CarController. That still counts as bound, so Car() can be
  // null while IsInitialized() is true.
  car_ = dynamic_cast<CarController*>(vehicle);
  isInitialized_ = vehicle != nullptr;
  if (!isInitialized_) engine::Log::Error("Error initialize player: Car is null");
  return isInitialized_;
}

void InitializePlayer::Uninitialize() {
  vehicle_.Reset();
  car_.Reset();
  isInitialized_ = false;
  object().SetActive(false);
}

void InitializePlayer::OnStart() {
  if (TargetVehicle) {
    if (!isInitialized_) Initialize(TargetVehicle.get());
  } else if (!isInitialized_) {
    object().SetActive(false);
  }
}

}  // namespace game
