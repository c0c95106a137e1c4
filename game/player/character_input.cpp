#include "game/player/character_input.h"

#include "engine/input/input.h"
#include "engine/scene/scene_object.h"
#include "game/player/mobile_button_custom.h"
#include "game/player/mobile_stick_ui.h"

namespace game {

void CharacterInput::OnStart() {
  // The button raises the request as it stands when pressed, so a character that subscribes later
  // (one made after these controls) is reached too.
  if (ButtonCustom* button = EntrerInCarBtn.get())
    buttonSubscription_ = button->onClick.Subscribe(this, [this] { OnEntrerInCar.SafeInvoke(); });
  if (engine::SceneObject* ui = PfrentForUI.get()) ui->SetActive(engine::Input::Of(runtime()).isMobilePlatform());
}

void CharacterInput::OnDestroy() {
  if (ButtonCustom* button = EntrerInCarBtn.get()) button->onClick.Unsubscribe(buttonSubscription_);
}

void CharacterInput::OnFrame() {
  const engine::Input& input = engine::Input::Of(runtime());
  if (input.GetKeyDown(EnterExitKeyboardKey) || input.GetKeyDown(EnterExitGamepadKey)) OnEntrerInCar.SafeInvoke();

  const MobileStickUI* move = MoveStick.get();
  if (move && move->IsPressed())
    moveInput_ = move->InputValue();
  else
    moveInput_ = {input.GetAxis(HorizontalMoveAxis), input.GetAxis(VerticalMoveAxis)};

  const MobileStickUI* view = ViewStick.get();
  const bool viewHeld = view && view->IsPressed();
  if (viewHeld || input.touchCount() > 0)
    // A finger elsewhere on the screen is not a mouse look.
    viewInput_ = viewHeld ? view->InputValue() * MobileViewMultiplier : engine::Vector2();
  else
    viewInput_ = {input.GetAxis(HorizontalViewAxis), input.GetAxis(VerticalViewAxis)};
}

}  // namespace game
