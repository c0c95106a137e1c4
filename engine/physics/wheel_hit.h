#pragma once
// What a grounded wheel touches this step (WheelCollider::GetGroundHit).
#include "engine/core/vector3.h"

namespace engine {

class Collider;

struct WheelHit {
  Vector3 point;             // world contact point of the suspension cast
  Vector3 normal;            // world ground normal at the point
  Vector3 forwardDir;        // rolling direction (steer included) in the ground plane, unit
  Vector3 sidewaysDir;       // Cross(normal, forwardDir): to the wheel's right in the ground plane, unit
  float force = 0.0f;        // suspension force along the normal (N), also the tyre load
  float forwardSlip = 0.0f;  // see wheel_model.h for the definitions and signs
  float sidewaysSlip = 0.0f;
  Collider* collider = nullptr;  // valid for this step only
};

}  // namespace engine
