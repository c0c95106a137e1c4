#pragma once
// Rotation as a unit quaternion (x, y, z, w).
// The world is left-handed (x right, y up, z forward). A positive angle about an axis turns
// clockwise as seen from the axis tip looking back at the origin (the left-hand grip rule):
//   AngleAxis(90, Up) * Forward == Right, AngleAxis(90, Right) * Forward == Down,
//   AngleAxis(90, Forward) * Up == Left.
// `a * b` rotates by b first, then by a, so a world rotation is parentRotation * localRotation.
#include <string>

#include "engine/core/vector3.h"

namespace engine {

struct Quaternion {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 1.0f;

  constexpr Quaternion() = default;
  constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

  static constexpr Quaternion Identity() { return {0.0f, 0.0f, 0.0f, 1.0f}; }

  static constexpr float Dot(const Quaternion& a, const Quaternion& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  }

  // Rotation of `degrees` about `axis` (need not be unit length; zero axis gives identity).
  static Quaternion AngleAxis(float degrees, const Vector3& axis);
  // Degrees about x, y, z applied z first, then x, then y: Euler(x, y, z) == qy * qx * qz.
  static Quaternion Euler(float x, float y, float z);
  static Quaternion Euler(const Vector3& degrees) { return Euler(degrees.x, degrees.y, degrees.z); }
  // Rotation whose forward (+z) points along `forward` and whose up is as close to `up` as possible.
  // Zero forward gives identity; up parallel to forward falls back to the shortest turn from +z.
  static Quaternion LookRotation(const Vector3& forward, const Vector3& up = Vector3::Up());
  // Shortest rotation taking direction `from` to direction `to`.
  static Quaternion FromToRotation(const Vector3& from, const Vector3& to);
  static Quaternion Inverse(const Quaternion& q);
  static Quaternion Normalize(const Quaternion& q);
  // Angle in degrees, [0, 180], between two rotations.
  static float Angle(const Quaternion& a, const Quaternion& b);
  // Normalised linear blend, the short way round. Lerp clamps t to [0, 1].
  static Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t);
  static Quaternion LerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
  // Constant-speed blend, the short way round. Slerp clamps t to [0, 1].
  static Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t);
  static Quaternion SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
  // Turns `from` towards `to` by at most maxDegrees; lands on `to` once closer than that.
  static Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees);

  // Euler angles in degrees, each in [0, 360), such that Euler(q.eulerAngles()) is the same rotation.
  // At x = +-90 (gimbal lock) the whole yaw/roll goes into y and z is 0.
  Vector3 eulerAngles() const;
  Quaternion normalized() const { return Normalize(*this); }
  void Normalize() { *this = Normalize(*this); }
  // Angle in degrees [0, 360] and unit axis; identity gives angle 0 about +x.
  void ToAngleAxis(float& degrees, Vector3& axis) const;
};

constexpr Quaternion operator*(const Quaternion& a, const Quaternion& b) {
  return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
          a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// Rotates v by the (unit) quaternion q.
constexpr Vector3 operator*(const Quaternion& q, const Vector3& v) {
  const Vector3 u(q.x, q.y, q.z);
  const Vector3 t = 2.0f * Vector3::Cross(u, v);
  return v + q.w * t + Vector3::Cross(u, t);
}

// Same rotation within about 0.16 degrees. q and -q encode the same rotation but do not compare equal
// here; use SameRotation when either sign may appear.
constexpr bool operator==(const Quaternion& a, const Quaternion& b) {
  return Quaternion::Dot(a, b) > 0.999999f;
}
constexpr bool SameRotation(const Quaternion& a, const Quaternion& b) {
  return math::Abs(Quaternion::Dot(a, b)) > 0.999999f;
}
constexpr bool ExactlyEqual(const Quaternion& a, const Quaternion& b) {
  return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

std::string ToText(const Quaternion& q);

}  // namespace engine
