#pragma once
// HingeJoint: this body turns about one axis (Joint::axis, through the anchor) relative to the
// connected body or the world; all other motion is held. Doors of damaged cars hang on these.
//
// Angles are this body's turn relative to the connected side about the axis, in degrees, positive
// the engine's way (Quaternion::AngleAxis(+a, axis)), 0 in the pose the joint was built in.
//
// Limits stop the angle in [min, max]; a fast swing can pass the stop by about angular speed x
// Bullet sub-step before it is pushed back. Bullet corrects joint errors through velocity, so after a
// hard slam the door creeps back off the stop (about 10 deg/s after a 5 rad/s slam on a 1 m door);
// a spring damper absorbs that. The spring pulls the angle toward targetPosition with
// torque -spring * (angle - target) - damper * angular velocity, applied to both bodies before each
// step and integrated implicitly over the step, so stiff springs on light doors stay stable.
#include "engine/physics/joint.h"

namespace engine {

struct JointLimits {
  float min = 0.0f;         // degrees, -180..180
  float max = 0.0f;         // degrees, -180..180, at least min
  float bounciness = 0.0f;  // 0..1: share of the speed kept when bouncing off a stop
};

struct JointSpring {
  float spring = 0.0f;          // N m/rad
  float damper = 0.0f;          // N m s/rad
  float targetPosition = 0.0f;  // degrees
};

class HingeJoint : public Joint {
 public:
  bool useLimits = false;
  JointLimits limits;
  bool useSpring = false;
  JointSpring spring;

  // Degrees, in (-180, 180]; 0 while not built.
  float angle() const;
  // Degrees per second about the axis, same sign as angle(); 0 while not built.
  float velocity() const;

 private:
  btTypedConstraint* CreateConstraint(btRigidBody& a, btRigidBody& b, const btTransform& frameA,
                                      const btTransform& frameB) override;
  void UpdateConstraint(btTypedConstraint& c, float dt) override;

  bool warnedLimits_ = false;
};

}  // namespace engine
