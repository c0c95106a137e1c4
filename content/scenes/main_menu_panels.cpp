#include "content/scenes/main_menu_panels.h"

#include "content/scenes/boot_scene.h"
#include "content/scenes/main_menu_widgets.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/button.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "engine/ui/ui_kit.h"
#include "game/flow/settings_menu.h"

namespace content::menu {

using engine::AnchorPreset;
using engine::TextAnchor;

// Builds the strip across the top of the canvas. The wallet node is left empty for the caller to
// fill.
TopBar BuildTopBar(engine::SceneObject& canvas) {
  TopBar bar;
  bar.root =
      &engine::MakePanel(canvas, "TopBar", {AnchorPreset::kStretchTop, {0, 0}, {0, 130}}, engine::PanelStyle::kOverlay)
           .object();
  bar.title = &MakeText(*bar.root, "MenuTopBarText", AnchorPreset::kMiddleLeft, {40, 0}, {700, 100}, "GARAGE", 64,
                        TextAnchor::kMiddleLeft, Colors().accent);
  // Offsets count from the right edge: the settings button takes 30 to 130, so starting at 170
  // leaves a gap of 40 beside it.
  bar.wallets = &engine::MakeNode(*bar.root, "Wallets", {AnchorPreset::kMiddleRight, {-170, 0}, {900, 100}}).object();
  bar.settings = &MakeButton(*bar.root, "SettingsButton", AnchorPreset::kMiddleRight, {-30, 0}, {100, 100}, "", {},
                             {.icon = engine::IconKind::kSettings});
  return bar;
}

// Stacks one button per caption, each caption also serving as the object's name. `buttons` keeps
// the caption order, which callers rely on when they index it.
ButtonColumn BuildButtonColumn(engine::SceneObject& canvas, std::string name, const std::vector<std::string>& captions,
                               bool firstIsPrimary) {
  ButtonColumn column;
  const float height = 104, gap = 22;
  // Seven captions give 7 * 126 = 882, trailing gap included. Centred 70 below the middle of a
  // 1080 high canvas, the column runs from 169 to 1051 and so clears the 130 high top bar. An
  // eighth button would not fit.
  const float total = static_cast<float>(captions.size()) * (height + gap);
  column.root =
      &engine::MakeNode(canvas, std::move(name), {AnchorPreset::kMiddleLeft, {80, -70}, {560, total}}).object();
  for (size_t i = 0; i < captions.size(); ++i)
    column.buttons.push_back(&MakeButton(*column.root, captions[i], AnchorPreset::kTopLeft,
                                         {0, -static_cast<float>(i) * (height + gap)}, {560, height}, captions[i], {},
                                         {.primary = firstIsPrimary && i == 0, .fontSize = 44}));
  return column;
}

// Fills a MenuSettings component with the controls it works on. Screen returns an inactive object,
// so the pointers are set before the panel is first shown.
SettingsPanel BuildSettingsPanel(engine::SceneObject& canvas, const std::vector<std::string>& qualityNames) {
  SettingsPanel out;
  engine::SceneObject& screen = Screen(canvas, "SettingsPanel", "SETTINGS", {1200, 860});
  engine::SceneObject& card = CardOf(screen);
  auto& settings = screen.AddComponent<game::MenuSettings>();

  MakeText(card, "QualityLabel", AnchorPreset::kTopLeft, {60, -130}, {400, 60}, "Graphics", 38,
           TextAnchor::kMiddleLeft);
  const float w = 300, gap = 30;
  // Centre of the first button, chosen so that the row is centred on the card. Three names give
  // -(990 - 30) / 2 + 150 = -330, so the buttons sit at -330, 0 and 330. They take 960 of the
  // card's 1200; four would need 1290.
  const float left = -(static_cast<float>(qualityNames.size()) * (w + gap) - gap) / 2 + w / 2;
  for (size_t i = 0; i < qualityNames.size(); ++i)
    settings.QualityButtons.push_back(&MakeButton(card, "Quality" + qualityNames[i], AnchorPreset::kTopCenter,
                                                  {left + static_cast<float>(i) * (w + gap), -210}, {w, 90},
                                                  qualityNames[i]));

  MakeText(card, "SoundLabel", AnchorPreset::kTopLeft, {60, -350}, {300, 60}, "Sound", 38, TextAnchor::kMiddleLeft);
  // Placed 15 lower than its label, so the 30 high track is level with the middle of the 60 high
  // text line.
  settings.Sound = &MakeSlider(card, "Sound", AnchorPreset::kTopLeft, {380, -365}, {700, 30});
  MakeText(card, "MusicLabel", AnchorPreset::kTopLeft, {60, -440}, {300, 60}, "Music", 38, TextAnchor::kMiddleLeft);
  settings.Music = &MakeSlider(card, "Music", AnchorPreset::kTopLeft, {380, -455}, {700, 30});

  // Toggle and label share this parent, so the settings component can show or hide the whole
  // consent row through one object.
  engine::SceneObject& consent =
      engine::MakeNode(card, "showGDPRPanel", {AnchorPreset::kTopLeft, {60, -520}, {1080, 90}}).object();
  engine::Toggle& ads = MakeToggle(consent, "Consent", AnchorPreset::kMiddleLeft, {0, 0});
  MakeText(consent, "ConsentLabel", AnchorPreset::kMiddleLeft, {100, 0}, {960, 80}, "Adverts that suit me", 36,
           TextAnchor::kMiddleLeft);
  // SetHasUser takes the choice as the text "True" or "False", not as a bool.
  ads.onValueChanged.Subscribe(&settings, [&settings](bool on) { settings.SetHasUser(on ? "True" : "False"); });
  settings.ConsentToggle = &ads;
  settings.showGDPRPanel = &consent;

  AddLinks(card, {0, 150});
  out.back = &MakeButton(card, "Back", AnchorPreset::kBottomCenter, {0, 30}, {400, 96}, "BACK", {},
                         {.icon = engine::IconKind::kBack});
  out.root = &screen;
  out.settings = &settings;
  return out;
}

// Leaves `button` null when the caption is empty, as for the loading note, so callers must allow
// for that.
Note BuildNote(engine::SceneObject& canvas, std::string name, std::string title, std::string text, std::string button) {
  engine::SceneObject& screen = Screen(canvas, std::move(name), std::move(title), {1000, 460});
  engine::SceneObject& card = CardOf(screen);
  engine::Text& line = MakeText(card, "Text", AnchorPreset::kStretchTop, {0, -130}, {-100, 140}, std::move(text), 36,
                                TextAnchor::kUpperCenter);
  line.wrap = true;
  Note note;
  note.root = &screen;
  if (!button.empty())
    note.button = &MakeButton(card, "Button", AnchorPreset::kBottomCenter, {0, 40}, {400, 96}, std::move(button), {},
                              {.primary = true});
  return note;
}

// Buttons come back in caption order and the first is styled as the primary one. As with the other
// screens, the root starts hidden.
StandIn BuildStandIn(engine::SceneObject& canvas, std::string name, std::string title, std::string text,
                     const std::vector<std::string>& buttons) {
  engine::SceneObject& screen = Screen(canvas, std::move(name), std::move(title), {1100, 520});
  engine::SceneObject& card = CardOf(screen);
  engine::Text& line = MakeText(card, "Text", AnchorPreset::kStretchTop, {0, -130}, {-100, 140}, std::move(text), 34,
                                TextAnchor::kUpperCenter, Colors().textDim);
  line.wrap = true;
  StandIn out;
  out.root = &screen;
  const float w = 320, gap = 30;
  // Same centring as the quality row: three buttons sit at -350, 0 and 350, and a single one at 0.
  const float left = -(static_cast<float>(buttons.size()) * (w + gap) - gap) / 2 + w / 2;
  for (size_t i = 0; i < buttons.size(); ++i)
    out.buttons.push_back(&MakeButton(card, buttons[i], AnchorPreset::kBottomCenter,
                                      {left + static_cast<float>(i) * (w + gap), 40}, {w, 96}, buttons[i], {},
                                      {.primary = i == 0}));
  return out;
}

}  // namespace content::menu
