/*
 * Does arithmetic on four-float colours, mostly as constexpr so constants can be built at compile
 * time. The operators treat alpha like any other channel and clamp nothing, so results may leave
 * 0..1; only Lerp limits its t. Equality is approximate, and ToText gives a printable form.
 */
#pragma once
// Linear RGBA colour, floats. Values above 1 are allowed (HDR emissive and light colours).
#include <cstdint>
#include <string>

#include "engine/core/math.h"

namespace engine {

struct Color {
  float r = 0.0f;
  float g = 0.0f;
  float b = 0.0f;
  // A default colour is fully transparent, while the constructor taking three floats makes an
  // opaque one.
  float a = 0.0f;

  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}

  static constexpr Color White() { return {1.0f, 1.0f, 1.0f, 1.0f}; }
  static constexpr Color Black() { return {0.0f, 0.0f, 0.0f, 1.0f}; }
  static constexpr Color Red() { return {1.0f, 0.0f, 0.0f, 1.0f}; }
  static constexpr Color Green() { return {0.0f, 1.0f, 0.0f, 1.0f}; }
  static constexpr Color Blue() { return {0.0f, 0.0f, 1.0f, 1.0f}; }
  static constexpr Color Yellow() { return {1.0f, 1.0f, 0.0f, 1.0f}; }
  static constexpr Color Cyan() { return {0.0f, 1.0f, 1.0f, 1.0f}; }
  static constexpr Color Magenta() { return {1.0f, 0.0f, 1.0f, 1.0f}; }
  static constexpr Color Gray() { return {0.5f, 0.5f, 0.5f, 1.0f}; }
  static constexpr Color Clear() { return {0.0f, 0.0f, 0.0f, 0.0f}; }

  // 8-bit channels, 255 = 1.
  static constexpr Color FromBytes(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
    // Plain scaling with no gamma curve: 128 becomes about 0.502.
    return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
  }

  // Any index other than 0, 1 or 2 reaches alpha, so a bad index is not caught.
  constexpr float& operator[](int i) { return i == 0 ? r : (i == 1 ? g : (i == 2 ? b : a)); }
  constexpr float operator[](int i) const { return i == 0 ? r : (i == 1 ? g : (i == 2 ? b : a)); }

  // Perceived brightness (Rec. 601 weights).
  constexpr float grayscale() const { return 0.299f * r + 0.587f * g + 0.114f * b; }
  // Alpha is left out, so an opaque dark colour still reports a small value.
  constexpr float maxColorComponent() const { return math::Max(r, math::Max(g, b)); }
  constexpr Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }

  constexpr Color& operator+=(const Color& o) { return r += o.r, g += o.g, b += o.b, a += o.a, *this; }
  constexpr Color& operator-=(const Color& o) { return r -= o.r, g -= o.g, b -= o.b, a -= o.a, *this; }
  // Alpha is scaled too: White() times 0.5 is half transparent. Use WithAlpha afterwards to keep a
  // colour opaque.
  constexpr Color& operator*=(float s) { return r *= s, g *= s, b *= s, a *= s, *this; }

  // Per channel; t is not clamped, so colours can be extrapolated.
  static constexpr Color LerpUnclamped(const Color& x, const Color& y, float t) {
    // From 1 to 3, t = 0.5 gives 2 and t = 1.5 gives 4.
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
  }
  static constexpr Color Lerp(const Color& x, const Color& y, float t) { return LerpUnclamped(x, y, math::Clamp01(t)); }
};

constexpr Color operator+(const Color& x, const Color& y) {
  return {x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a};
}
constexpr Color operator-(const Color& x, const Color& y) {
  // Channels may go negative, and the difference of two opaque colours has alpha 0.
  return {x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a};
}
// Component-wise product (tinting).
constexpr Color operator*(const Color& x, const Color& y) {
  return {x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a};
}
constexpr Color operator*(const Color& c, float s) {
  return {c.r * s, c.g * s, c.b * s, c.a * s};
}
constexpr Color operator*(float s, const Color& c) {
  return {c.r * s, c.g * s, c.b * s, c.a * s};
}
constexpr Color operator/(const Color& c, float s) {
  // Float division without a check: an s of 0 gives infinities or NaN.
  return {c.r / s, c.g / s, c.b / s, c.a / s};
}

// Approximate, like the vectors: equal when the squared RGBA distance is below 1e-10.
constexpr bool operator==(const Color& x, const Color& y) {
  const Color d = x - y;
  // A gap of 5e-6 in one channel squares to 2.5e-11 and counts as equal; one 8-bit step, about
  // 0.0039, does not. Because of the tolerance, a == b and b == c do not imply a == c.
  return d.r * d.r + d.g * d.g + d.b * d.b + d.a * d.a < 9.99999944e-11f;
}

inline std::string ToText(const Color& c) {
  const float v[4] = {c.r, c.g, c.b, c.a};
  std::string out = "RGBA";
  out += detail::TupleText(v, 4);
  return out;
}

}  // namespace engine
