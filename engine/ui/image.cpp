/*
 * Turns an image into quads: one for a plain or straight fill, up to four for a radial one.
 * Populate works in normalised coordinates from 0 to 1 and hands corners to `emit`, which derives
 * position, texture coordinate and rounded shape from the same point. A partial fill therefore
 * crops the sprite instead of squeezing it.
 */
#include "engine/ui/image.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Maps normalised rect coordinates (0..1, y up) to a quad corner and its texture coordinate.
struct Mapper {
  const UiFrame& frame;
  const Rect& uvRect;
  Vector2 Position(const Vector2& n) const {
    return frame.toScreen.Apply({frame.rect.x + n.x * frame.rect.width, frame.rect.y + n.y * frame.rect.height});
  }
  Vector2 Uv(const Vector2& n) const { return {uvRect.x + n.x * uvRect.width, uvRect.y + n.y * uvRect.height}; }
};

// Point where the ray from the centre along `dir` leaves the unit square.
Vector2 OnSquare(const Vector2& dir) {
  // Scales the larger component to 0.5: (0.6, 0.8) gives (0.875, 1). `dir` must not be zero.
  const float m = std::max(std::fabs(dir.x), std::fabs(dir.y));
  return Vector2(0.5f, 0.5f) + dir * (0.5f / m);
}

}  // namespace

void Image::Populate(const UiFrame& frame, float /*pixelsPerUnit*/, std::vector<UiQuad>& out) {
  const Color c = drawColor();
  const std::shared_ptr<const Texture> tex = sprite && sprite->width() > 0 ? sprite : nullptr;
  const Mapper map{frame, uvRect};
  // The rounded rect in pixels along the rect's own axes.
  const Vector2 scale{std::hypot(frame.toScreen.a, frame.toScreen.b), std::hypot(frame.toScreen.c, frame.toScreen.d)};
  const bool rounded = cornerRadius > 0 && frame.rect.width > 0 && frame.rect.height > 0;
  auto emit = [&](const Vector2(&n)[4]) {
    UiQuad q;
    for (int i = 0; i < 4; ++i) {
      q.position[i] = map.Position(n[i]), q.uv[i] = map.Uv(n[i]);
      if (rounded)
        q.shape.point[i] = Vector2::Scale(Vector2::Scale(n[i] - Vector2(0.5f, 0.5f), frame.rect.size()), scale);
    }
    if (rounded) {
      // Always the whole rect, not the filled part, so a fill keeps the outer corners and gets a
      // straight cut.
      q.shape.halfSize = Vector2::Scale(frame.rect.size() * 0.5f, scale);
      q.shape.radius = cornerRadius * std::min(scale.x, scale.y);
    }
    q.color = c;
    q.texture = tex;
    out.push_back(q);
  };

  const float fill = type == ImageType::kFilled ? math::Clamp01(fillAmount) : 1.0f;
  if (fill <= 0) return;
  if (type == ImageType::kSimple || fill >= 1.0f) {
    const Vector2 n[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    emit(n);
    return;
  }

  switch (fillMethod) {
    case FillMethod::kHorizontal: {
      // A quarter fill from the right covers 0.75 to 1; any origin but 1 counts as left.
      const float x0 = fillOrigin == 1 ? 1 - fill : 0, x1 = fillOrigin == 1 ? 1 : fill;
      const Vector2 n[4] = {{x0, 0}, {x0, 1}, {x1, 1}, {x1, 0}};
      emit(n);
      return;
    }
    case FillMethod::kVertical: {
      const float y0 = fillOrigin == 1 ? 1 - fill : 0, y1 = fillOrigin == 1 ? 1 : fill;
      const Vector2 n[4] = {{0, y0}, {0, y1}, {1, y1}, {1, y0}};
      emit(n);
      return;
    }
    case FillMethod::kRadial360: {
      static constexpr Vector2 kStarts[4] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};  // bottom, right, top, left
      // A quarter turn in the fill direction, exact on the axes.
      auto turn = [this](const Vector2& d) { return fillClockwise ? Vector2(d.y, -d.x) : Vector2(-d.y, d.x); };
      const Vector2 centre{0.5f, 0.5f};
      Vector2 u0 = kStarts[math::Clamp(fillOrigin, 0, 3)];
      const float sweep = fill * 360.0f;
      // One pass per quarter begun: 0.4 sweeps 144 degrees, as 90 and then 54.
      for (int k = 0; k < 4 && sweep > 90.0f * k; ++k, u0 = turn(u0)) {
        const Vector2 u1 = turn(u0);
        const float span = std::min(sweep - 90.0f * k, 90.0f);
        const Vector2 from = centre + u0 * 0.5f;
        const float r = span * math::kDeg2Rad;
        // A full quarter takes its end point directly, so adjoining quads meet without rounding
        // error.
        const Vector2 to = span >= 90.0f ? centre + u1 * 0.5f : OnSquare(u0 * std::cos(r) + u1 * std::sin(r));
        // Past 45 degrees the outline goes round a corner of the square. The 54 degrees above,
        // clockwise from the left, need corner (0, 1) and end near (0.137, 1).
        if (span > 45.0f) {
          const Vector2 corner = centre + (u0 + u1) * 0.5f;
          const Vector2 n[4] = {centre, from, corner, to};
          emit(n);
        } else {
          // The repeated corner leaves the second triangle without area.
          const Vector2 n[4] = {centre, from, to, to};
          emit(n);
        }
      }
      return;
    }
  }
}

}  // namespace engine
