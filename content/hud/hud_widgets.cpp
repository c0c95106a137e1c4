/*
 * Builds HUD elements as children of a given scene object and hands back a reference, so the
 * caller can go on adjusting what it made. Panel and Label both start from Node, which creates the
 * child and lays out its rectangle, while Card goes through the UI kit's MakePanel. The round
 * sprites are computed pixel by pixel on first request and then shared from a cache, so gauges
 * with the same ring hold the same texture.
 */
#include "content/hud/hud_widgets.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/render/texture.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_kit.h"

namespace content::hud {
namespace {

constexpr int kSpriteSize = 128;  // px; gauges are drawn at most a few hundred pixels wide

// Alpha alone carries the shape; the colour is white in each pixel. With `inner` at 0.72 the
// radius is 64 px and the hole's edge lies at 46.08 px, so a pixel 46.58 px from the centre gets
// half coverage.
std::shared_ptr<const engine::Texture> MakeRing(float inner) {
  auto tex = std::make_shared<engine::Texture>(kSpriteSize, kSpriteSize, engine::Color::Clear());
  tex->name = "HudRing";
  tex->wrapMode = engine::WrapMode::Clamp;
  const float r = kSpriteSize * 0.5f;
  for (int y = 0; y < kSpriteSize; ++y)
    for (int x = 0; x < kSpriteSize; ++x) {
      // Distances run from pixel centres: the middle of the sprite falls between pixels 63 and 64,
      // and the half-pixel shift keeps the ring symmetric.
      const float d = std::hypot(x + 0.5f - r, y + 0.5f - r);
      // One pixel of antialiasing on both edges.
      const float outerCover = std::clamp(r - d, 0.0f, 1.0f);
      // A disc needs its own case: the four middle pixels lie 0.71 px from the centre, so the ramp
      // would leave them only 71% opaque.
      const float innerCover = inner > 0.0f ? std::clamp(d - inner * r, 0.0f, 1.0f) : 1.0f;
      tex->SetPixel(x, y, {1, 1, 1, outerCover * innerCover});
    }
  tex->Apply();
  return tex;
}

}  // namespace

engine::Canvas& AddHudCanvas(engine::SceneObject& root, int sortOrder) {
  auto& canvas = root.AddComponent<engine::Canvas>();
  canvas.sortOrder = sortOrder;
  canvas.scaleMode = engine::CanvasScaleMode::kScaleWithScreenSize;
  canvas.referenceResolution = {1920, 1080};
  canvas.matchWidthOrHeight = 0.5f;
  // A root that already has a rectangle keeps it, with its settings.
  if (!root.GetComponent<engine::RectTransform>()) root.AddComponent<engine::RectTransform>();
  return canvas;
}

engine::RectTransform& Node(engine::SceneObject& parent, std::string name, engine::AnchorPreset preset,
                            engine::Vector2 position, engine::Vector2 size) {
  engine::SceneObject& o = parent.scene().CreateObject(std::move(name), &parent.transform());
  auto& rect = o.AddComponent<engine::RectTransform>();
  // The preset goes first, so the caller's position and size are the last values written.
  rect.ApplyPreset(preset);
  rect.anchoredPosition = position;
  rect.sizeDelta = size;
  return rect;
}

engine::Image& Panel(engine::SceneObject& parent, std::string name, engine::AnchorPreset preset,
                     engine::Vector2 position, engine::Vector2 size, const engine::Color& color,
                     std::shared_ptr<const engine::Texture> sprite, bool takesHits) {
  auto& image = Node(parent, std::move(name), preset, position, size).object().AddComponent<engine::Image>();
  image.color = color;
  image.sprite = std::move(sprite);
  image.raycastTarget = takesHits;
  return image;
}

engine::RoundedBox& Card(engine::SceneObject& parent, std::string name, engine::AnchorPreset preset,
                         engine::Vector2 position, engine::Vector2 size, bool takesHits) {
  engine::RoundedBox& card =
      engine::MakePanel(parent, std::move(name), {preset, position, size}, engine::PanelStyle::kOverlay);
  card.raycastTarget = takesHits;
  return card;
}

engine::Text& Label(engine::SceneObject& parent, std::string name, engine::AnchorPreset preset,
                    engine::Vector2 position, engine::Vector2 size, std::string text, float fontSize,
                    engine::TextAnchor alignment, const engine::Color& color) {
  auto& label = Node(parent, std::move(name), preset, position, size).object().AddComponent<engine::Text>();
  label.text = std::move(text);
  label.fontSize = fontSize;
  label.alignment = alignment;
  // The text stays on one line, so `size` has to be wide enough for it.
  label.wrap = false;
  label.color = color;
  label.effect = engine::TextEffect::kShadow;
  label.effectColor = {0, 0, 0, 0.7f};
  label.effectDistance = {2, -2};
  label.raycastTarget = false;
  return label;
}

std::shared_ptr<const engine::Texture> DiscTexture() {
  return RingTexture(0.0f);
}

std::shared_ptr<const engine::Texture> RingTexture(float inner) {
  static std::map<float, std::shared_ptr<const engine::Texture>> cache;  // built once per ring, shared
  // The key is the exact float, so callers share a texture only when they pass the same value. A
  // new key starts as a null slot, filled just below and kept until the program ends.
  auto& slot = cache[inner];
  if (!slot) slot = MakeRing(inner);
  return slot;
}

}  // namespace content::hud
