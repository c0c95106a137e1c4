/*
 * Turns saved unlock flags into menu state: Refresh swaps each entry's lock and face and sets its
 * button, while ModController does the same for a single mode button. The free functions write the
 * player's choices to the same store.
 */
#include "game/flow/level_buttons_controller.h"

#include "engine/core/log.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/ui/button.h"
#include "game/flow/player_data.h"

namespace game {
namespace {

// Gives null past the last child, which Show ignores, so an entry with fewer children still works.
engine::SceneObject* Child(engine::SceneObject& entry, int index) {
  const auto& children = entry.transform().children();
  return index < static_cast<int>(children.size()) ? &children[static_cast<size_t>(index)]->object() : nullptr;
}

void Show(engine::SceneObject* o, bool shown) {
  if (o) o->SetActive(shown);
}

}  // namespace

void LevelButtonsController::OnCreate() {
  // Written before Refresh reads the flags, so the first level shows as open even with an empty
  // store.
  Write(runtime().store(), CareerLevelKey(0), kUnlocked);
  Refresh();
}

void LevelButtonsController::Refresh() {
  const engine::KeyValueStore& store = runtime().store();
  for (size_t j = 0; j < Levels.size(); ++j) {
    engine::SceneObject* entry = Levels[j].get();
    if (!entry) continue;
    const bool open = Read(store, CareerLevelKey(static_cast<int>(j))) == kUnlocked;
    Show(Child(*entry, kLockChild), !open);
    Show(Child(*entry, kFaceChild), open);
    if (auto* button = entry->GetComponent<engine::Button>()) button->interactable = open;
  }
}

void CareerModSelector(engine::Runtime& runtime, int ModValue) {
  Write(runtime.store(), keys::kCareerMod, ModValue);
}

// Stored without a range check; LevelControllerScript clamps it to its own levels when it starts.
void SetCurrentLevel(engine::Runtime& runtime, int leveValue) {
  Write(runtime.store(), keys::kCurrentLevel, leveValue);
}

void ModController::OnCreate() {
  engine::Transform* parent = transform().parent();
  engine::Button* button = parent ? parent->object().GetComponent<engine::Button>() : nullptr;
  const bool open = Read(runtime().store(), CareerLevelKey(kUnlockLevel)) == kUnlocked;
  if (button) button->interactable = open;
  // Removes only this object, a child of the button, which stays and is already usable. While
  // locked, the object remains.
  if (open) scene().Destroy(object());
}

}  // namespace game
