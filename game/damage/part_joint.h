#pragma once
// One way a loose panel can hang: a hinge with its limits and spring, and for panels the airstream
// catches (hoods, boot lids), how speed stiffens the spring and finally tears the panel off.
#include "engine/core/vector3.h"

namespace game {

struct PartJoint {
  engine::Vector3 hingeAnchor;  // hinge point, part-local (m)
  engine::Vector3 hingeAxis;    // hinge axis, part-local
  bool useLimits = false;
  float minLimit = 0.0f;    // degrees
  float maxLimit = 0.0f;    // degrees
  float bounciness = 0.0f;  // 0..1 at the limits
  bool useSpring = false;
  float springTargetPosition = 0.0f;  // degrees
  float springForce = 0.0f;           // N m/rad at rest
  float springDamper = 0.0f;          // N m s/rad
  bool UseDetachSpeed = false;        // the part reacts to the vehicle's speed
  float springTargetPositionMaxSpeed = 0.0f;  // degrees, while moving in carDirection (or standing)
  float springForceMaxSpeed = 0.0f;           // N m/rad reached at maxDetachSpeed
  float maxDetachSpeed = 0.0f;                // m/s (the vehicle's CurrentSpeed) where tearing starts
  int carDirection = 1;                       // travel direction the airstream acts in (sign)
  float DetachTime = 0.0f;                    // s above maxDetachSpeed before the part tears off
};

}  // namespace game
