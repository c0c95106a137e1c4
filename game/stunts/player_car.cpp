/*
 * Tests the collider's own object first and then its attached body, so a tagged collider without a
 * body still counts.
 */
#include "game/stunts/player_car.h"

#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/scene/scene_object.h"

namespace game {

bool IsPlayerCar(const engine::Collider& collider) {
  if (collider.object().CompareTag(kPlayerTag)) return true;
  const engine::RigidBody* body = collider.attachedRigidbody();
  return body && body->object().CompareTag(kPlayerTag);
}

}  // namespace game
