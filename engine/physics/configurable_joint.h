#pragma once
// ConfigurableJoint: each of the six degrees of freedom of this body relative to the connected side
// (or the world) is locked, limited or free. The joint frame is x = `axis`, y = `secondaryAxis`
// (made perpendicular), z = x cross y, in this object's space (or world space with
// configuredInWorldSpace), taken with both bodies' rotations when the joint is built: that pose is
// offset 0 and angle 0 on every axis.
//
// Linear limits are per axis: each limited axis keeps the anchor within +-linearLimit.limit of the
// connected anchor along it (a box, not a sphere). With linearLimitSpring.spring > 0 the limit is
// soft: past it a spring-damper (Bullet's implicit 6-dof spring) pulls back to the limit, so with
// limit 0 the axis is a plain spring. Angular limits are on the Euler angles (x, then y, then z) of
// this body relative to the connected side, in degrees, soft the same way with the angular springs;
// keep angularYLimit below 90.
//
// Every limit, spring and motion setting is pushed to the constraint at every step without rebuilding
// it, so game code may retune them each step (a trailer hitch). bounciness is the share of the speed
// kept when bouncing off a hard limit; contactDistance is kept for content and not used (Bullet's
// limits act once crossed).
#include "engine/physics/joint.h"

namespace engine {

enum class ConfigurableJointMotion { Locked, Limited, Free };

struct SoftJointLimit {
  float limit = 0.0f;            // m for the linear limit, degrees for angular ones
  float bounciness = 0.0f;       // 0..1
  float contactDistance = 0.0f;  // m or degrees; not used
};

struct SoftJointLimitSpring {
  float spring = 0.0f;  // N/m (linear) or N m/rad (angular); 0: the limit is hard
  float damper = 0.0f;  // N s/m or N m s/rad
};

class ConfigurableJoint : public Joint {
 public:
  Vector3 secondaryAxis = Vector3::Up();  // local (or world with configuredInWorldSpace)
  ConfigurableJointMotion xMotion = ConfigurableJointMotion::Free;
  ConfigurableJointMotion yMotion = ConfigurableJointMotion::Free;
  ConfigurableJointMotion zMotion = ConfigurableJointMotion::Free;
  ConfigurableJointMotion angularXMotion = ConfigurableJointMotion::Free;
  ConfigurableJointMotion angularYMotion = ConfigurableJointMotion::Free;
  ConfigurableJointMotion angularZMotion = ConfigurableJointMotion::Free;
  SoftJointLimit linearLimit;
  SoftJointLimitSpring linearLimitSpring;
  SoftJointLimit lowAngularXLimit;   // degrees, -180..0
  SoftJointLimit highAngularXLimit;  // degrees, 0..180
  SoftJointLimit angularYLimit;      // degrees, 0..90, both ways
  SoftJointLimit angularZLimit;      // degrees, 0..180, both ways
  SoftJointLimitSpring angularXLimitSpring;
  SoftJointLimitSpring angularYZLimitSpring;
  bool configuredInWorldSpace = false;

  // This body's anchor relative to the connected anchor along the joint axes (m); zero while not built.
  Vector3 linearOffset() const;
  // This body's rotation relative to the connected side as joint-axis Euler angles (degrees,
  // -180..180); zero while not built.
  Vector3 angles() const;

 private:
  btTypedConstraint* CreateConstraint(btRigidBody& a, btRigidBody& b, const btTransform& frameA,
                                      const btTransform& frameB) override;
  void UpdateConstraint(btTypedConstraint& c, float dt) override;
  Vector3 secondaryAxisSetting() const override { return secondaryAxis; }
  bool axesInWorldSpace() const override { return configuredInWorldSpace; }
};

}  // namespace engine
