/*
 * Finds the vehicle once at start, then each physics step turns the part's local force into world
 * axes and applies it to the vehicle's body.
 */
#include "game/vehicle/aerodynamic_force.h"

#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/physics/rigid_body.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "game/vehicle/vehicle_controller.h"

namespace game {

void AerodynamicForce::OnStart() {
  if (!Vehicle) Vehicle = GetComponentInParent<VehicleController>();
  if (!Vehicle) {
    engine::Log::Error("VehicleController not found");
    // With no vehicle there is no body to push, so the component removes itself.
    scene().Destroy(*this);
  }
}

engine::Vector3 AerodynamicForce::LocalForce(float speed) const {
  // A zero MaxSpeed means "always full".
  const float k = MaxSpeed > 0.0f ? engine::math::Clamp01(speed / MaxSpeed) : 1.0f;
  // With the defaults, 50 m/s gives k = 0.5 and 500 N downwards.
  return engine::Vector3(0.0f, MaxUpForce, MaxForvardForce) * k;
}

void AerodynamicForce::OnStep() {
  VehicleController* vehicle = Vehicle.get();
  engine::RigidBody* body = vehicle ? vehicle->RB() : nullptr;
  if (!body) return;
  const engine::Vector3 force = transform().rotation() * LocalForce(vehicle->CurrentSpeed());
  body->AddForceAtPosition(force, transform().position());
}

}  // namespace game
