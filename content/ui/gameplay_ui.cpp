/*
 * Assembles the overlay of a gameplay scene under one root object with its own canvas.
 * AddGameplayUi is the only entry point; the helpers build one piece each and wire it to the
 * component that runs it later. Creation order is drawing order here, so the timed labels come
 * first, then the stunt and slow-motion parts, and the pause and key panels last. The stored hint
 * flag is the one thing that outlives the scene.
 */
#include "content/ui/gameplay_ui.h"

#include <string>

#include "content/hud/hud_widgets.h"
#include "content/ui/slow_motion_ui.h"
#include "content/ui/stunt_panels.h"
#include "engine/input/input.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/storage/key_value_store.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rounded_box.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_kit.h"
#include "game/flow/car_name_banner.h"
#include "game/flow/pause_menu.h"
#include "game/flow/player_data.h"
#include "game/flow/timed_text.h"

namespace content {
namespace {

using engine::AnchorPreset;
using engine::Color;
using engine::TextAnchor;

constexpr Color kDim{0.02f, 0.03f, 0.05f, 0.6f};

// The position in this list is the entry's index in the pause menu, and kEntryIcons follows the
// same order. A new entry needs a name and an icon at the same place: a missing name would leave a
// null pointer in the array.
constexpr const char* kEntryNames[game::PauseMenu::kEntryCount] = {"Resume", "Restart", "Controls", "Quit"};
constexpr engine::IconKind kEntryIcons[game::PauseMenu::kEntryCount] = {
    engine::IconKind::kPlay, engine::IconKind::kReset, engine::IconKind::kMenu, engine::IconKind::kClose};

// The keys, as README lists them: one row per action.
constexpr const char* kControls[][2] = {
    {"Arrows / WASD", "throttle, brake and reverse, steer"},
    {"Space", "handbrake"},
    {"Left Alt", "boost"},
    {"Left / Right Shift", "gear up / down (manual box)"},
    {"C", "camera view; the mouse looks around"},
    {"R", "put the car back on its wheels"},
    {"F2", "repair the car"},
    {"N", "next car"},
    {"F3", "restart the scene"},
    {"L  /  Q, E  /  X", "headlights  /  indicators  /  hazard lights"},
    {"=  /  -", "time scale"},
    {"F1", "development overlay"},
    {"F11", "full screen"},
    {"Esc", "pause"},
};

// The two escaped bytes are the UTF-8 form of a middle dot. The space after each is needed: a hex
// escape swallows every hex digit that follows, so a letter like "a" right behind it would become
// part of the escape.
constexpr const char* kHint =
    "Esc: pause  \xC2\xB7  arrows/WASD: drive  \xC2\xB7  Space: handbrake  \xC2\xB7  C: camera  \xC2\xB7  R: reset  "
    "\xC2\xB7  N: next car";

// Returns the full-screen dim layer, not the card. The card is its child, so switching the
// returned object off hides both together.
engine::SceneObject& BuildPausePanel(engine::SceneObject& root, game::PauseMenu& menu) {
  const engine::Theme& theme = engine::Theme::Default();
  engine::Image& dim = hud::Panel(root, "PausePanel", AnchorPreset::kStretchAll, {0, 0}, {0, 0}, kDim, nullptr, true);
  engine::SceneObject& panel = dim.object();
  engine::SceneObject& card =
      engine::MakePanel(panel, "Card", {AnchorPreset::kMiddleCenter, {0, 0}, {560, 600}}).object();
  engine::MakeLabel(card, "Title", {AnchorPreset::kTopCenter, {0, -30}, {500, 80}}, "Paused",
                    engine::TextRole::kHeading);
  for (int i = 0; i < game::PauseMenu::kEntryCount; ++i) {
    // Rows are 105 apart and 86 high, which leaves 19 between buttons. The four entries sit at
    // -150, -255, -360 and -465 in the 600 high card.
    const engine::UiPlace place{AnchorPreset::kTopCenter, {0, -150.0f - 105.0f * static_cast<float>(i)}, {420, 86}};
    auto& button = engine::MakeButton(card, kEntryNames[i], place,
                                      {.label = kEntryNames[i], .icon = kEntryIcons[i], .fontSize = 40});
    button.navigation.mode = engine::NavigationMode::kNone;  // the pause menu reads its keys itself
    engine::Text* label = button.object().GetComponentInChildren<engine::Text>();
    // Buttons and labels are added in the same pass, so one index means the same entry in both
    // lists.
    menu.Buttons.push_back(&button);
    menu.Labels.push_back(label);
  }
  // The selection shows as the focus ring, and in the label's colour.
  menu.NormalLabelColor = theme.palette.text;
  menu.SelectedLabelColor = theme.palette.accentHigh;
  return panel;
}

// Lays out kControls from the top, one row per 50 units. The 14 rows run from -110 to -760, and
// the last ends at about -808; the line at the bottom starts near -826, so another row needs a
// taller panel or a smaller step.
engine::SceneObject& BuildControlsPanel(engine::SceneObject& root) {
  const engine::Palette& palette = engine::Theme::Default().palette;
  engine::RoundedBox& back =
      engine::MakePanel(root, "ControlsPanel", {AnchorPreset::kMiddleCenter, {0, 0}, {1100, 900}});
  back.raycastTarget = true;
  engine::SceneObject& panel = back.object();
  engine::MakeLabel(panel, "Title", {AnchorPreset::kTopCenter, {0, -24}, {1000, 70}}, "Controls",
                    engine::TextRole::kHeading);
  float y = -110;
  for (const auto& row : kControls) {
    hud::Label(panel, "Key", AnchorPreset::kTopLeft, {60, y}, {380, 48}, row[0], 30, TextAnchor::kMiddleLeft,
               palette.accent);
    hud::Label(panel, "Action", AnchorPreset::kTopLeft, {450, y}, {620, 48}, row[1], 30, TextAnchor::kMiddleLeft);
    y -= 50;
  }
  hud::Label(panel, "Back", AnchorPreset::kBottomCenter, {0, 24}, {1000, 50}, "Esc or Return: back", 28,
             TextAnchor::kMiddleCenter, palette.textDim);
  return panel;
}

// The label starts with no text. The caller, or a component that holds the returned TimedText,
// supplies it later through Show.
game::TimedText& AddTimedLabel(engine::SceneObject& root, const char* name, AnchorPreset preset,
                               engine::Vector2 position, float fontSize, float hold, float fade) {
  engine::Text& label = hud::Label(root, name, preset, position, {1800, 70}, "", fontSize);
  auto& timed = label.object().AddComponent<game::TimedText>();
  timed.Label = &label;
  timed.HoldSeconds = hold;
  timed.FadeSeconds = fade;
  return timed;
}

}  // namespace

void AddGameplayUi(engine::Scene& scene) {
  engine::SceneObject& root = scene.CreateObject("GameplayUi");
  // Above the dashboard and the on-screen controls, below the development overlay.
  hud::AddHudCanvas(root, 50);

  game::TimedText& banner = AddTimedLabel(root, "CarName", AnchorPreset::kTopCenter, {0, -150}, 56, 1.5f, 0.6f);
  root.AddComponent<game::CarNameBanner>().Banner = &banner;

  engine::Runtime& runtime = scene.runtime();
  const engine::Input* input = runtime.GetSystem<engine::Input>();
  const bool phone = input && input->isMobilePlatform();
  // The flag is written as soon as the hint is shown, not when it has faded, so leaving the scene
  // early still uses it up. On a phone neither happens, and the flag stays as it was.
  if (!phone && game::Read(runtime.store(), game::keys::kControlsHintShown) != game::kUnlocked) {
    game::TimedText& hint = AddTimedLabel(root, "Hint", AnchorPreset::kTopCenter, {0, -40}, 34, 8.0f, 2.0f);
    hint.Show(kHint);
    game::Write(runtime.store(), game::keys::kControlsHintShown, game::kUnlocked);
  }

  AddStuntPanels(root);
  AddSlowMotionUi(root);

  // Built last, so the panel draws over the banner, the hint and the score panels.
  auto& menu = root.AddComponent<game::PauseMenu>();
  // The builder fills the menu's button and label lists, so the component has to exist before the
  // panel is built.
  menu.Panel = &BuildPausePanel(root, menu);
  // A sibling created after the pause panel, so the key list draws over it.
  menu.ControlsPanel = &BuildControlsPanel(root);
}

}  // namespace content
