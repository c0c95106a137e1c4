#pragma once
// A world-space text that fades out and removes itself once the car has passed through its trigger
// (hints painted over a track: "Jump!", "Drift here"). Sits on the trigger's object; the text may
// be anywhere.
#include "engine/run/sequence.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace engine {
class Text;
}

namespace game {

enum class DisappearAction {
  WhenEntered = 0,  // start fading when a collider enters the trigger
  WhenLeft = 1,     // start fading when a collider leaves it
};

class DisappearingText : public engine::Component {
 public:
  engine::Ref<engine::Text> Text;  // faded, then its scene object destroyed
  float DisappearTime = 3.0f;      // length of the fade (game seconds)
  DisappearAction Action = DisappearAction::WhenEntered;

  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;

  // Starts the fade unless one runs already; a second trigger event during the fade is ignored.
  void StartDisappear();
  bool IsDisappearing() const { return IsRunning(disappearSequence_); }

 private:
  engine::Sequence Disappear();

  engine::SequenceHandle disappearSequence_;
};

}  // namespace game
