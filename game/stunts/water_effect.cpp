/*
 * Spawns the splash, unrotated, when a collider of the player's car enters the trigger; other
 * colliders and an unset prefab do nothing.
 */
#include "game/stunts/water_effect.h"

#include "engine/physics/collider.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "game/stunts/player_car.h"

namespace game {

void WaterEffect::OnTriggerEnter(engine::Collider& other) {
  if (!WaterEffectPrefab || !IsPlayerCar(other)) return;
  scene().Instantiate(WaterEffectPrefab, other.transform().position(), engine::Quaternion::Identity());
}

}  // namespace game
