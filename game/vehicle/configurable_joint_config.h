#pragma once
// How a trailer's hitch joint is set up: which axes are locked, limited or free, the angular limits
// and the load at which the joint breaks.
#include "engine/core/vector3.h"
#include "engine/physics/configurable_joint.h"

namespace game {

struct ConfigurableJointConfig {
  using Motion = engine::ConfigurableJointMotion;

  engine::Vector3 Axis{0, 1, 0};  // the joint's primary axis, in the trailer's space
  Motion XMotion = Motion::Locked;
  Motion YMotion = Motion::Limited;
  Motion ZMotion = Motion::Locked;
  Motion AngularXMotion = Motion::Limited;  // about the primary axis
  Motion AngularYMotion = Motion::Limited;
  Motion AngularZMotion = Motion::Limited;
  float HighAngularXLimit = 100.0f;  // deg
  float LowAngularXLimit = -100.0f;  // deg
  float AngularYLimit = 20.0f;       // deg, both ways
  float AngularZLimit = 13.0f;       // deg, both ways
  float BrakeForce = 5000000.0f;     // N at which the joint breaks
  float BreakTorque = 5000000.0f;    // N m at which the joint breaks
};

}  // namespace game
