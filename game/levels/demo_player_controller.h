#pragma once
// The runner demo's player values: "health" from the level's "playerHealth" once it is loaded.
#include "engine/scene/component.h"

namespace game {

namespace runner_demo {

// The demo's own player values (the driving game's player controller is game::PlayerController).
class PlayerController : public engine::Component {
 public:
  int health = 0;

  void OnStart() override;

 private:
  void OnLoaded();
};

}  // namespace runner_demo

}  // namespace game
