/*
 * Waits for the level loader's loaded event before reading the player's health from the level.
 */
#include "game/levels/demo_player_controller.h"

#include "game/levels/json_level_loader.h"

namespace game {

namespace runner_demo {

void PlayerController::OnStart() {
  if (JSONLevelLoader* loader = JSONLevelLoader::Instance(runtime()))
    loader->SubscribeLoadedEvent(this, [this] { OnLoaded(); });
}

void PlayerController::OnLoaded() {
  // A level without the value gives 0, replacing whatever health held before.
  if (JSONLevelLoader* loader = JSONLevelLoader::Instance(runtime()))
    health = loader->GetInt("playerHealth").value_or(0);
}

}  // namespace runner_demo

}  // namespace game
