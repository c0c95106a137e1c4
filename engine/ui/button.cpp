/*
 * Sends pointer clicks and presses from code through one interactable check.
 */
#include "engine/ui/button.h"

namespace engine {

void Button::OnPointerClick(const PointerEventData&) {
  Press();
}

void Button::Press() {
  if (IsInteractable()) onClick.SafeInvoke();
}

}  // namespace engine
