#pragma once
// A HUD text that, each time it is shown, stays at full strength for a moment and then fades out,
// leaving its object active but invisible. Timed on the real clock, so slow motion does not hold a
// notice on screen for ten times as long.
#include "engine/run/sequence.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace engine {
class Text;
}

namespace game {

class PopupText : public engine::Component {
 public:
  engine::Ref<engine::Text> Text;  // none: the text on this object
  float ShowTime = 1.5f;           // at full alpha after each Show (real seconds)
  float FadeTime = 0.5f;           // then fades to nothing over this (real seconds)

  void OnCreate() override;
  // Full alpha now, and the hold and fade start over.
  void Show();
  bool IsShowing() const { return IsRunning(popupSequence_); }

 private:
  engine::Sequence Popup();

  engine::SequenceHandle popupSequence_;
};

}  // namespace game
