/*
 * Translates the state of the player's car into the inputs of the drift and air scorers on every
 * physics step. The car is looked up afresh each time, so a missing or exchanged car is noticed on
 * the next step. Either scorer may be absent without affecting the other.
 */
#include "game/stunts/stunt_feeder.h"

#include <cmath>

#include "engine/run/runtime.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "game/player/player_controller.h"
#include "game/stunts/air_manager.h"
#include "game/stunts/drift_manager.h"
#include "game/vehicle/vehicle_controller.h"

namespace game {

// The angle's sign is dropped and the limits are inclusive: at 10 m/s on the ground, -30 degrees
// is a drift and 120 is not.
bool StuntFeeder::IsDrifting(float speed, float velocityAngle, bool grounded) const {
  const float angle = std::fabs(velocityAngle);
  return grounded && speed >= MinDriftSpeed && angle >= MinDriftAngle && angle <= MaxDriftAngle;
}

VehicleController* StuntFeeder::PlayerCar() const {
  PlayerController* player = PlayerController::Instance(runtime());
  return player ? player->Vehicle() : nullptr;
}

void StuntFeeder::OnCreate() {
  probe_ = &scene().CreateObject("AirProbe", &transform()).transform();
}

void StuntFeeder::OnStep() {
  VehicleController* car = PlayerCar();
  if (DriftManager* drift = Drift.get()) {
    drift->isDrifting = car && IsDrifting(car->CurrentSpeed(), car->VelocityAngle(), car->VehicleIsGrounded());
    drift->speed = car ? car->CurrentSpeed() : 0;
  }
  if (AirManager* air = Air.get()) {
    air->speed = car ? car->CurrentSpeed() : 0;
    engine::Transform* probe = probe_.get();
    // The box centre is in the car's local space, so it is converted to a world position before
    // the probe is moved there.
    if (car && probe) probe->SetPosition(car->transform().TransformPoint(car->Bounds().center));
    // Clearing the probe is what stops air scoring when there is no car.
    air->rayCastTransform = car ? probe : nullptr;
  }
}

}  // namespace game
