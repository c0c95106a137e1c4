#pragma once
// Axis-aligned bounding box stored as centre and half-size (extents).
#include <string>

#include "engine/core/vector3.h"

namespace engine {

struct Bounds {
  Vector3 center;
  Vector3 extents;  // half the size on each axis; non-negative for a valid box

  constexpr Bounds() = default;
  // size is the full edge length on each axis.
  constexpr Bounds(const Vector3& center_, const Vector3& size) : center(center_), extents(size * 0.5f) {}

  static constexpr Bounds FromMinMax(const Vector3& min, const Vector3& max) {
    Bounds b;
    b.SetMinMax(min, max);
    return b;
  }

  constexpr Vector3 size() const { return extents * 2.0f; }
  constexpr void SetSize(const Vector3& size) { extents = size * 0.5f; }
  constexpr Vector3 min() const { return center - extents; }
  constexpr Vector3 max() const { return center + extents; }
  constexpr void SetMinMax(const Vector3& min, const Vector3& max) {
    extents = (max - min) * 0.5f;
    center = min + extents;
  }

  // Grows the box just enough to hold the point (or the other box).
  constexpr void Encapsulate(const Vector3& point) {
    SetMinMax(Vector3::Min(min(), point), Vector3::Max(max(), point));
  }
  constexpr void Encapsulate(const Bounds& other) {
    SetMinMax(Vector3::Min(min(), other.min()), Vector3::Max(max(), other.max()));
  }
  // Adds `amount` to the size on every axis (half of it on each side).
  constexpr void Expand(float amount) { extents += Vector3(amount, amount, amount) * 0.5f; }
  constexpr void Expand(const Vector3& amount) { extents += amount * 0.5f; }

  // Faces count as inside.
  constexpr bool Contains(const Vector3& p) const {
    const Vector3 lo = min(), hi = max();
    return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
  }
  // Touching boxes intersect.
  constexpr bool Intersects(const Bounds& o) const {
    const Vector3 lo = min(), hi = max(), olo = o.min(), ohi = o.max();
    return lo.x <= ohi.x && hi.x >= olo.x && lo.y <= ohi.y && hi.y >= olo.y && lo.z <= ohi.z && hi.z >= olo.z;
  }
  // The point itself when inside, else the nearest point on the surface.
  constexpr Vector3 ClosestPoint(const Vector3& p) const {
    const Vector3 lo = min(), hi = max();
    return {math::Clamp(p.x, lo.x, hi.x), math::Clamp(p.y, lo.y, hi.y), math::Clamp(p.z, lo.z, hi.z)};
  }
  // Squared distance from the point to the box; 0 inside.
  constexpr float SqrDistance(const Vector3& p) const { return (ClosestPoint(p) - p).sqrMagnitude(); }
};

constexpr bool operator==(const Bounds& a, const Bounds& b) {
  return a.center == b.center && a.extents == b.extents;
}

inline std::string ToText(const Bounds& b) {
  std::string out = "Center: ";
  out += ToText(b.center);
  out += ", Extents: ";
  out += ToText(b.extents);
  return out;
}

}  // namespace engine
