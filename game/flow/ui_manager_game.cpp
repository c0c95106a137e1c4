#include "game/flow/ui_manager_game.h"

#include "engine/run/runtime.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "game/player/mobile_ui.h"

namespace game {

void SetShown(const engine::Ref<engine::SceneObject>& object, bool shown) {
  if (engine::SceneObject* o = object.get()) o->SetActive(shown);
}

engine::SceneObject* UiManagerGame::MobileUIObject() {
  if (!MobileUI) {
    if (engine::SceneObject* named = runtime().FindByName(kMobileUIName))
      MobileUI = named;
    else if (game::MobileUI* controls = runtime().FindFirst<game::MobileUI>())
      MobileUI = &controls->object();
  }
  return MobileUI.get();
}

void UiManagerGame::SetMobileUIVisible(bool visible) {
  mobileUIWanted_ = visible;
  mobileUIApplied_ = false;
  if (engine::SceneObject* controls = MobileUIObject()) {
    controls->SetActive(visible);
    mobileUIApplied_ = true;
  }
}

void UiManagerGame::OnStart() {
  // Career mode keeps the controls hidden until the intro ends; free mode shows them at once.
  SetMobileUIVisible(isFreeMode);
}

void UiManagerGame::OnFrame() {
  // The player object, and with it the controls, may come a frame or two after the screen; a desktop
  // without them stops looking then.
  if (mobileUIApplied_ || lookupsLeft_ <= 0) return;
  --lookupsLeft_;
  SetMobileUIVisible(mobileUIWanted_);
}

void UiManagerGame::ShowEndScreen(engine::SceneObject* screen) {
  if (screen) screen->SetActive(true);
  SetMobileUIVisible(false);
  SetShown(PauseScreen, false);
  SetShown(camRotationImage, false);
}

}  // namespace game
