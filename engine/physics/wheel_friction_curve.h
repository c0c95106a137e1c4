#pragma once
// Tyre friction as a function of slip. The curve gives a force coefficient: value x stiffness x tyre
// load (N) = tyre force (N). From slip 0 it rises to extremumValue at extremumSlip (a cubic Hermite
// with slope 2 * extremumValue / extremumSlip at 0 and zero slope at the extremum, which works out to
// the parabola v * t * (2 - t)), then eases (zero slope at both ends) to asymptoteValue at
// asymptoteSlip and stays flat beyond. It is odd in slip: negative slip gives the negated value.
//
// Tuning: a plain value, set once. The surface scales it through the wheel's grip, never by rewriting it.
namespace engine {

struct WheelFrictionCurve {
  float extremumSlip = 0.4f;    // slip at the peak (slip units of the curve's direction, see wheel_model.h)
  float extremumValue = 1.0f;   // force coefficient at the peak
  float asymptoteSlip = 0.8f;   // slip from which the curve is flat
  float asymptoteValue = 0.5f;  // force coefficient when sliding hard
  float stiffness = 1.0f;       // multiplies the whole curve (surface grip)

  // Defaults for the rolling direction and for the sideways direction.
  static constexpr WheelFrictionCurve Forward() { return {0.4f, 1.0f, 0.8f, 0.5f, 1.0f}; }
  static constexpr WheelFrictionCurve Sideways() { return {0.2f, 1.0f, 0.5f, 0.75f, 1.0f}; }

  // Force coefficient at `slip`, stiffness included. Works on any values (see IsValid), never NaN
  // for finite input.
  float Evaluate(float slip) const;
  // Same and its slope d(value)/d(slip), stiffness included.
  float Evaluate(float slip, float& slope) const;
  // Slips positive and ordered, values and stiffness non-negative, all finite. Invalid curves are
  // still evaluated: a non-positive extremumSlip counts as a tiny one, an asymptoteSlip before the
  // extremum as a step to the asymptote right after it, negative values and stiffness as 0.
  bool IsValid() const;
};

// The curve with its slip axis measured in units of extremumSlip (q = slip / extremumSlip, so the
// peak is at q = 1), prepared once per step so the wheel's sub-step loop evaluates it with a few
// multiplications and no division.
class NormalizedFrictionCurve {
 public:
  NormalizedFrictionCurve() = default;
  // `grip` scales the whole curve on top of its stiffness (the surface under the wheel), >= 0.
  explicit NormalizedFrictionCurve(const WheelFrictionCurve& curve, float grip = 1.0f);

  // extremumSlip after the fallbacks of WheelFrictionCurve::IsValid; always > 0.
  float extremumSlip() const { return extremumSlip_; }
  float peak() const { return peak_; }  // extremumValue x stiffness
  // Value at normalised slip q >= 0.
  float Value(float q) const {
    if (q < 1.0f) return peak_ * q * (2.0f - q);
    if (q < asymptoteQ_) {
      const float t = (q - 1.0f) * invFallSpan_;
      return peak_ + fall_ * t * t * (3.0f - 2.0f * t);
    }
    return asymptote_;
  }
  // Value at normalised slip q >= 0 and its slope d(value)/dq.
  float Evaluate(float q, float& slope) const {
    if (q < 1.0f) {
      slope = 2.0f * peak_ * (1.0f - q);
      return peak_ * q * (2.0f - q);
    }
    if (q < asymptoteQ_) {
      const float t = (q - 1.0f) * invFallSpan_;
      slope = fall_ * 6.0f * t * (1.0f - t) * invFallSpan_;
      return peak_ + fall_ * t * t * (3.0f - 2.0f * t);
    }
    slope = 0.0f;
    return asymptote_;
  }

 private:
  float extremumSlip_ = 1.0f;
  float peak_ = 0.0f;
  float asymptote_ = 0.0f;
  float fall_ = 0.0f;         // asymptote - peak
  float asymptoteQ_ = 1.0f;   // asymptoteSlip / extremumSlip
  float invFallSpan_ = 0.0f;  // 1 / (asymptoteQ - 1)
};

}  // namespace engine
