#pragma once
// A label that appears for a moment and fades out: start hints, the name of the car just taken.
// Runs on real time, so it also fades while the game is paused or slowed.
#include <string>

#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace engine {
class Text;
}

namespace game {

class TimedText : public engine::Component {
 public:
  engine::Ref<engine::Text> Label;  // shown and faded; its colour's alpha is the full opacity
  float HoldSeconds = 3.0f;         // fully visible (s of real time)
  float FadeSeconds = 1.0f;         // then fades to nothing (s of real time)

  void Show(std::string text);
  bool IsShowing() const { return remaining_ > 0; }

  void OnCreate() override;
  void OnFrame() override;

 private:
  void Apply();

  float remaining_ = 0;  // s of real time until gone
  float fullAlpha_ = 1;
  bool haveAlpha_ = false;
};

}  // namespace game
