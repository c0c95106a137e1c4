/*
 * Waits for the level loader's loaded event, then reads this enemy's health from the JSONExtraInfo
 * on its own object.
 */
#include "game/levels/enemy_controller.h"

#include "engine/scene/scene_object.h"
#include "game/levels/json_extra_info.h"
#include "game/levels/json_level_loader.h"

namespace game {

void EnemyController::OnStart() {
  if (JSONLevelLoader* loader = JSONLevelLoader::Instance(runtime()))
    loader->SubscribeLoadedEvent(this, [this] { OnLoaded(); });
}

void EnemyController::OnLoaded() {
  extraInfoCntr = object().GetComponent<JSONExtraInfo>();
  // Both a missing component and a missing entry give 0.
  health = extraInfoCntr ? extraInfoCntr->GetInt("health").value_or(0) : 0;
}

}  // namespace game
