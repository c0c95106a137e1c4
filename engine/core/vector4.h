/*
 * Does component-wise arithmetic on four floats, with w treated like the other three: it counts in
 * dot products, lengths, distances and comparisons. The length-based helpers build on
 * sqrMagnitude, and normalized, MoveTowards and Project guard their division against a zero
 * length. MoveTowards and Project are defined after the struct because they use the free operators
 * declared below it.
 */
#pragma once
// 4D vector of floats: homogeneous coordinates, matrix rows and columns, packed shader parameters.
#include <cmath>
#include <string>

#include "engine/core/math.h"
#include "engine/core/vector3.h"

namespace engine {

struct Vector4 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 0.0f;

  constexpr Vector4() = default;
  constexpr Vector4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
  // w = 1 for a point, 0 for a direction.
  constexpr Vector4(const Vector3& v, float w_) : x(v.x), y(v.y), z(v.z), w(w_) {}

  static constexpr Vector4 Zero() { return {0.0f, 0.0f, 0.0f, 0.0f}; }
  static constexpr Vector4 One() { return {1.0f, 1.0f, 1.0f, 1.0f}; }

  // At or below this length normalized gives Zero, since dividing by a tiny length would mostly
  // magnify rounding noise.
  static constexpr float kNormalizeEpsilon = 1e-5f;

  // Any index other than 0, 1 and 2 gives w.
  constexpr float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }
  constexpr float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }

  // Drops w without dividing by it: (2, 4, 6, 2) gives (2, 4, 6), so a caller holding a projected
  // point divides by w first.
  constexpr Vector3 xyz() const { return {x, y, z}; }
  // w counts too: the point (3, 4, 0, 1) gives 26, not 25.
  constexpr float sqrMagnitude() const { return x * x + y * y + z * z + w * w; }
  float magnitude() const { return std::sqrt(sqrMagnitude()); }
  Vector4 normalized() const {
    const float m = magnitude();
    return m > kNormalizeEpsilon ? Vector4(x / m, y / m, z / m, w / m) : Zero();
  }
  void Normalize() { *this = normalized(); }

  constexpr Vector4& operator+=(const Vector4& o) { return x += o.x, y += o.y, z += o.z, w += o.w, *this; }
  constexpr Vector4& operator-=(const Vector4& o) { return x -= o.x, y -= o.y, z -= o.z, w -= o.w, *this; }
  constexpr Vector4& operator*=(float s) { return x *= s, y *= s, z *= s, w *= s, *this; }
  constexpr Vector4& operator/=(float s) { return x /= s, y /= s, z /= s, w /= s, *this; }

  static constexpr float Dot(const Vector4& a, const Vector4& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  }
  static constexpr Vector4 Scale(const Vector4& a, const Vector4& b) {
    return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w};
  }
  static constexpr Vector4 Min(const Vector4& a, const Vector4& b) {
    return {math::Min(a.x, b.x), math::Min(a.y, b.y), math::Min(a.z, b.z), math::Min(a.w, b.w)};
  }
  static constexpr Vector4 Max(const Vector4& a, const Vector4& b) {
    return {math::Max(a.x, b.x), math::Max(a.y, b.y), math::Max(a.z, b.z), math::Max(a.w, b.w)};
  }
  static float Distance(const Vector4& a, const Vector4& b) {
    return Vector4(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w).magnitude();
  }
  static constexpr Vector4 LerpUnclamped(const Vector4& a, const Vector4& b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
  }
  static constexpr Vector4 Lerp(const Vector4& a, const Vector4& b, float t) {
    return LerpUnclamped(a, b, math::Clamp01(t));
  }
  static Vector4 MoveTowards(const Vector4& current, const Vector4& target, float maxDelta);
  static Vector4 Project(const Vector4& v, const Vector4& onNormal);
};

constexpr Vector4 operator+(const Vector4& a, const Vector4& b) {
  return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
}
constexpr Vector4 operator-(const Vector4& a, const Vector4& b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
}
constexpr Vector4 operator-(const Vector4& a) {
  return {-a.x, -a.y, -a.z, -a.w};
}
constexpr Vector4 operator*(const Vector4& a, float s) {
  return {a.x * s, a.y * s, a.z * s, a.w * s};
}
constexpr Vector4 operator*(float s, const Vector4& a) {
  return {a.x * s, a.y * s, a.z * s, a.w * s};
}
constexpr Vector4 operator/(const Vector4& a, float s) {
  return {a.x / s, a.y / s, a.z / s, a.w / s};
}

// Approximate, like Vector3: equal when the squared distance is below 1e-10.
constexpr bool operator==(const Vector4& a, const Vector4& b) {
  // Infinite components never compare equal here, since infinity minus infinity is NaN;
  // ExactlyEqual does match them.
  return (a - b).sqrMagnitude() < 9.99999944e-11f;
}
constexpr bool ExactlyEqual(const Vector4& a, const Vector4& b) {
  return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

inline Vector4 Vector4::MoveTowards(const Vector4& current, const Vector4& target, float maxDelta) {
  const Vector4 diff = target - current;
  const float sqrDist = diff.sqrMagnitude();
  // The zero test avoids a division by zero below. The sign test is needed because squaring hides
  // a negative maxDelta, which steps away from target: from zero towards (10, 0, 0, 0), 3 gives
  // (3, 0, 0, 0) and -3 gives (-3, 0, 0, 0).
  if (sqrDist == 0.0f || (maxDelta >= 0.0f && sqrDist <= maxDelta * maxDelta)) return target;
  return current + diff / std::sqrt(sqrDist) * maxDelta;
}

inline Vector4 Vector4::Project(const Vector4& v, const Vector4& onNormal) {
  const float sqr = onNormal.sqrMagnitude();
  // A square below the smallest normal float counts as no length, so the division below never sees
  // zero.
  if (sqr < std::numeric_limits<float>::min()) return Zero();
  // onNormal need not be unit length, as dividing by its square cancels its scale: (2, 3, 0, 0)
  // onto (4, 0, 0, 0) is 8 / 16 = 0.5, giving (2, 0, 0, 0).
  return onNormal * (Dot(v, onNormal) / sqr);
}

inline std::string ToText(const Vector4& v) {
  const float c[4] = {v.x, v.y, v.z, v.w};
  return detail::TupleText(c, 4);
}

}  // namespace engine
