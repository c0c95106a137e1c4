#pragma once
// A damageable part that impacts shove about (trim, a wheel) and that a restore puts back.
#include "engine/core/vector3.h"
#include "game/damage/damageable_object.h"

namespace game {

class MoveableDO : public DamageableObject {
 public:
  // Base creation, then the rest position is remembered.
  void OnCreate() override;
  // Base restore, then back to the rest position.
  void RestoreObject() override;
  // Adds damageVelocity to the position relative to the parent, as given (m).
  virtual void MoveObject(const engine::Vector3& damageVelocity);

 protected:
  engine::Vector3 InitialPos;  // position relative to the parent at creation (m)
};

}  // namespace game
