#include "engine/physics/wheel_friction_curve.h"

#include <cmath>

#include "engine/core/math.h"

namespace engine {
namespace {

// Below this an extremum slip is treated as this: keeps 1 / extremumSlip finite.
constexpr float kMinExtremumSlip = 1e-4f;

float NonNegative(float v) {
  return std::isfinite(v) && v > 0.0f ? v : 0.0f;
}

}  // namespace

NormalizedFrictionCurve::NormalizedFrictionCurve(const WheelFrictionCurve& c, float grip) {
  extremumSlip_ = std::isfinite(c.extremumSlip) ? math::Max(c.extremumSlip, kMinExtremumSlip) : 1.0f;
  const float stiffness = NonNegative(c.stiffness) * NonNegative(grip);
  peak_ = NonNegative(c.extremumValue) * stiffness;
  asymptote_ = NonNegative(c.asymptoteValue) * stiffness;
  fall_ = asymptote_ - peak_;
  const float q = std::isfinite(c.asymptoteSlip) ? c.asymptoteSlip / extremumSlip_ : 1.0f;
  // A fall span too short to divide by is a step down to the asymptote just past the extremum.
  if (q > 1.0f + 1e-4f) {
    asymptoteQ_ = q;
    invFallSpan_ = 1.0f / (q - 1.0f);
  } else {
    asymptoteQ_ = 1.0f;
    invFallSpan_ = 0.0f;
  }
}

float WheelFrictionCurve::Evaluate(float slip) const {
  float slope = 0.0f;
  return Evaluate(slip, slope);
}

float WheelFrictionCurve::Evaluate(float slip, float& slope) const {
  if (!std::isfinite(slip)) {
    slope = 0.0f;
    return 0.0f;
  }
  const NormalizedFrictionCurve curve(*this);
  const float inv = 1.0f / curve.extremumSlip();
  float qSlope = 0.0f;
  const float value = curve.Evaluate(math::Abs(slip) * inv, qSlope);
  slope = qSlope * inv;
  return slip < 0.0f ? -value : value;
}

bool WheelFrictionCurve::IsValid() const {
  const float all[] = {extremumSlip, extremumValue, asymptoteSlip, asymptoteValue, stiffness};
  for (float v : all)
    if (!std::isfinite(v) || v < 0.0f) return false;
  return extremumSlip > 0.0f && asymptoteSlip >= extremumSlip;
}

}  // namespace engine
