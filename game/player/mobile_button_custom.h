#pragma once
// A press-and-hold button of the on-screen controls: remembers whether a finger is over it or down
// on it and reports enter, exit, down and up as plain callbacks. Disabling it (or hiding its scheme)
// sends up, then exit, for whatever it held, so no pedal stays pressed.
#include "engine/run/event.h"
#include "engine/ui/button.h"

namespace game {

class ButtonCustom : public engine::Button {
 public:
  engine::Event<> OnPointerEnterAction;
  engine::Event<> OnPointerExitAction;
  engine::Event<> OnPointerDownAction;
  engine::Event<> OnPointerUpAction;

  bool PointerEnter() const { return pointerEnter_; }
  bool Pressed() const { return pressed_; }

  void OnCreate() override;
  void OnDisable() override;

 private:
  bool pointerEnter_ = false;
  bool pressed_ = false;
};

}  // namespace game
