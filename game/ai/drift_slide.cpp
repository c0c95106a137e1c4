#include "game/ai/drift_slide.h"

#include <algorithm>
#include <cmath>

#include "engine/core/math.h"
#include "game/ai/ai_config.h"

namespace game::ai {

float HeadingChange(const engine::Vector3& from, const engine::Vector3& to) {
  const float cross = from.z * to.x - from.x * to.z;
  const float dot = from.x * to.x + from.z * to.z;
  if (std::abs(cross) < 1e-12f && std::abs(dot) < 1e-12f) return 0.0f;
  return std::atan2(cross, dot) * engine::math::kRad2Deg;
}

std::optional<SlideControls> HoldSlide(const DriftAIConfig& config, const SlideInput& in) {
  if (!(config.CornerAngle > 0.0f) || std::abs(in.corner) < config.CornerAngle || in.speed < kMinSlideSpeed)
    return std::nullopt;
  const float side = in.corner > 0.0f ? 1.0f : -1.0f;
  // The slide and its growth measured into the corner: + with the nose inside the turn.
  const float slide = -side * in.velocityAngle;
  const float widening = -side * in.velocityAngleRate;
  SlideControls out;
  // Below a third of the held angle the car is not sliding yet (or slides the wrong way).
  if (slide < config.DriftAngle / 3.0f) {
    out.horizontal = side;
    out.pedal = config.SlideThrottle;
    out.handBrake = true;
    return out;
  }
  const float wanted = std::clamp(config.DriftAngle + config.PathGain * side * in.pathError, config.DriftAngle * 0.75f,
                                  config.DriftAngle * 1.4f);
  const float shortBy = wanted - slide;
  out.horizontal = side * std::clamp(config.SlideSteerGain * shortBy - config.SlideDamping * widening, -1.0f, 1.0f);
  out.pedal = std::clamp(config.SlideThrottle + config.SlideThrottleGain * shortBy, 0.0f, 1.0f);
  return out;
}

}  // namespace game::ai
