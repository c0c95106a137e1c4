/*
 * Applies one fixed rate however often it is called: a click repeats the setting and does not
 * toggle it.
 */
#include "game/player/target_frame_switch.h"

#include "engine/core/format.h"
#include "engine/render/render_system.h"
#include "engine/run/runtime.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"

namespace game {

void TargetFrameSwitch::OnStart() {
  if (auto* button = GetComponent<engine::Button>()) button->onClick.Subscribe(this, [this] { Switch(); });
  Switch();
}

void TargetFrameSwitch::Switch() {
  int rate = kTargetFrameRate;
  if (auto* render = runtime().GetSystem<engine::RenderSystem>()) {
    render->quality.targetFrameRate = kTargetFrameRate;
    // The label reads the value back from the render system; without one it shows the constant.
    rate = render->quality.targetFrameRate;
  }
  if (engine::Text* text = CurrentFpsText.get()) text->text = engine::Format("Max FPS: {0}", rate);
}

}  // namespace game
