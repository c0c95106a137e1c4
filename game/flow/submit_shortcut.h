#pragma once
// The key for a screen's main button: while its object is shown and the game runs (not paused),
// the Submit button (Return, the pad's A) presses `Target`, so the intro, the claim and the fail
// screens can be played without the mouse.
#include <string>

#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace engine {
class Button;
}

namespace game {

class SubmitShortcut : public engine::Component {
 public:
  engine::Ref<engine::Button> Target;
  std::string SubmitButton = "Submit";

  void OnFrame() override;

 private:
  bool wasPaused_ = false;  // the game was paused at the previous frame
};

}  // namespace game
