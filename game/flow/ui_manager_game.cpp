#include "game/flow/ui_manager_game.h"

#include "engine/run/runtime.h"
#include "engine/scene/scene_object.h"
#include "game/player/mobile_ui.h"

namespace game {

engine::SceneObject* UiManagerGame::MobileUIObject() {
  if (!MobileUI)
    if (game::MobileUI* controls = runtime().FindFirst<game::MobileUI>()) MobileUI = &controls->object();
  return MobileUI.get();
}

}  // namespace game
