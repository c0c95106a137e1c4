/*
 * Hands ComPos to the rigid body once at start; without a body it logs an error and destroys only
 * this component.
 */
#include "game/vehicle/set_com_rb.h"

#include "engine/core/log.h"
#include "engine/physics/rigid_body.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"

namespace game {

void SetCOMRB::OnStart() {
  if (engine::RigidBody* body = GetComponent<engine::RigidBody>()) {
    body->SetCenterOfMass(ComPos);
    return;
  }
  engine::Log::Error("[{0}.SetCOMRB] Without Rigidbody", object().name());
  scene().Destroy(*this);
}

}  // namespace game
