#pragma once
// Small builders shared by the HUD templates: positioned nodes, translucent panels and cards in the
// game's theme, shadowed labels, and the few procedural sprites (disc, ring) the gauges are drawn with.
#include <memory>
#include <string>

#include "engine/core/color.h"
#include "engine/core/vector2.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text_layout.h"
#include "engine/ui/theme.h"

namespace engine {
class Canvas;
class Image;
class RoundedBox;
class SceneObject;
class Text;
class Texture;
}  // namespace engine

namespace content::hud {

// Overlay canvas scaled from a 1920 x 1080 landscape reference, halfway between width and height.
engine::Canvas& AddHudCanvas(engine::SceneObject& root, int sortOrder);

// A child with a RectTransform anchored by `preset` (pivot included), at `position`, of `size`.
engine::RectTransform& Node(engine::SceneObject& parent, std::string name, engine::AnchorPreset preset,
                            engine::Vector2 position, engine::Vector2 size);
// A node with an image; no sprite draws a solid rect. Decorations take no pointer hits.
engine::Image& Panel(engine::SceneObject& parent, std::string name, engine::AnchorPreset preset,
                     engine::Vector2 position, engine::Vector2 size, const engine::Color& color,
                     std::shared_ptr<const engine::Texture> sprite = nullptr, bool takesHits = false);
// A themed HUD card: a translucent rounded panel over a soft shadow.
engine::RoundedBox& Card(engine::SceneObject& parent, std::string name, engine::AnchorPreset preset,
                         engine::Vector2 position, engine::Vector2 size, bool takesHits = false);
// A shadowed label that reads over the 3D view.
engine::Text& Label(engine::SceneObject& parent, std::string name, engine::AnchorPreset preset,
                    engine::Vector2 position, engine::Vector2 size, std::string text, float fontSize,
                    engine::TextAnchor alignment = engine::TextAnchor::kMiddleCenter,
                    const engine::Color& color = engine::Theme::Default().palette.text);

// White disc with a one-pixel soft edge (round buttons, knobs).
std::shared_ptr<const engine::Texture> DiscTexture();
// White ring between `inner` and 1 of the radius (gauge arcs, the gear ring, the steering wheel).
std::shared_ptr<const engine::Texture> RingTexture(float inner);

}  // namespace content::hud
