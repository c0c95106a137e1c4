/*
 * Stateless arithmetic that turns angles, speeds and probe results into driver inputs.
 * OvertakeTarget chooses a sideways offset, and StepToward limits how far the current offset moves
 * in one call.
 */
#include "game/ai/ai_rules.h"

#include <algorithm>
#include <cmath>

#include "engine/core/math.h"

namespace game::ai {

float FlatSignedAngle(const engine::Vector3& local) {
  const float len = std::sqrt(local.x * local.x + local.z * local.z);
  if (len < 1e-15f) return 0.0f;
  return std::atan2(local.x, local.z) * engine::math::kRad2Deg;
}

float SpeedFactor(float turnAngle, float lookAngle) {
  // Written as a negated comparison so that NaN is caught along with 0 and negative angles.
  if (!(lookAngle > 0.0f)) return 1.0f;
  return std::min(std::abs(1.0f - turnAngle / lookAngle), 1.0f);
}

float Throttle(float allowed, float v) {
  constexpr float kStill = 0.01f;  // m/s: below this the ratio allowed / v means nothing
  if (!std::isfinite(allowed) || !std::isfinite(v)) return 0.0f;
  if (v < kStill) return allowed > 0.0f ? 1.0f : 0.0f;
  // The relative speed error: allowed 30 at 20 m/s gives 0.5 throttle, allowed 10 gives -0.5,
  // which is braking.
  return std::clamp(allowed / v - 1.0f, -1.0f, 1.0f);
}

float Steer(float angle, float maxSteerAngle, float gain) {
  if (!(maxSteerAngle > 0.0f) || !std::isfinite(angle)) return 0.0f;
  return std::clamp(angle / maxSteerAngle * gain, -1.0f, 1.0f);
}

float OvertakeTarget(const ProbeView& view, float o, float leftWidth, float rightWidth, float offsetToTarget,
                     bool coin) {
  // The order sets the priority: corners, then centre, then sides. With both corners blocked the
  // car goes to the side whose obstacle is farther; equal distances go left.
  if (view.leftCorner && view.rightCorner) {
    if (offsetToTarget != 0.0f) return view.leftCornerDistance < view.rightCornerDistance ? rightWidth : -leftWidth;
    return coin ? rightWidth : -leftWidth;
  }
  if (view.leftCorner) return rightWidth;
  if (view.rightCorner) return -leftWidth;
  if (view.centre) return o > 0.0f ? rightWidth : -leftWidth;
  // Returns to the line only when the side it would move back across is free.
  if ((!view.leftSide && o > 0.0f) || (!view.rightSide && o < 0.0f)) return 0.0f;
  return o;
}

float StepToward(float o, float target, float maxStep) {
  const float diff = target - o;
  if (std::abs(diff) <= maxStep) return target;
  return o + (diff >= 0.0f ? maxStep : -maxStep);
}

}  // namespace game::ai
