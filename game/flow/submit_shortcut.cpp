#include "game/flow/submit_shortcut.h"

#include "engine/input/input.h"
#include "engine/run/runtime.h"
#include "engine/ui/button.h"

namespace game {

void SubmitShortcut::OnFrame() {
  // A pause panel over the screen takes the key for itself, also in the frame it closes with it.
  const bool paused = time().timeScale() <= 0;
  const bool panelHadIt = paused || wasPaused_;
  wasPaused_ = paused;
  if (panelHadIt) return;
  engine::Button* button = Target.get();
  if (button && engine::Input::Of(runtime()).GetButtonDown(SubmitButton)) button->Press();
}

}  // namespace game
