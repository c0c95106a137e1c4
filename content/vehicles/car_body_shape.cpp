#include "content/vehicles/car_body_shape.h"

#include <algorithm>
#include <cmath>

#include "engine/core/math.h"

namespace content {
namespace {

using engine::Vector3;

constexpr float kGlassLow = 0.22f;   // share of the cabin height where the glass starts
constexpr float kGlassHigh = 0.86f;  // and ends

float Get(const Vector3& v, int axis) {
  return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
}

void Put(Vector3& v, int axis, float value) {
  (axis == 0 ? v.x : axis == 1 ? v.y : v.z) = value;
}

// The surface of a rounded box (centre, half size, radius) on the face along `axis` with the sign
// `sign`, at the other two coordinates of `at` (the `axis` coordinate of `at` is ignored). Points
// beyond the rounding are pulled onto its rim.
Vector3 Rounded(const Vector3& centre, const Vector3& half, float radius, int axis, int sign, Vector3 at,
                Vector3* normal) {
  const Vector3 inner = half - Vector3(radius, radius, radius);
  Vector3 d;  // from the inner box to the surface
  float spent = 0.0f;
  for (int k = 0; k < 3; ++k) {
    if (k == axis) continue;
    const float local = Get(at, k) - Get(centre, k);
    const float over = std::max(0.0f, std::abs(local) - Get(inner, k));
    Put(d, k, local < 0.0f ? -over : over);
    spent += over * over;
  }
  const float limit = radius * radius * 0.998f;
  if (spent > limit) {
    const float shrink = std::sqrt(limit / spent);
    for (int k = 0; k < 3; ++k)
      if (k != axis) Put(d, k, Get(d, k) * shrink);
    spent = limit;
  }
  Put(d, axis, static_cast<float>(sign) * std::sqrt(std::max(0.0f, radius * radius - spent)));
  Vector3 p;
  for (int k = 0; k < 3; ++k) {
    const float core = k == axis ? static_cast<float>(sign) * Get(inner, k)
                                 : std::clamp(Get(at, k) - Get(centre, k), -Get(inner, k), Get(inner, k));
    Put(p, k, Get(centre, k) + core + Get(d, k));
  }
  if (normal) {
    *normal = radius > 0.0f ? d / radius : Vector3();
    if (radius <= 0.0f) Put(*normal, axis, static_cast<float>(sign));
  }
  return p;
}

}  // namespace

Vector3 BodyShape::ShellSide(int side, float y, float z, Vector3* normal) const {
  return Rounded(shellCentre, shellSize * 0.5f, shellRadius, 0, side < 0 ? -1 : 1, {0, y, z}, normal);
}

Vector3 BodyShape::ShellTop(float x, float z, Vector3* normal) const {
  return Rounded(shellCentre, shellSize * 0.5f, shellRadius, 1, 1, {x, 0, z}, normal);
}

Vector3 BodyShape::ShellEnd(int end, float x, float y, Vector3* normal) const {
  return Rounded(shellCentre, shellSize * 0.5f, shellRadius, 2, end < 0 ? -1 : 1, {x, y, 0}, normal);
}

BodyShape MeasureBody(const game::BodyTuning& b) {
  BodyShape s;
  s.shellCentre = {0, b.Clearance + b.Height * 0.5f, 0};
  s.shellSize = {b.Width, b.Height, b.Length};
  // As the rounded-box mesh clamps it.
  s.shellRadius = std::clamp(b.CornerRadius, 0.0f, std::min({b.Width, b.Height, b.Length}) * 0.5f * 0.95f);

  s.cabinSize = {b.Width * 0.88f, b.CabinHeight, b.CabinLength};
  s.cabinBase = b.Clearance + b.Height - 0.04f;
  s.cabinCentre = {0, s.cabinBase + b.CabinHeight * 0.5f, b.CabinOffset};
  s.cabinRadius = std::min(0.12f, b.CabinHeight * 0.3f);

  const float mid = (kGlassLow + kGlassHigh) * 0.5f;
  s.glassMidY = s.cabinBase + b.CabinHeight * mid;
  s.glassHeight = b.CabinHeight * (kGlassHigh - kGlassLow);
  s.cabinHalfLengthAtGlass = b.CabinLength * 0.5f * (1.0f - s.taperZ * mid);
  s.cabinHalfWidthAtGlass = s.cabinSize.x * 0.5f * (1.0f - s.taperX * mid);
  s.endPitch = std::atan(b.CabinLength * 0.5f * s.taperZ / b.CabinHeight) * engine::math::kRad2Deg;
  s.sideLean = std::atan(s.cabinSize.x * 0.5f * s.taperX / b.CabinHeight) * engine::math::kRad2Deg;
  s.sideGlassLength = b.CabinLength * (1.0f - s.taperZ * kGlassHigh) * 0.9f;  // fits the top of the band
  return s;
}

}  // namespace content
