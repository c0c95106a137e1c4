/*
 * Computes one physics step of steering and yaw help from plain numbers. Step picks slide help,
 * standing-spin help or neither, builds a target angle from counter-steer and driver input, and
 * moves the stored angle toward it at a limited rate. SteerState carries over between calls, so
 * each car needs its own. A changed angular velocity is only returned, for the caller to apply.
 */
#include "game/vehicle/steering_model.h"

#include "engine/core/math.h"

namespace game {

using engine::math::Abs;
using engine::math::Clamp;
using engine::math::Clamp01;

bool SteeringModel::SlideHelpActive(const SteerConfig& config, float velocityAngle, float currentSpeed,
                                    int currentGear) {
  const float a = Abs(velocityAngle);
  return a > 0.001f && a < config.MaxVelocityAngleForHelp && currentSpeed > config.MinSpeedForHelp && currentGear > 0;
}

float SteeringModel::CounterSteer(const SteerConfig& config, float velocityAngle) {
  return Clamp(velocityAngle * config.HelpDriftIntensity, -config.MaxSteerAngle, config.MaxSteerAngle);
}

float SteeringModel::BurnoutYawRate(const SteerConfig& config, float yawRate, float horizontal, float dt) {
  return yawRate + dt * (config.HandBrakeAngularHelpCurve.Evaluate(Abs(yawRate)) * horizontal * 5.0f);
}

engine::Vector3 SteeringModel::HelpAngularVelocity(const SteerConfig& config, const SteerStepInput& in, float dt) {
  const engine::Vector3 w = in.angularVelocity;
  const float va = in.velocityAngle;
  float y = w.y;
  const float fullHelpSpeed = config.MaxSpeedForMaxAngularHelp;
  // A full-help speed of zero or less means full strength at once, which also avoids the division.
  const float speedShare = fullHelpSpeed > 0.0f ? Clamp01(in.currentSpeed / fullHelpSpeed) : 1.0f;
  const float k = in.horizontal * speedShare * dt;
  float add = 0.0f;

  // Steering toward the slide (or not at all): resist the drift.
  if (in.horizontal * va >= 0.0f && Abs(va) < 150.0f) {
    // Positive when the rotation widens the slide (yaw rate and slide angle of opposite sign), so
    // the curve can answer widening and narrowing differently.
    const float v = va < 0.0f ? w.y : -w.y;
    add = k * config.DriftResistanceCurve.Evaluate(v) * Clamp01(Abs(va) / 60.0f);
  }
  if (in.inHandBrake) add += k * config.HandBrakeAngularHelpCurve.Evaluate(-Abs(y));

  // A rotation that widens the slide is pulled toward zero as the slide nears the limit angle.
  if (config.DriftLimitAngle > 0.0f && va * w.y < 0.0f) {
    const float g =
        in.wheelCount > 0 ? static_cast<float>(in.groundedWheels) / static_cast<float>(in.wheelCount) : 0.0f;
    // 1 at half the limit angle, 0 at the limit. With a limit of 40, a 30 degree slide gives 0.5;
    // with all wheels grounded and dt 0.02 the blend is 0.2, so the yaw rate drops by 10%.
    const float d = engine::math::InverseLerp(config.DriftLimitAngle, config.DriftLimitAngle * 0.5f, Abs(va));
    y = y + (y * d - y) * Clamp01(dt * g * 10.0f);
  }
  return {w.x, add + y, w.z};
}

SteerStepOutcome SteeringModel::Step(const SteerConfig& config, const SteerStepInput& in, float dt, SteerState& s) {
  SteerStepOutcome out;
  const float maxAngle = config.MaxSteerAngle;
  const bool help = SlideHelpActive(config, in.velocityAngle, in.currentSpeed, in.currentGear);

  float a = 0.0f;
  if (help) {
    if (in.anySteeringWheelGrounded) {
      out.writeAngularVelocity = true;
      out.angularVelocity = HelpAngularVelocity(config, in, dt);
    }
    a = CounterSteer(config, in.velocityAngle);
  } else if (in.currentSpeed < config.MinSpeedForHelp && in.currentAcceleration > 0.0f && in.currentBrake > 0.0f) {
    out.writeAngularVelocity = true;
    out.angularVelocity = in.angularVelocity;
    out.angularVelocity.y = BurnoutYawRate(config, in.angularVelocity.y, in.horizontal, dt);
  }

  const float yawCompensation =
      in.vehicleDirection == 1 ? (in.velocityAngle - in.prevVelocityAngle) * (maxAngle / 90.0f) : 0.0f;
  const float f =
      config.EnableSteerLimit && in.vehicleDirection >= 1 ? config.SteerLimitCurve.Evaluate(in.currentSpeed) : 1.0f;
  // The driver can overrule the help: 16 degrees of counter-steer plus full opposite input of 25
  // gives -9.
  const float target = Clamp(a + f * in.horizontal * maxAngle, -maxAngle, maxAngle);

  const float va = in.velocityAngle;
  // Compares the angles stored by the last two steps, so it must run before they are shifted
  // below.
  const bool towardTravel = (s.PrevSteerAngle > s.CurrentSteerAngle && s.CurrentSteerAngle > va) ||
                            (s.PrevSteerAngle < s.CurrentSteerAngle && s.CurrentSteerAngle < va);
  const engine::Curve& rateCurve =
      !help || towardTravel ? config.SteerChangeSpeedToVelocity : config.SteerChangeSpeedFromVelocity;
  const float rate = rateCurve.Evaluate(Abs(va - s.CurrentSteerAngle));

  s.PrevSteerAngle = s.CurrentSteerAngle;
  s.CurrentSteerAngle = engine::math::MoveTowards(s.CurrentSteerAngle, target, f * rate * dt);
  // Added after the rate limit, so it acts in full: at a 25 degree maximum, a slide change of 3.6
  // degrees adds 1 degree. The sum can pass the maximum, hence the second clamp.
  s.CurrentSteerAngle = Clamp(yawCompensation + s.CurrentSteerAngle, -maxAngle, maxAngle);
  return out;
}

}  // namespace game
