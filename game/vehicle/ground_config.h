#pragma once
// Surfaces: what the ground under a wheel is, and what that means for grip, sound and effects.
#include <string>

#include "engine/scene/template.h"

namespace game {

enum class GroundType { Default = 0, Asphalt = 1, Ground = 2, Sand = 3, Gravel = 4, Dirt = 5, Desert = 6 };

std::string ToText(GroundType type);

// One surface record of a scene's ground registry. A fresh record is all zero, false and empty.
struct GroundConfig {
  std::string Caption;  // label for editing
  game::GroundType GroundType = game::GroundType::Default;
  engine::Template IdleParticles;     // wheel effect while the tyre grips
  engine::Template SlipParticles;     // wheel effect while the tyre slips
  bool TemperatureDependent = false;  // effect strength follows the tyre temperature
  bool SpeedDependent = false;        // effect strength follows the vehicle's speed
  float WheelStiffness = 0.0f;        // tyre grip multiplier on this surface (1 = as tuned)
  float RollingResistance = 0.0f;     // resisting force per newton of tyre load (about 0.015 on asphalt)
};

}  // namespace game
