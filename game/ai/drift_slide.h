#pragma once
// How the drifting driver holds a slide through a corner, as pure functions of what the car
// measures, so their tables are tested without a scene. Angles in degrees, + to the right.
//
// The car's own slide help already turns the front wheels along the travel; the driver adds to
// that. Short of the held angle it steers into the corner (the front tyres pull the nose in) and
// opens the throttle (the spinning rear tyres lose side grip, so the tail steps out further); past
// it, it counter-steers and lifts. A slide whose travel runs wide of the aim point asks for a
// deeper angle, since more of the rear tyres' push then points into the corner.
#include <optional>

#include "engine/core/vector3.h"

namespace game {

struct DriftAIConfig;

namespace ai {

// Signed change of heading from direction `from` to direction `to`, heights dropped; 0 when either
// is (nearly) vertical or zero.
float HeadingChange(const engine::Vector3& from, const engine::Vector3& to);

struct SlideInput {
  float speed = 0.0f;              // m/s
  float velocityAngle = 0.0f;      // the car's VelocityAngle: travel + right of the nose
  float velocityAngleRate = 0.0f;  // deg/s
  float corner = 0.0f;             // the route's turn around the car (+ right); see DriftAIConfig
  float pathError = 0.0f;          // the aim point's angle from the direction of travel
};

struct SlideControls {
  float horizontal = 0.0f;  // -1..1
  float pedal = 0.0f;       // throttle 0..1; a slide is never braked
  bool handBrake = false;
};

// Below this speed a car does not slide, it spins on the spot (m/s).
inline constexpr float kMinSlideSpeed = 4.0f;

// The controls that hold the slide, or none outside a corner or below kMinSlideSpeed (the driver
// drives as usual there). A car not yet sliding with its nose inside the corner is thrown in with
// the hand brake.
std::optional<SlideControls> HoldSlide(const DriftAIConfig& config, const SlideInput& in);

}  // namespace ai
}  // namespace game
