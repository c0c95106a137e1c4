#pragma once
// 3D vector of floats. World space is LEFT-HANDED: x right, y up, z forward.
// Cross(Right, Up) == Forward, and a positive rotation about an axis turns clockwise as seen from
// the axis tip looking back at the origin (see quaternion.h).
#include <cmath>
#include <string>

#include "engine/core/math.h"
#include "engine/core/vector2.h"

namespace engine {

struct Vector3 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;

  constexpr Vector3() = default;
  constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
  constexpr Vector3(float x_, float y_) : x(x_), y(y_), z(0.0f) {}
  explicit constexpr Vector3(const Vector2& v, float z_ = 0.0f) : x(v.x), y(v.y), z(z_) {}

  static constexpr Vector3 Zero() { return {0.0f, 0.0f, 0.0f}; }
  static constexpr Vector3 One() { return {1.0f, 1.0f, 1.0f}; }
  static constexpr Vector3 Up() { return {0.0f, 1.0f, 0.0f}; }
  static constexpr Vector3 Down() { return {0.0f, -1.0f, 0.0f}; }
  static constexpr Vector3 Forward() { return {0.0f, 0.0f, 1.0f}; }
  static constexpr Vector3 Back() { return {0.0f, 0.0f, -1.0f}; }
  static constexpr Vector3 Right() { return {1.0f, 0.0f, 0.0f}; }
  static constexpr Vector3 Left() { return {-1.0f, 0.0f, 0.0f}; }
  static constexpr Vector3 PositiveInfinity() { return {math::kInfinity, math::kInfinity, math::kInfinity}; }
  static constexpr Vector3 NegativeInfinity() { return {-math::kInfinity, -math::kInfinity, -math::kInfinity}; }

  // Below this magnitude a vector has no usable direction and normalises to zero.
  static constexpr float kNormalizeEpsilon = 1e-5f;

  constexpr float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
  constexpr float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }

  // Drops z (screen and UI code works in x, y).
  constexpr Vector2 xy() const { return {x, y}; }
  constexpr float sqrMagnitude() const { return x * x + y * y + z * z; }
  float magnitude() const { return std::sqrt(sqrMagnitude()); }
  Vector3 normalized() const {
    const float m = magnitude();
    return m > kNormalizeEpsilon ? Vector3(x / m, y / m, z / m) : Zero();
  }
  void Normalize() { *this = normalized(); }
  constexpr void Set(float nx, float ny, float nz) { x = nx, y = ny, z = nz; }

  constexpr Vector3& operator+=(const Vector3& o) { return x += o.x, y += o.y, z += o.z, *this; }
  constexpr Vector3& operator-=(const Vector3& o) { return x -= o.x, y -= o.y, z -= o.z, *this; }
  constexpr Vector3& operator*=(float s) { return x *= s, y *= s, z *= s, *this; }
  constexpr Vector3& operator/=(float s) { return x /= s, y /= s, z /= s, *this; }

  static constexpr float Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  static constexpr Vector3 Cross(const Vector3& a, const Vector3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  static constexpr Vector3 Scale(const Vector3& a, const Vector3& b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  static constexpr Vector3 Min(const Vector3& a, const Vector3& b) {
    return {math::Min(a.x, b.x), math::Min(a.y, b.y), math::Min(a.z, b.z)};
  }
  static constexpr Vector3 Max(const Vector3& a, const Vector3& b) {
    return {math::Max(a.x, b.x), math::Max(a.y, b.y), math::Max(a.z, b.z)};
  }
  static float Distance(const Vector3& a, const Vector3& b) {
    return Vector3(a.x - b.x, a.y - b.y, a.z - b.z).magnitude();
  }
  static constexpr Vector3 LerpUnclamped(const Vector3& a, const Vector3& b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
  }
  static constexpr Vector3 Lerp(const Vector3& a, const Vector3& b, float t) {
    return LerpUnclamped(a, b, math::Clamp01(t));
  }
  // Steps at most maxDelta towards target; lands exactly on target once closer than that.
  static Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDelta);
  static Vector3 ClampMagnitude(const Vector3& v, float maxLength);
  // Zero when onNormal has no length.
  static Vector3 Project(const Vector3& v, const Vector3& onNormal);
  static Vector3 ProjectOnPlane(const Vector3& v, const Vector3& planeNormal);
  // Mirrors direction about the plane with this (unit) normal.
  static constexpr Vector3 Reflect(const Vector3& direction, const Vector3& normal);
  // Unsigned angle in degrees, [0, 180]; 0 when either vector is (nearly) zero.
  static float Angle(const Vector3& from, const Vector3& to);
  // Angle in degrees from `from` to `to` seen about `axis`, in [-180, 180]. Positive when the turn
  // is a positive (clockwise, left-handed) rotation about axis: SignedAngle(Forward, Right, Up) == +90.
  // Exactly opposite vectors give -180.
  static float SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis);
};

constexpr Vector3 operator+(const Vector3& a, const Vector3& b) {
  return {a.x + b.x, a.y + b.y, a.z + b.z};
}
constexpr Vector3 operator-(const Vector3& a, const Vector3& b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
constexpr Vector3 operator-(const Vector3& a) {
  return {-a.x, -a.y, -a.z};
}
constexpr Vector3 operator*(const Vector3& a, float s) {
  return {a.x * s, a.y * s, a.z * s};
}
constexpr Vector3 operator*(float s, const Vector3& a) {
  return {a.x * s, a.y * s, a.z * s};
}
constexpr Vector3 operator/(const Vector3& a, float s) {
  return {a.x / s, a.y / s, a.z / s};
}

// Approximate: equal when the squared distance is below 1e-10 (about 1e-5 apart). Game logic relies
// on this tolerance, so keep it.
constexpr bool operator==(const Vector3& a, const Vector3& b) {
  return (a - b).sqrMagnitude() < 9.99999944e-11f;
}
// Bit-for-bit comparison, for serialisation and change detection.
constexpr bool ExactlyEqual(const Vector3& a, const Vector3& b) {
  return a.x == b.x && a.y == b.y && a.z == b.z;
}

constexpr Vector3 Vector3::Reflect(const Vector3& direction, const Vector3& normal) {
  return direction - 2.0f * Dot(normal, direction) * normal;
}

inline Vector3 Vector3::MoveTowards(const Vector3& current, const Vector3& target, float maxDelta) {
  const Vector3 diff = target - current;
  const float sqrDist = diff.sqrMagnitude();
  if (sqrDist == 0.0f || (maxDelta >= 0.0f && sqrDist <= maxDelta * maxDelta)) return target;
  return current + diff / std::sqrt(sqrDist) * maxDelta;
}

inline Vector3 Vector3::ClampMagnitude(const Vector3& v, float maxLength) {
  const float sqr = v.sqrMagnitude();
  if (sqr <= maxLength * maxLength) return v;
  return v / std::sqrt(sqr) * maxLength;
}

inline Vector3 Vector3::Project(const Vector3& v, const Vector3& onNormal) {
  const float sqr = onNormal.sqrMagnitude();
  if (sqr < std::numeric_limits<float>::min()) return Zero();
  return onNormal * (Dot(v, onNormal) / sqr);
}

inline Vector3 Vector3::ProjectOnPlane(const Vector3& v, const Vector3& planeNormal) {
  return v - Project(v, planeNormal);
}

inline float Vector3::Angle(const Vector3& from, const Vector3& to) {
  const float denom = std::sqrt(from.sqrMagnitude() * to.sqrMagnitude());
  if (denom < 1e-15f) return 0.0f;
  const float c = math::Clamp(Dot(from, to) / denom, -1.0f, 1.0f);
  return std::acos(c) * math::kRad2Deg;
}

inline float Vector3::SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis) {
  const float unsignedAngle = Angle(from, to);
  if (unsignedAngle == 0.0f) return 0.0f;
  // Exactly opposite vectors have no cross product; they count as a negative half turn.
  return Dot(axis, Cross(from, to)) > 0.0f ? unsignedAngle : -unsignedAngle;
}

inline std::string ToText(const Vector3& v) {
  const float c[3] = {v.x, v.y, v.z};
  return detail::TupleText(c, 3);
}

}  // namespace engine
