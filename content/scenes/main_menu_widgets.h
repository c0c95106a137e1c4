#pragma once
// The few widgets the boot, consent and main-menu screens are laid out with, over the theme's kit
// (engine/ui/ui_kit.h): a full-screen menu canvas, cards, captioned buttons, toggles, sliders and a
// titled screen.
#include <functional>
#include <optional>
#include <string>

#include "engine/core/color.h"
#include "engine/core/vector2.h"
#include "engine/ui/icon.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text_layout.h"
#include "engine/ui/theme.h"

namespace engine {
class Button;
class SceneObject;
class Slider;
class Text;
class Toggle;
}  // namespace engine

namespace content::menu {

inline const engine::Palette& Colors() {
  return engine::Theme::Default().palette;
}

// Makes `root` an overlay canvas (1920 x 1080 reference).
engine::SceneObject& MenuCanvas(engine::SceneObject& root, int sortOrder = 10);

// A themed panel that takes pointer hits (so clicks do not fall through to what lies under it).
engine::SceneObject& Card(engine::SceneObject& parent, std::string name, engine::AnchorPreset preset,
                          engine::Vector2 position, engine::Vector2 size);

// A themed button; `onClick` (may be empty) is subscribed for the button's life.
struct ButtonLook {
  std::optional<engine::IconKind> icon = std::nullopt;
  bool primary = false;
  float fontSize = 0;  // 0: the theme's
};
engine::Button& MakeButton(engine::SceneObject& parent, std::string name, engine::AnchorPreset preset,
                           engine::Vector2 position, engine::Vector2 size, std::string caption,
                           std::function<void()> onClick = {}, const ButtonLook& look = {});
// The caption of a button made above.
engine::Text* CaptionOf(engine::Button& button);

// A label in the theme's text colour (or `color`).
engine::Text& MakeText(engine::SceneObject& parent, std::string name, engine::AnchorPreset preset,
                       engine::Vector2 position, engine::Vector2 size, std::string text, float fontSize,
                       engine::TextAnchor alignment = engine::TextAnchor::kMiddleCenter,
                       std::optional<engine::Color> color = std::nullopt);

// A toggle: a box with a check mark, starting on.
engine::Toggle& MakeToggle(engine::SceneObject& parent, std::string name, engine::AnchorPreset preset,
                           engine::Vector2 position);

// A horizontal slider 0..1 with a fill and a handle.
engine::Slider& MakeSlider(engine::SceneObject& parent, std::string name, engine::AnchorPreset preset,
                           engine::Vector2 position, engine::Vector2 size);

// A full-screen, inactive panel that dims what lies under it, with a card in the middle titled
// `title`; returns the panel. CardOf gives its card.
engine::SceneObject& Screen(engine::SceneObject& parent, std::string name, std::string title, engine::Vector2 cardSize);
engine::SceneObject& CardOf(engine::SceneObject& screen);

}  // namespace content::menu
