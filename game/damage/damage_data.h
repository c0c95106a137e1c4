#pragma once
// One queued impact of the vehicle damage controller, copied in and out of its queue.
#include "engine/core/vector3.h"

namespace game {

struct DamageData {
  engine::Vector3 DamagePoint;    // contact point (world, m)
  engine::Vector3 DamageForce;    // impact vector (world): relative velocity (m/s) or scaled impulse
  engine::Vector3 SurfaceNormal;  // contact normal, turned to point into the car with the impact
  float MassFactor = 1.0f;        // 1, or sqrt(mass ratio) when the other body is very light
  float DamageMultiplier = 1.0f;  // 1 / contacts taken from the collision
};

}  // namespace game
