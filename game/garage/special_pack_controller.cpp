/*
 * Opens a panel with a single pack visible, and closes both again.
 */
#include "game/garage/special_pack_controller.h"

#include "engine/scene/scene_object.h"

namespace game {

// An index outside the list still opens the panel, but with every pack hidden. Empty references
// are skipped.
void SpecialPackController::SpecialPackOpen(int specialPackValue) {
  if (engine::SceneObject* panel = Panel.get()) panel->SetActive(true);
  for (size_t i = 0; i < SpecialPacks.size(); ++i)
    if (engine::SceneObject* pack = SpecialPacks[i].get()) pack->SetActive(static_cast<int>(i) == specialPackValue);
}

void SpecialPackController::SpecialPacksBackBUtton() {
  for (const auto& pack : SpecialPacks)
    if (engine::SceneObject* p = pack.get()) p->SetActive(false);
  if (engine::SceneObject* panel = Panel.get()) panel->SetActive(false);
}

}  // namespace game
