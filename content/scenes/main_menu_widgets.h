#pragma once
// The few widgets the boot, consent and main-menu screens are laid out with, over the HUD builders:
// a full-screen menu canvas, cards, captioned buttons, a titled screen. One palette for the menus.
#include <functional>
#include <string>

#include "engine/core/color.h"
#include "engine/core/vector2.h"
#include "engine/ui/rect_transform.h"

namespace engine {
class Button;
class Image;
class SceneObject;
class Slider;
class Text;
class Toggle;
}  // namespace engine

namespace content::menu {

inline constexpr engine::Color kBackdrop{0.04f, 0.05f, 0.08f, 1.0f};
inline constexpr engine::Color kCard{0.08f, 0.10f, 0.15f, 0.94f};
inline constexpr engine::Color kButton{0.17f, 0.21f, 0.29f, 1.0f};
inline constexpr engine::Color kAccent{1.0f, 0.62f, 0.12f, 1.0f};
inline constexpr engine::Color kText{0.95f, 0.97f, 1.0f, 1.0f};
inline constexpr engine::Color kMuted{0.68f, 0.72f, 0.80f, 1.0f};

// Makes `root` an overlay canvas (1920 x 1080 reference).
engine::SceneObject& MenuCanvas(engine::SceneObject& root, int sortOrder = 10);

// A rect that takes pointer hits (so clicks do not fall through to what lies under it).
engine::Image& Card(engine::SceneObject& parent, std::string name, engine::AnchorPreset preset,
                    engine::Vector2 position, engine::Vector2 size, const engine::Color& color = kCard);

// A button with a centred caption; `onClick` (may be empty) is subscribed for the button's life.
struct CaptionedButton {
  engine::Button* button = nullptr;
  engine::Text* caption = nullptr;
  engine::SceneObject& object() const;
};
CaptionedButton MakeButton(engine::SceneObject& parent, std::string name, engine::AnchorPreset preset,
                           engine::Vector2 position, engine::Vector2 size, std::string caption,
                           std::function<void()> onClick = {}, const engine::Color& color = kButton,
                           float fontSize = 40);

// A toggle: a box with a check mark, starting on.
engine::Toggle& MakeToggle(engine::SceneObject& parent, std::string name, engine::AnchorPreset preset,
                           engine::Vector2 position);

// A horizontal slider 0..1 with a fill and a handle.
engine::Slider& MakeSlider(engine::SceneObject& parent, std::string name, engine::AnchorPreset preset,
                           engine::Vector2 position, engine::Vector2 size);

// A full-screen, inactive-by-default panel with a card in the middle and a title on the card;
// returns the panel (the card is its child named "Card").
engine::SceneObject& Screen(engine::SceneObject& parent, std::string name, std::string title,
                            engine::Vector2 cardSize);
engine::SceneObject& CardOf(engine::SceneObject& screen);

}  // namespace content::menu
