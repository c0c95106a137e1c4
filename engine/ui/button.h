#pragma once
// A clickable widget: onClick fires once for a press released over the same button while it is
// interactable. Pointer enter / exit / down / up come from Selectable (also as events).
#include "engine/ui/selectable.h"

namespace engine {

class Button : public Selectable, public IPointerClickHandler {
 public:
  Event<> onClick;

  void OnPointerClick(const PointerEventData& e) override;
  // Clicks from code (keyboard shortcuts, tests); does nothing when not interactable.
  void Press();
  void OnSubmit() override { Press(); }
};

}  // namespace engine
