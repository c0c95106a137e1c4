#pragma once
// A water volume: every entry of the player's car (each of its colliders) makes a splash where the
// entering collider's object is.
#include "engine/scene/component.h"
#include "engine/scene/template.h"

namespace game {

class WaterEffect : public engine::Component {
 public:
  engine::Template WaterEffectPrefab;  // the splash

  void OnTriggerEnter(engine::Collider& other) override;
};

}  // namespace game
