#include "game/player/mobile_button_custom.h"

namespace game {

// The base widget already matches every delivered enter / down with one exit / up, per finger;
// listening to its events keeps that guarantee. With several fingers on one button the callbacks
// come for the first in and the last out only, so lifting one of two fingers keeps the pedal down.
void ButtonCustom::OnCreate() {
  Button::OnCreate();
  onPointerEnter.Subscribe(this, [this](const engine::PointerEventData&) {
    if (pointerEnter_) return;
    pointerEnter_ = true;
    OnPointerEnterAction.SafeInvoke();
  });
  onPointerExit.Subscribe(this, [this](const engine::PointerEventData&) {
    if (!pointerEnter_ || isPointerInside()) return;
    pointerEnter_ = false;
    OnPointerExitAction.SafeInvoke();
  });
  onPointerDown.Subscribe(this, [this](const engine::PointerEventData&) {
    if (pressed_) return;
    pressed_ = true;
    OnPointerDownAction.SafeInvoke();
  });
  onPointerUp.Subscribe(this, [this](const engine::PointerEventData&) {
    if (!pressed_ || isPointerDown()) return;
    pressed_ = false;
    OnPointerUpAction.SafeInvoke();
  });
}

void ButtonCustom::OnDisable() {
  Button::OnDisable();
  // Whatever the base did not release (held before any event reached us) is released here.
  if (pressed_) {
    pressed_ = false;
    OnPointerUpAction.SafeInvoke();
  }
  if (pointerEnter_) {
    pointerEnter_ = false;
    OnPointerExitAction.SafeInvoke();
  }
}

}  // namespace game
