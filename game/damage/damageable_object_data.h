#pragma once
// The strongest damage one damageable object collected during a processing pass of the vehicle
// damage controller, applied once at the end of the pass.
#include "engine/scene/ref.h"
#include "game/damage/damageable_object.h"

namespace game {

struct DamageableObjectData {
  engine::Ref<game::DamageableObject> DamageableObject;

  DamageableObjectData() = default;
  explicit DamageableObjectData(game::DamageableObject* object) : DamageableObject(object) {}

  // Keeps the larger of the stored and the given damage.
  void TrySetMaxDamage(float damage) {
    if (damage > damage_) damage_ = damage;
  }
  // Hands the stored damage to the object (when there is some and the object still exists), then
  // starts the next pass from 0.
  void ApplyDamage() {
    if (damage_ > 0.0f)
      if (game::DamageableObject* o = DamageableObject.get()) o->SetDamage(damage_);
    damage_ = 0.0f;
  }
  float storedDamage() const { return damage_; }

 private:
  float damage_ = 0.0f;
};

}  // namespace game
