#include "engine/physics/wheel_model.h"

#include <cmath>

#include "engine/core/math.h"

namespace engine {
namespace {

constexpr float kMinRadius = 0.01f;  // m
constexpr float kMinMass = 0.1f;     // kg
constexpr float kTwoPi = 2.0f * math::kPi;

float Finite(float v) {
  return std::isfinite(v) ? v : 0.0f;
}
float NonNegative(float v) {
  return std::isfinite(v) && v > 0.0f ? v : 0.0f;
}

float SpinInertia(const WheelModelSettings& s, float radius) {
  return 0.5f * math::Max(Finite(s.mass), kMinMass) * radius * radius;
}

// Brake torque over a step never takes the spin through zero.
float ApplyBrake(float omega, float brakeDelta) {
  if (math::Abs(omega) <= brakeDelta) return 0.0f;
  return omega > 0.0f ? omega - brakeDelta : omega + brakeDelta;
}

}  // namespace

WheelFrame ComputeWheelFrame(const Vector3& bodyForward, const Vector3& bodyUp, float steerDegrees,
                             const Vector3& groundNormal) {
  // Positive steer turns forward towards +x about up (left-handed): f cos + (up x f) sin.
  const float a = Finite(steerDegrees) * math::kDeg2Rad;
  const Vector3 steered = bodyForward * std::cos(a) + Vector3::Cross(bodyUp, bodyForward) * std::sin(a);
  Vector3 forward = steered - groundNormal * Vector3::Dot(groundNormal, steered);
  if (forward.sqrMagnitude() < 1e-8f) {
    // Wheel pointing straight into the ground: roll at right angles to its axle instead.
    forward = Vector3::Cross(Vector3::Cross(bodyUp, steered), groundNormal);
  }
  forward.Normalize();
  return {forward, Vector3::Cross(groundNormal, forward)};
}

float SuspensionForce(const SuspensionSpring& spring, float travel, float compression, float compressionRate) {
  const float rest = math::Clamp01(Finite(spring.targetPosition)) * NonNegative(travel);
  const float force =
      NonNegative(spring.spring) * (Finite(compression) - rest) + NonNegative(spring.damper) * Finite(compressionRate);
  return math::Max(force, 0.0f);
}

float WheelModel::rpm() const {
  return omega_ * (60.0f / kTwoPi);
}

void WheelModel::SetAngularVelocity(float radiansPerSecond) {
  omega_ = Finite(radiansPerSecond);
}

void WheelModel::Reset() {
  *this = WheelModel();
}

void WheelModel::Spin(float dt) {
  spinAngle_ += omega_ * dt * math::kRad2Deg;
  if (spinAngle_ >= 360.0f || spinAngle_ < 0.0f) spinAngle_ = math::Repeat(spinAngle_, 360.0f);
}

void WheelModel::StepAirborne(const WheelModelSettings& settings, const WheelDrive& drive, float dt) {
  lateralHold_ = longitudinalHold_ = false;
  lateralDrift_ = longitudinalDrift_ = 0.0f;
  if (!(dt > 0.0f)) return;
  const float radius = math::Max(Finite(settings.radius), kMinRadius);
  const float invInertia = 1.0f / SpinInertia(settings, radius);
  omega_ += Finite(drive.motorTorque) * dt * invInertia;
  omega_ = ApplyBrake(omega_, NonNegative(drive.brakeTorque) * dt * invInertia);
  Spin(dt);
}

WheelForces WheelModel::StepGrounded(const WheelModelSettings& settings, const WheelContact& contact,
                                     const WheelDrive& drive, float dt, int substeps) {
  WheelForces out;
  if (!(dt > 0.0f)) return out;
  const int n = math::Max(substeps, 1);
  const float radius = math::Max(Finite(settings.radius), kMinRadius);
  const float inertia = SpinInertia(settings, radius);
  const float load = SuspensionForce(settings.suspensionSpring, settings.suspensionDistance, contact.compression,
                                     contact.compressionRate);
  out.suspension = load;
  const float motor = Finite(drive.motorTorque);
  const float brake = NonNegative(drive.brakeTorque);
  const float vx = Finite(contact.forwardSpeed);
  const float vy = Finite(contact.sidewaysSpeed);
  const float patchMass = NonNegative(contact.patchMass);
  const NormalizedFrictionCurve fwd(settings.forwardFriction, contact.forwardGrip);
  const NormalizedFrictionCurve side(settings.sidewaysFriction, contact.sidewaysGrip);
  const float rolling = NonNegative(contact.rollingResistance) * load * radius;
  const float maxForward = fwd.peak() * load;
  const float maxSideways = side.peak() * load;

  // Which holds apply this step (hysteresis on the patch speed).
  const float speed = std::sqrt(vx * vx + vy * vy);
  const bool canHold = load > 0.0f && patchMass > 0.0f;
  lateralHold_ = canHold && maxSideways > 0.0f && speed < (lateralHold_ ? kHoldReleaseSpeed : kHoldEngageSpeed);
  longitudinalHold_ = canHold && maxForward > 0.0f && brake > 0.0f && omega_ == 0.0f &&
                      speed < (longitudinalHold_ ? kHoldReleaseSpeed : kHoldEngageSpeed);
  const float movedMass = NonNegative(contact.movedMass);
  const float anchorMass =
      movedMass > 0.0f && patchMass > kRingingRatio * movedMass ? kHeldRatio * movedMass : patchMass;
  const float holdSpring = kHoldStiffness * anchorMass / (dt * dt);
  const float holdDamper = kHoldDamping * anchorMass / dt;

  const float invDenominator = 1.0f / math::Max(math::Abs(vx), kMinSlipSpeed);
  out.sidewaysSlip = std::atan(vy * invDenominator);

  float fx = 0.0f;
  float fy = 0.0f;
  if (longitudinalHold_) {
    longitudinalDrift_ += vx * dt;
    fx = -holdSpring * longitudinalDrift_ - holdDamper * vx;
    // The wheel stays still only while the brake can take the torque the anchor needs.
    if (fx * radius < motor - brake || fx * radius > motor + brake) longitudinalHold_ = false;
  }
  if (!longitudinalHold_) longitudinalDrift_ = 0.0f;

  if (longitudinalHold_) {
    out.forwardSlip = -vx * invDenominator;
  } else {
    // Slip in units of each curve's extremum: qx = omega * a - b, qy fixed for the step.
    const float a = radius * invDenominator / fwd.extremumSlip();
    const float b = vx * invDenominator / fwd.extremumSlip();
    const float qy = out.sidewaysSlip / side.extremumSlip();
    const float qy2 = qy * qy;
    const float h = dt / static_cast<float>(n);
    // Lateral force at spin w: the side curve at the combined slip.
    auto lateral = [&](float w) {
      const float x = w * a - b;
      const float q = std::sqrt(x * x + qy2);
      return q > 1e-6f ? -load * side.Value(q) * qy / q : 0.0f;
    };
    float sumFx = 0.0f;
    float sumFy = 0.0f;
    float omega = omega_;
    float qx = 0.0f;
    float lastDelta = 0.0f;
    float lastRatio = -1.0f;
    for (int i = 0; i < n; ++i) {
      qx = omega * a - b;
      const float q = std::sqrt(qx * qx + qy2);
      float stepFx = 0.0f;
      float stepFy = 0.0f;
      // Slope of the chord from zero slip (the curve is concave, so this is never below the local
      // slope where the curve rises): the semi-implicit spin step built on it relaxes towards rolling
      // without ever stepping past it, whatever the sub-step length.
      float chord = load * 2.0f * fwd.peak();
      if (q > 1e-6f) {
        const float invQ = 1.0f / q;
        const float gF = fwd.Value(q);
        const float gS = side.Value(q);
        chord = load * gF * invQ;
        stepFx = chord * qx;
        stepFy = -load * gS * qy * invQ;
      }
      const float dFxdOmega = chord * a;
      const float gain = h / (inertia + h * dFxdOmega * radius);
      const float next = ApplyBrake(omega + gain * (motor - stepFx * radius), gain * (brake + rolling));
      // The force the wheel actually felt over the sub-step, so body and wheel see the same impulse.
      stepFx += dFxdOmega * (next - omega);
      sumFx += stepFx;
      sumFy += stepFy;
      const float delta = next - omega;
      const bool settled = math::Abs(delta) <= 1e-5f + 1e-6f * math::Abs(omega);
      omega = next;
      const int rest = n - i - 1;
      if (settled) {
        sumFx += stepFx * static_cast<float>(rest);
        sumFy += stepFy * static_cast<float>(rest);
        break;
      }
      if (rest == 0) break;
      // Relaxing geometrically (each change a steady fraction of the last): the remaining sub-steps
      // are summed in closed form. The spin's end value gives the felt force exactly, because each
      // sub-step's felt force is what turns the spin: I dw = h (motor - brake - F r).
      if (lastDelta != 0.0f) {
        const float ratio = delta / lastDelta;
        const float restF = static_cast<float>(rest);
        // The ratio drifts as the slip moves along the curve; the end value moves by about
        // delta * drift * rest / (1 - ratio)^2 if it keeps drifting so, which must stay within tolerance.
        const float drift = math::Abs(ratio - lastRatio);
        const float slack = (1.0f - ratio) * (1.0f - ratio);
        if (ratio >= 0.0f && ratio < kRelaxRatioMax &&
            math::Abs(delta) * drift * restF <= kRelaxTolerance * (math::Abs(omega) + 1.0f) * slack) {
          const float ratioRest = std::pow(ratio, restF);
          const float toEnd = delta * ratio * (1.0f - ratioRest) / (1.0f - ratio);
          const float end = omega + toEnd;
          // Brake and rolling resistance act against the spin's sign, which must hold to the end.
          if (omega * end > 0.0f) {
            const float resist = (end > 0.0f ? 1.0f : -1.0f) * (brake + rolling);
            sumFx += (restF * (motor - resist) - inertia * toEnd / h) / radius;
            const float mean =
                omega + delta * ratio / (1.0f - ratio) * (1.0f - ratio * (1.0f - ratioRest) / ((1.0f - ratio) * restF));
            sumFy += lateral(mean) * restF;
            qx = (end - delta * ratioRest) * a - b;  // the last sub-step starts one change short of the end
            omega = end;
            break;
          }
        }
        lastRatio = ratio;
      }
      lastDelta = delta;
    }
    omega_ = omega;
    const float invN = 1.0f / static_cast<float>(n);
    fx = sumFx * invN;
    fy = sumFy * invN;
    out.forwardSlip = qx * fwd.extremumSlip();
  }

  if (lateralHold_) {
    lateralDrift_ += vy * dt;
    fy = -holdSpring * lateralDrift_ - holdDamper * vy;
  } else {
    lateralDrift_ = 0.0f;
    const float cap = kLateralCancel * patchMass * math::Abs(vy) / dt;
    if (patchMass > 0.0f) fy = math::Clamp(fy, -cap, cap);
  }

  // Anchors are friction too: beyond the friction ellipse they slide.
  if (longitudinalHold_) {
    const float ex = fx / maxForward;
    const float ey = fy / maxSideways;
    const float e = ex * ex + ey * ey;
    if (e > 1.0f) {
      const float scale = 1.0f / std::sqrt(e);
      fx *= scale;
      fy *= scale;
      longitudinalDrift_ *= scale;
      lateralDrift_ *= scale;
    }
  } else if (lateralHold_) {
    const float ex = maxForward > 0.0f ? math::Min(math::Abs(fx) / maxForward, 1.0f) : 0.0f;
    const float available = maxSideways * std::sqrt(1.0f - ex * ex);
    if (math::Abs(fy) > available) {
      const float scale = available / math::Abs(fy);
      fy *= scale;
      lateralDrift_ *= scale;
    }
  }

  out.forward = fx;
  out.sideways = fy;
  Spin(dt);
  return out;
}

}  // namespace engine
