/*
 * Records the local position at creation and adds each shove to the current one, so shoves
 * accumulate until a restore drops them all.
 */
#include "game/damage/moveable_do.h"

#include "engine/scene/transform.h"

namespace game {

void MoveableDO::OnCreate() {
  DamageableObject::OnCreate();
  InitialPos = transform().localPosition();
}

void MoveableDO::RestoreObject() {
  DamageableObject::RestoreObject();
  transform().SetLocalPosition(InitialPos);
}

void MoveableDO::MoveObject(const engine::Vector3& damageVelocity) {
  transform().SetLocalPosition(transform().localPosition() + damageVelocity);
}

}  // namespace game
