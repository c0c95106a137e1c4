/*
 * Builds the editor's key/value panel: a dark box with a title, a fixed stack of rows and an add
 * button at the foot. The panel component sits on the box itself and receives the editor and
 * pointers to the title, the rows and the add button; what the rows show and what a click does is
 * left to it. Sizes come from ExtraInfoPanelLayout, so a change there moves the whole panel.
 */
#include "content/ui/level_editor_ui.h"

#include <string>

#include "content/hud/hud_widgets.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/levels/extra_info_panel.h"
#include "game/levels/level_editor.h"

namespace content {
namespace {

using engine::AnchorPreset;
using L = ExtraInfoPanelLayout;

constexpr engine::Color kFieldColor{0.08f, 0.09f, 0.12f, 0.85f};
constexpr engine::Color kButtonColor{0.16f, 0.2f, 0.28f, 0.9f};
constexpr float kFontSize = 26;

// The box is made first because the typed text and the hint are its children and the input field
// sits on the same object. Both texts are 20 units narrower than the box, which keeps the letters
// off its edges.
engine::InputField& Field(engine::SceneObject& parent, const char* name, float x, float width, const char* hint) {
  engine::Image& box = hud::Panel(parent, name, AnchorPreset::kMiddleLeft, {x, 0}, {width, L::kRowHeight - 8},
                                  kFieldColor, nullptr, true);
  engine::Text& text = hud::Label(box.object(), "Text", AnchorPreset::kStretchAll, {0, 0}, {-20, 0}, "", kFontSize,
                                  engine::TextAnchor::kMiddleLeft);
  engine::Text& placeholder = hud::Label(box.object(), "Placeholder", AnchorPreset::kStretchAll, {0, 0}, {-20, 0}, hint,
                                         kFontSize, engine::TextAnchor::kMiddleLeft, {0.6f, 0.63f, 0.7f, 1});
  auto& field = box.object().AddComponent<engine::InputField>();
  field.textComponent = &text;
  field.placeholder = &placeholder;
  field.characterLimit = 64;
  field.navigation.mode = engine::NavigationMode::kNone;  // the arrows move the editor's cursor
  return field;
}

engine::Button& SmallButton(engine::SceneObject& parent, const char* name, engine::AnchorPreset preset,
                            engine::Vector2 at, engine::Vector2 size, const char* label) {
  engine::Image& back = hud::Panel(parent, name, preset, at, size, kButtonColor, nullptr, true);
  hud::Label(back.object(), "Label", AnchorPreset::kStretchAll, {0, 0}, {0, 0}, label, kFontSize);
  auto& button = back.object().AddComponent<engine::Button>();
  button.navigation.mode = engine::NavigationMode::kNone;
  return button;
}

}  // namespace

game::ExtraInfoPanel& BuildExtraInfoPanel(engine::SceneObject& canvasRoot, game::LevelEditor& editor) {
  // Title, eight rows, one more row height for the add button and a margin: 60 + 448 + 56 + 10 =
  // 574.
  const float height = L::kTitleHeight + L::kRows * L::kRowHeight + L::kRowHeight + 10;
  engine::Image& back = hud::Panel(canvasRoot, "ExtraInfoPanel", AnchorPreset::kTopRight, {L::kRight, L::kTop},
                                   {L::kWidth, height}, {0.05f, 0.06f, 0.08f, 0.55f}, nullptr, true);
  engine::SceneObject& panel = back.object();
  auto& info = panel.AddComponent<game::ExtraInfoPanel>();
  info.editor = &editor;
  info.title = &hud::Label(panel, "Title", AnchorPreset::kTopLeft, {16, -8}, {L::kWidth - 32, L::kTitleHeight - 16}, "",
                           24, engine::TextAnchor::kMiddleLeft);
  // What margins, key field, button and gaps leave over: 640 - 16 - 250 - 8 - 56 - 8 - 16 = 286.
  // The value field then runs from 274 to 560 and the remove button from 568 to 624.
  const float valueWidth = L::kWidth - 16 - L::kKeyWidth - 8 - L::kButtonWidth - 8 - 16;
  for (int i = 0; i < L::kRows; ++i) {
    // Rows stack downwards from under the title: the first starts at -60, the eighth at -452.
    engine::RectTransform& row =
        hud::Node(panel, "Pair" + std::to_string(i + 1), AnchorPreset::kStretchTop,
                  {0, -L::kTitleHeight - L::kRowHeight * static_cast<float>(i)}, {0, L::kRowHeight});
    game::ExtraInfoPanel::Row r;
    r.root = &row.object();
    r.key = &Field(row.object(), "Key", 16, L::kKeyWidth, "key");
    r.value = &Field(row.object(), "Value", 16 + L::kKeyWidth + 8, valueWidth, "value");
    // Set by hand because automatic navigation is switched off on both fields.
    r.key->next = r.value;
    r.remove = &SmallButton(row.object(), "Remove", AnchorPreset::kMiddleRight, {-16, 0},
                            {L::kButtonWidth, L::kRowHeight - 8}, "\xC3\x97");
    info.rows.push_back(r);
  }
  info.add = &SmallButton(panel, "AddPair", AnchorPreset::kBottomLeft, {16, 10}, {L::kWidth - 32, L::kRowHeight - 8},
                          "+ pair");
  return info;
}

}  // namespace content
