/*
 * Pays out a coin on the first touch by the player's car and then retires it in stages. The
 * trigger hides the coin, starts the effect and raises the stored total; a named call registered
 * in OnCreate destroys the object later.
 */
#include "game/stunts/coin.h"

#include "engine/physics/box_collider.h"
#include "engine/render/mesh_renderer.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/tween/tween_system.h"
#include "game/flow/player_data.h"
#include "game/stunts/player_car.h"

namespace game {

void Coin::OnCreate() {
  RegisterCall("DestroyCoin", [this] { scene().Destroy(object()); });
}

void Coin::OnTriggerEnter(engine::Collider& other) {
  if (collected_ || !IsPlayerCar(other)) return;
  collected_ = true;
  // Only the collider and the renderer go off here; the object itself has to live on until its
  // scheduled DestroyCoin call runs.
  if (auto* box = GetComponent<engine::BoxCollider>()) box->SetEnabled(false);
  if (auto* renderer = GetComponent<engine::MeshRenderer>()) renderer->SetEnabled(false);
  if (engine::SceneObject* effect = coinParticle.get()) {
    effect->SetActive(true);
    if (auto* tweens = runtime().GetSystem<engine::TweenSystem>())
      tweens->To(effect->transform(), &engine::Transform::localScale, &engine::Transform::SetLocalScale,
                 engine::Vector3::One() * kEffectScale, kEffectSeconds);
  }
  engine::KeyValueStore& store = runtime().store();
  // A stored total of 1000 becomes 1250.
  Write(store, keys::kCoins, Read(store, keys::kCoins) + kValue);
  ScheduleCall("DestroyCoin", kDestroyDelay);
}

}  // namespace game
