#include "content/ui/slow_motion_ui.h"

#include "content/hud/hud_widgets.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "game/flow/ui_manager_game.h"
#include "game/stunts/skip_slow_motion.h"

namespace content {

using engine::AnchorPreset;

void AddSlowMotionUi(engine::SceneObject& root) {
  auto& ui = root.AddComponent<game::UiManagerGame>();

  // The countdown: a bar that empties with the zone's game time. Its track is clear, so once run out
  // it leaves nothing on screen.
  engine::RectTransform& badge = hud::Node(root, "CamRotation", AnchorPreset::kTopCenter, {0, -110}, {700, 18});
  engine::Image& track =
      hud::Panel(badge.object(), "SlowMotionSlider", AnchorPreset::kStretchAll, {}, {}, {0, 0, 0, 0});
  engine::Image& fill =
      hud::Panel(track.object(), "Fill", AnchorPreset::kStretchAll, {}, {}, {0.45f, 0.8f, 1.0f, 0.95f});
  auto& slider = track.object().AddComponent<engine::Slider>();
  slider.fillRect = fill.GetComponent<engine::RectTransform>();
  slider.interactable = false;
  ui.slowMotionSlider = &track.object();
  badge.object().SetActive(false);
  ui.camRotationImage = &badge.object();

  engine::Image& skip = hud::Panel(root, "SlowMotionSkipButton", AnchorPreset::kBottomCenter, {0, 60}, {260, 90},
                                   {0.16f, 0.19f, 0.25f, 0.95f}, nullptr, true);
  // Shown while driving: the arrow keys steer, they never move a focus onto it.
  skip.object().AddComponent<engine::Button>().navigation.mode = engine::NavigationMode::kNone;
  skip.object().AddComponent<game::SkipSlowMotion>();
  hud::Label(skip.object(), "Label", AnchorPreset::kStretchAll, {}, {}, "SKIP", 42);
  skip.object().SetActive(false);
  ui.SlowMotionSkipButton = &skip.object();
}

}  // namespace content
