/*
 * Looks the body up once at creation, then slows it each step unless it is missing or kinematic.
 */
#include "game/vehicle/aero_drag.h"

#include "engine/physics/rigid_body.h"
#include "engine/scene/scene_object.h"

namespace game {

void AeroDrag::OnCreate() {
  body_ = GetComponent<engine::RigidBody>();
}

void AeroDrag::OnStep() {
  engine::RigidBody* body = body_.get();
  if (!body || body->isKinematic) return;
  const engine::Vector3 v = body->velocity();
  // At 20 m/s the default gives 0.35 x 20 x 20 = 140 N.
  body->AddForce(v * (-Coefficient * v.magnitude()));
}

}  // namespace game
