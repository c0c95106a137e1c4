#include "content/ui/slow_motion_ui.h"

#include "content/hud/hud_widgets.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_kit.h"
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
  engine::Image& fill = hud::Panel(track.object(), "Fill", AnchorPreset::kStretchAll, {}, {},
                                   engine::Theme::Default().palette.info.WithAlpha(0.95f));
  fill.cornerRadius = 9;
  auto& slider = track.object().AddComponent<engine::Slider>();
  slider.fillRect = fill.GetComponent<engine::RectTransform>();
  slider.interactable = false;
  ui.slowMotionSlider = &track.object();
  badge.object().SetActive(false);
  ui.camRotationImage = &badge.object();

  auto& skip = engine::MakeButton(
      root, "SlowMotionSkipButton", {AnchorPreset::kBottomCenter, {0, 60}, {260, 90}},
      {.label = "SKIP", .icon = engine::IconKind::kArrowRight, .style = engine::ButtonStyle::kPrimary, .fontSize = 42});
  // Shown while driving: the arrow keys steer, they never move a focus onto it.
  skip.navigation.mode = engine::NavigationMode::kNone;
  skip.object().AddComponent<game::SkipSlowMotion>();
  skip.object().SetActive(false);
  ui.SlowMotionSkipButton = &skip.object();
}

}  // namespace content
