#pragma once
// A rounded rect the renderer cuts out of a 2D quad per pixel: UI panels, buttons, soft shadows and focus
// rings stay crisp at any size without a texture per size. The quad carries, per corner, where that
// corner lies in the shape's own space (px from the shape's centre, along its own axes), so rotated
// and scaled quads keep their shape. The GL quad shader mirrors Coverage() below.
#include <algorithm>
#include <array>
#include <cmath>

#include "engine/core/vector2.h"

namespace engine {

struct QuadShape {
  std::array<Vector2, 4> point;  // per quad corner: px from the centre, in the shape's axes
  Vector2 halfSize;              // px; zero: no shape, the quad is drawn as it is
  float radius = 0;              // corner radius, px (at most the shorter half side)
  float softness = 1;            // px over which the edge fades: 1 antialiases, more blurs (shadows)
  float outline = 0;             // px; 0 fills the shape, more keeps only a ring this wide inside the edge

  bool active() const { return halfSize.x > 0 && halfSize.y > 0; }

  // Signed distance from the edge of a rounded rect centred at the origin (negative inside), px.
  static float Distance(const Vector2& p, const Vector2& halfSize, float radius) {
    const float r = std::clamp(radius, 0.0f, std::min(halfSize.x, halfSize.y));
    const float qx = std::fabs(p.x) - halfSize.x + r, qy = std::fabs(p.y) - halfSize.y + r;
    const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
    return outside + std::min(std::max(qx, qy), 0.0f) - r;
  }

  // How much of the pixel at `p` (shape space) the shape covers, 0..1.
  float Coverage(const Vector2& p) const {
    if (!active()) return 1;
    const float s = std::max(softness, 1e-3f);
    const float d = Distance(p, halfSize, radius);
    auto ramp = [](float x) {
      const float t = std::clamp(x, 0.0f, 1.0f);
      return t * t * (3 - 2 * t);
    };
    float c = ramp(0.5f - d / s);
    if (outline > 0) c *= ramp(0.5f + (d + outline) / s);
    return c;
  }
};

}  // namespace engine
