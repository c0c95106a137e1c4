/*
 * Turns a rounded box into quads that carry their shape with them: the optional shadow first, then
 * the box on top of it. Populate works out sizes in canvas units and emits nothing for an empty
 * box or a frame scaled to zero; ShapeQuad converts those sizes to pixels and places the corners
 * on screen.
 */
#include "engine/ui/rounded_box.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// A quad over `local` (own space, canvas units) that draws the rounded rect of half size `half`
// around `centre`; `scale` is px per canvas unit along each own axis.
UiQuad ShapeQuad(const UiFrame& frame, const Rect& local, const Vector2& centre, const Vector2& half, float radius,
                 float softness, float outline, const Vector2& scale, const Color& color) {
  UiQuad q;
  const Vector2 corners[4] = {{local.xMin(), local.yMin()},
                              {local.xMin(), local.yMax()},
                              {local.xMax(), local.yMax()},
                              {local.xMax(), local.yMin()}};
  for (int i = 0; i < 4; ++i) {
    q.position[i] = frame.toScreen.Apply(corners[i]);
    q.uv[i] = {0.5f, 0.5f};
    // Pixels from the centre along the box's own axes, before any rotation, so it can be compared
    // directly with halfSize.
    q.shape.point[i] = Vector2::Scale(corners[i] - centre, scale);
  }
  q.color = color;
  q.shape.halfSize = Vector2::Scale(half, scale);
  // The smaller scale keeps corners circular when the axes scale differently: radius 16 at scale
  // (2, 1) is 16 px both ways.
  q.shape.radius = radius * std::min(scale.x, scale.y);
  q.shape.softness = std::max(softness * std::min(scale.x, scale.y), 1.0f);
  q.shape.outline = outline * std::min(scale.x, scale.y);
  return q;
}

}  // namespace

void RoundedBox::Populate(const UiFrame& frame, float /*pixelsPerUnit*/, std::vector<UiQuad>& out) {
  const Vector2 scale{std::hypot(frame.toScreen.a, frame.toScreen.b), std::hypot(frame.toScreen.c, frame.toScreen.d)};
  if (scale.x <= 0 || scale.y <= 0) return;
  const Rect box(frame.rect.x - outset, frame.rect.y - outset, frame.rect.width + 2 * outset,
                 frame.rect.height + 2 * outset);
  if (box.width <= 0 || box.height <= 0) return;
  const Color c = drawColor();
  const Vector2 half = box.size() * 0.5f;
  // The early return leaves both halves positive, so the clamp bounds are in order. A 200 x 100
  // rect with outset 5 has half (105, 55): radius 16 becomes 21, and 999 stops at 55.
  const float radius = std::clamp(cornerRadius + outset, 0.0f, std::min(half.x, half.y));

  if (shadow.blur > 0 && shadow.color.a > 0 && c.a > 0) {
    const float grow = shadow.spread + shadow.blur;
    const Vector2 centre = box.center() + shadow.offset;
    // Must hold the whole fade: blur 24 without spread turns a 200 x 100 box into a 248 x 148
    // quad.
    const Rect local(centre.x - half.x - grow, centre.y - half.y - grow, box.width + 2 * grow, box.height + 2 * grow);
    const Vector2 shadowHalf = half + Vector2(shadow.spread, shadow.spread);
    const float shadowRadius = std::min(radius + shadow.spread, std::min(shadowHalf.x, shadowHalf.y));
    out.push_back(ShapeQuad(frame, local, centre, shadowHalf, shadowRadius, shadow.blur, 0, scale,
                            shadow.color.WithAlpha(shadow.color.a * c.a)));
  }
  // One pixel past the edge, so its antialiasing is not cut off by the quad.
  const Vector2 pad{1 / scale.x, 1 / scale.y};
  const Rect local(box.x - pad.x, box.y - pad.y, box.width + 2 * pad.x, box.height + 2 * pad.y);
  out.push_back(
      ShapeQuad(frame, local, box.center(), half, radius, 1 / std::min(scale.x, scale.y), outlineWidth, scale, c));
}

}  // namespace engine
