#pragma once
// 2D rectangle from a corner (x, y) and a size: viewport rects (0..1) and UI layout (pixels).
// The corner is the minimum on both axes when width and height are non-negative; negative sizes are
// read as the same rectangle spanned the other way.
#include <string>

#include "engine/core/vector2.h"

namespace engine {

struct Rect {
  float x = 0.0f;
  float y = 0.0f;
  float width = 0.0f;
  float height = 0.0f;

  constexpr Rect() = default;
  constexpr Rect(float x_, float y_, float width_, float height_) : x(x_), y(y_), width(width_), height(height_) {}
  constexpr Rect(const Vector2& position, const Vector2& size) : Rect(position.x, position.y, size.x, size.y) {}

  static constexpr Rect MinMaxRect(float xmin, float ymin, float xmax, float ymax) {
    return {xmin, ymin, xmax - xmin, ymax - ymin};
  }

  constexpr float xMin() const { return math::Min(x, x + width); }
  constexpr float xMax() const { return math::Max(x, x + width); }
  constexpr float yMin() const { return math::Min(y, y + height); }
  constexpr float yMax() const { return math::Max(y, y + height); }
  constexpr Vector2 min() const { return {xMin(), yMin()}; }
  constexpr Vector2 max() const { return {xMax(), yMax()}; }
  constexpr Vector2 position() const { return {x, y}; }
  constexpr Vector2 size() const { return {width, height}; }
  constexpr Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }

  // Half-open: the min edges are inside, the max edges are not, so tiled rects never share a point.
  constexpr bool Contains(const Vector2& p) const {
    return p.x >= xMin() && p.x < xMax() && p.y >= yMin() && p.y < yMax();
  }
  // Rects that only touch along an edge do not overlap.
  constexpr bool Overlaps(const Rect& o) const {
    return o.xMax() > xMin() && o.xMin() < xMax() && o.yMax() > yMin() && o.yMin() < yMax();
  }
};

constexpr bool operator==(const Rect& a, const Rect& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

inline std::string ToText(const Rect& r) {
  const float c[4] = {r.x, r.y, r.width, r.height};
  std::string out = "Rect";
  out += detail::TupleText(c, 4);
  return out;
}

}  // namespace engine
