#pragma once
// 2D vector of floats: x right, y up (screen and UI space, and the ground plane where noted).
#include <cmath>
#include <string>

#include "engine/core/math.h"

namespace engine {

struct Vector2 {
  float x = 0.0f;
  float y = 0.0f;

  constexpr Vector2() = default;
  constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}

  static constexpr Vector2 Zero() { return {0.0f, 0.0f}; }
  static constexpr Vector2 One() { return {1.0f, 1.0f}; }
  static constexpr Vector2 Up() { return {0.0f, 1.0f}; }
  static constexpr Vector2 Down() { return {0.0f, -1.0f}; }
  static constexpr Vector2 Right() { return {1.0f, 0.0f}; }
  static constexpr Vector2 Left() { return {-1.0f, 0.0f}; }
  static constexpr Vector2 PositiveInfinity() { return {math::kInfinity, math::kInfinity}; }
  static constexpr Vector2 NegativeInfinity() { return {-math::kInfinity, -math::kInfinity}; }

  // Below this magnitude a vector has no usable direction and normalises to zero.
  static constexpr float kNormalizeEpsilon = 1e-5f;

  constexpr float& operator[](int i) { return i == 0 ? x : y; }
  constexpr float operator[](int i) const { return i == 0 ? x : y; }

  constexpr float sqrMagnitude() const { return x * x + y * y; }
  float magnitude() const { return std::sqrt(sqrMagnitude()); }
  Vector2 normalized() const {
    const float m = magnitude();
    return m > kNormalizeEpsilon ? Vector2(x / m, y / m) : Zero();
  }
  void Normalize() { *this = normalized(); }
  constexpr void Set(float nx, float ny) { x = nx, y = ny; }

  constexpr Vector2& operator+=(const Vector2& o) { return x += o.x, y += o.y, *this; }
  constexpr Vector2& operator-=(const Vector2& o) { return x -= o.x, y -= o.y, *this; }
  constexpr Vector2& operator*=(float s) { return x *= s, y *= s, *this; }
  constexpr Vector2& operator/=(float s) { return x /= s, y /= s, *this; }

  static constexpr float Dot(const Vector2& a, const Vector2& b) { return a.x * b.x + a.y * b.y; }
  // z of the 3D cross product: positive when b is counter-clockwise of a.
  static constexpr float Cross(const Vector2& a, const Vector2& b) { return a.x * b.y - a.y * b.x; }
  // a turned 90 degrees counter-clockwise.
  static constexpr Vector2 Perpendicular(const Vector2& a) { return {-a.y, a.x}; }
  static constexpr Vector2 Scale(const Vector2& a, const Vector2& b) { return {a.x * b.x, a.y * b.y}; }
  static constexpr Vector2 Min(const Vector2& a, const Vector2& b) {
    return {math::Min(a.x, b.x), math::Min(a.y, b.y)};
  }
  static constexpr Vector2 Max(const Vector2& a, const Vector2& b) {
    return {math::Max(a.x, b.x), math::Max(a.y, b.y)};
  }
  static float Distance(const Vector2& a, const Vector2& b) { return Vector2(a.x - b.x, a.y - b.y).magnitude(); }
  static constexpr Vector2 LerpUnclamped(const Vector2& a, const Vector2& b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
  }
  static constexpr Vector2 Lerp(const Vector2& a, const Vector2& b, float t) {
    return LerpUnclamped(a, b, math::Clamp01(t));
  }
  // Steps at most maxDelta towards target; lands exactly on target once closer than that.
  static Vector2 MoveTowards(const Vector2& current, const Vector2& target, float maxDelta);
  static Vector2 ClampMagnitude(const Vector2& v, float maxLength);
  // Zero when onNormal has no length.
  static Vector2 Project(const Vector2& v, const Vector2& onNormal);
  // Mirrors direction about the line with this (unit) normal.
  static constexpr Vector2 Reflect(const Vector2& direction, const Vector2& normal);
  // Unsigned angle in degrees, [0, 180]; 0 when either vector is (nearly) zero.
  static float Angle(const Vector2& from, const Vector2& to);
  // Degrees in [-180, 180], counter-clockwise positive; 0 when either vector is zero. Exactly
  // opposite vectors give -180, as in 3D.
  static float SignedAngle(const Vector2& from, const Vector2& to);
};

constexpr Vector2 operator+(const Vector2& a, const Vector2& b) {
  return {a.x + b.x, a.y + b.y};
}
constexpr Vector2 operator-(const Vector2& a, const Vector2& b) {
  return {a.x - b.x, a.y - b.y};
}
constexpr Vector2 operator-(const Vector2& a) {
  return {-a.x, -a.y};
}
constexpr Vector2 operator*(const Vector2& a, float s) {
  return {a.x * s, a.y * s};
}
constexpr Vector2 operator*(float s, const Vector2& a) {
  return {a.x * s, a.y * s};
}
constexpr Vector2 operator/(const Vector2& a, float s) {
  return {a.x / s, a.y / s};
}

// Approximate, like Vector3: equal when the squared distance is below 1e-10.
constexpr bool operator==(const Vector2& a, const Vector2& b) {
  return (a - b).sqrMagnitude() < 9.99999944e-11f;
}
constexpr bool ExactlyEqual(const Vector2& a, const Vector2& b) {
  return a.x == b.x && a.y == b.y;
}

constexpr Vector2 Vector2::Reflect(const Vector2& direction, const Vector2& normal) {
  return direction - 2.0f * Dot(normal, direction) * normal;
}

inline Vector2 Vector2::MoveTowards(const Vector2& current, const Vector2& target, float maxDelta) {
  const Vector2 diff = target - current;
  const float sqrDist = diff.sqrMagnitude();
  if (sqrDist == 0.0f || (maxDelta >= 0.0f && sqrDist <= maxDelta * maxDelta)) return target;
  return current + diff / std::sqrt(sqrDist) * maxDelta;
}

inline Vector2 Vector2::ClampMagnitude(const Vector2& v, float maxLength) {
  const float sqr = v.sqrMagnitude();
  if (sqr <= maxLength * maxLength) return v;
  return v / std::sqrt(sqr) * maxLength;
}

inline Vector2 Vector2::Project(const Vector2& v, const Vector2& onNormal) {
  const float sqr = onNormal.sqrMagnitude();
  if (sqr < std::numeric_limits<float>::min()) return Zero();
  return onNormal * (Dot(v, onNormal) / sqr);
}

inline float Vector2::Angle(const Vector2& from, const Vector2& to) {
  const float denom = std::sqrt(from.sqrMagnitude() * to.sqrMagnitude());
  if (denom < 1e-15f) return 0.0f;
  const float c = math::Clamp(Dot(from, to) / denom, -1.0f, 1.0f);
  return std::acos(c) * math::kRad2Deg;
}

inline float Vector2::SignedAngle(const Vector2& from, const Vector2& to) {
  const float unsignedAngle = Angle(from, to);
  if (unsignedAngle == 0.0f) return 0.0f;
  return Cross(from, to) > 0.0f ? unsignedAngle : -unsignedAngle;
}

inline std::string ToText(const Vector2& v) {
  const float c[2] = {v.x, v.y};
  return detail::TupleText(c, 2);
}

}  // namespace engine
