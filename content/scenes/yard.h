#pragma once
// Scene "yard": a concrete haulage yard. The player starts on foot by the Pickup (F gets in, and F
// again gets out), which stands at the start with the Flatbed trailer parked just behind it, its
// coupling within reach of the tow ball (T hooks it up), and a Motorbike on its right; a cone slalom
// runs up the yard, and a lift at its far east side carries a car up to a loading deck and back.
#include "engine/core/vector3.h"

namespace engine {
class Scene;
}

namespace content {

struct YardLayout {
  static constexpr float kHalfWidth = 45.0f;  // the pad spans x in [-45, 45]
  static constexpr float kSouth = -90.0f, kNorth = 130.0f;
  static constexpr float kStartZ = -60.0f;      // the Pickup's ground point, heading +z, at x = 0
  static constexpr float kHitchGap = 0.3f;      // m between tow ball and coupling as parked
  static constexpr float kWalkerOffset = 2.2f;  // m left of the Pickup's centre line where the player stands
  static constexpr float kBikeOffset = 3.5f;    // m right of it where the Motorbike stands
  static constexpr float kConeFirstZ = -20.0f;  // slalom cones at x = 0, every kConeSpacing m
  static constexpr float kConeSpacing = 24.0f;
  static constexpr int kCones = 6;
  static constexpr float kLiftX = 32.0f, kLiftZ = 40.0f;  // the lift deck's centre
  static constexpr float kLiftRise = 2.5f;                // m from the yard to the loading deck
  static constexpr float kLiftSpeed = 0.6f;               // m/s
};

void BuildYard(engine::Scene& scene);

}  // namespace content
