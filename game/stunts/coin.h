#pragma once
// A coin pickup: the player's car passing through it pays 250 coins into "Coins" once, however many
// of the car's colliders enter it in the same step; the coin vanishes, its collect effect swells and
// the coin's object goes 2 s later.
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace engine {
class SceneObject;
}

namespace game {

class Coin : public engine::Component {
 public:
  static constexpr int kValue = 250;             // coins paid
  static constexpr float kEffectScale = 10;      // the collect effect's final scale
  static constexpr float kEffectSeconds = 0.5f;  // s of game time it takes to swell
  static constexpr float kDestroyDelay = 2;      // s of game time until the coin's object goes

  engine::Ref<engine::SceneObject> coinParticle;  // the collect effect, hidden until collected

  bool Collected() const { return collected_; }

  void OnCreate() override;
  void OnTriggerEnter(engine::Collider& other) override;

 private:
  bool collected_ = false;
};

}  // namespace game
