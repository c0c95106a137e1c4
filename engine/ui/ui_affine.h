#pragma once
// 2D affine map of UI space: p' = M p + t. UI frames chain these from a rect transform up to the
// screen; rotation is counter-clockwise on a y-up screen for positive degrees.
#include <cmath>

#include "engine/core/math.h"
#include "engine/core/vector2.h"

namespace engine {

struct UiAffine {
  // Columns: (a, b) is the image of the x axis, (c, d) of the y axis; (tx, ty) the translation.
  float a = 1, b = 0, c = 0, d = 1;
  float tx = 0, ty = 0;

  static constexpr UiAffine Identity() { return {}; }
  static constexpr UiAffine Translate(const Vector2& t) { return {1, 0, 0, 1, t.x, t.y}; }
  static constexpr UiAffine Scale(const Vector2& s) { return {s.x, 0, 0, s.y, 0, 0}; }
  static UiAffine Rotate(float degrees) {
    const float r = degrees * math::kDeg2Rad;
    const float cs = std::cos(r), sn = std::sin(r);
    return {cs, sn, -sn, cs, 0, 0};
  }

  constexpr Vector2 Apply(const Vector2& p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  constexpr Vector2 ApplyVector(const Vector2& v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
  constexpr float determinant() const { return a * d - b * c; }
  // A collapsed map (zero scale) has no inverse: gives false and leaves `out` alone.
  bool TryInverse(UiAffine& out) const {
    const float det = determinant();
    if (std::fabs(det) < 1e-12f) return false;
    const float inv = 1.0f / det;
    out.a = d * inv;
    out.b = -b * inv;
    out.c = -c * inv;
    out.d = a * inv;
    out.tx = -(out.a * tx + out.c * ty);
    out.ty = -(out.b * tx + out.d * ty);
    return true;
  }
};

// x * y applies y first.
constexpr UiAffine operator*(const UiAffine& x, const UiAffine& y) {
  return {x.a * y.a + x.c * y.b, x.b * y.a + x.d * y.b,          x.a * y.c + x.c * y.d,
          x.b * y.c + x.d * y.d, x.a * y.tx + x.c * y.ty + x.tx, x.b * y.tx + x.d * y.ty + x.ty};
}

}  // namespace engine
