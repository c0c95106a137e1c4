/*
 * Keeps the checkmark graphic in step with isOn_: clicks and submits flip the value through
 * SetIsOn, and enabling the widget shows the stored value again.
 */
#include "engine/ui/toggle.h"

namespace engine {

void Toggle::SetIsOn(bool on) {
  // Setting the current value again raises no event, so a listener may write it back without
  // recursion.
  if (on == isOn_) return;
  SetIsOnWithoutNotify(on);
  onValueChanged.SafeInvoke(on);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
  isOn_ = on;
  ShowCheckmark();
}

void Toggle::OnPointerClick(const PointerEventData&) {
  if (IsInteractable()) SetIsOn(!isOn_);
}

void Toggle::OnSubmit() {
  if (IsInteractable()) SetIsOn(!isOn_);
}

void Toggle::OnEnable() {
  Selectable::OnEnable();
  ShowCheckmark();
}

void Toggle::ShowCheckmark() {
  if (Graphic* g = graphic.get()) g->SetEnabled(isOn_);
}

}  // namespace engine
