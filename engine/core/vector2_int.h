/*
 * Adds, scales and compares integer pairs, and crosses to float where a length or a Vector2 is
 * wanted. Conversion runs both ways: ToVector2 goes to floats, and RoundToInt, FloorToInt and
 * CeilToInt bring a Vector2 back through the math helpers. The operations keep no shared state, so
 * they need no order of calls.
 */
#pragma once
// 2D vector of ints: grid cells, pixel sizes, screen resolutions.
#include <cmath>
#include <string>

#include "engine/core/math.h"
#include "engine/core/vector2.h"

namespace engine {

struct Vector2Int {
  int x = 0;
  int y = 0;

  constexpr Vector2Int() = default;
  constexpr Vector2Int(int x_, int y_) : x(x_), y(y_) {}

  static constexpr Vector2Int Zero() { return {0, 0}; }
  static constexpr Vector2Int One() { return {1, 1}; }
  static constexpr Vector2Int Up() { return {0, 1}; }
  static constexpr Vector2Int Down() { return {0, -1}; }
  static constexpr Vector2Int Right() { return {1, 0}; }
  static constexpr Vector2Int Left() { return {-1, 0}; }

  // Any index other than 0 gives y; there is no range check.
  constexpr int& operator[](int i) { return i == 0 ? x : y; }
  constexpr int operator[](int i) const { return i == 0 ? x : y; }

  // Stays in int, so keep both components within -32767..32767: 2 * 32767 * 32767 is 2147352578,
  // just under the limit of a 32-bit int.
  constexpr int sqrMagnitude() const { return x * x + y * y; }
  // Converts before multiplying, so the squares are formed in float and do not share
  // sqrMagnitude's range limit.
  float magnitude() const { return std::sqrt(static_cast<float>(x) * x + static_cast<float>(y) * y); }
  // Exact up to 16777216 either side of zero; larger ints may round to a nearby float.
  constexpr Vector2 ToVector2() const { return {static_cast<float>(x), static_cast<float>(y)}; }

  constexpr Vector2Int& operator+=(const Vector2Int& o) { return x += o.x, y += o.y, *this; }
  constexpr Vector2Int& operator-=(const Vector2Int& o) { return x -= o.x, y -= o.y, *this; }
  constexpr Vector2Int& operator*=(int s) { return x *= s, y *= s, *this; }

  static constexpr Vector2Int Scale(const Vector2Int& a, const Vector2Int& b) { return {a.x * b.x, a.y * b.y}; }
  static constexpr Vector2Int Min(const Vector2Int& a, const Vector2Int& b) {
    return {math::Min(a.x, b.x), math::Min(a.y, b.y)};
  }
  static constexpr Vector2Int Max(const Vector2Int& a, const Vector2Int& b) {
    return {math::Max(a.x, b.x), math::Max(a.y, b.y)};
  }
  static float Distance(const Vector2Int& a, const Vector2Int& b) {
    return Vector2Int(a.x - b.x, a.y - b.y).magnitude();
  }
  static Vector2Int RoundToInt(const Vector2& v) { return {math::RoundToInt(v.x), math::RoundToInt(v.y)}; }
  static Vector2Int FloorToInt(const Vector2& v) { return {math::FloorToInt(v.x), math::FloorToInt(v.y)}; }
  static Vector2Int CeilToInt(const Vector2& v) { return {math::CeilToInt(v.x), math::CeilToInt(v.y)}; }
};

constexpr Vector2Int operator+(const Vector2Int& a, const Vector2Int& b) {
  return {a.x + b.x, a.y + b.y};
}
constexpr Vector2Int operator-(const Vector2Int& a, const Vector2Int& b) {
  return {a.x - b.x, a.y - b.y};
}
constexpr Vector2Int operator-(const Vector2Int& a) {
  return {-a.x, -a.y};
}
constexpr Vector2Int operator*(const Vector2Int& a, int s) {
  return {a.x * s, a.y * s};
}
constexpr Vector2Int operator*(int s, const Vector2Int& a) {
  return {a.x * s, a.y * s};
}
// Exact, unlike the tolerant Vector2 comparison.
constexpr bool operator==(const Vector2Int& a, const Vector2Int& b) {
  return a.x == b.x && a.y == b.y;
}

inline std::string ToText(const Vector2Int& v) {
  std::string out = "(";
  out += std::to_string(v.x);
  out += ", ";
  out += std::to_string(v.y);
  out += ")";
  return out;
}

}  // namespace engine
