#pragma once
// An on/off switch: a click flips it; its checkmark graphic is enabled while it is on.
#include "engine/ui/selectable.h"

namespace engine {

class Toggle final : public Selectable, public IPointerClickHandler {
 public:
  Ref<Graphic> graphic;  // the checkmark, shown while on
  Event<bool> onValueChanged;

  bool isOn() const { return isOn_; }
  // Fires onValueChanged when the value changes.
  void SetIsOn(bool on);
  void SetIsOnWithoutNotify(bool on);

  void OnPointerClick(const PointerEventData& e) override;
  void OnSubmit() override;
  void OnEnable() override;

 private:
  void ShowCheckmark();
  bool isOn_ = true;
};

}  // namespace engine
