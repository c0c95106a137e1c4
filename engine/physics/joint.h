#pragma once
// Joints: a component on an object with a RigidBody that ties that body to another one
// (connectedBody) or, with none, to a point of the world. HingeJoint and ConfigurableJoint derive
// from it.
//
// Frames. The joint sits at `anchor` (this object's local space) and `connectedAnchor` (the
// connected object's local space, or a world point when there is no connected body). With
// autoConfigureConnectedAnchor the connected anchor is computed so both meet where `anchor` is when
// the joint is built, and written back to the field. The joint's axes (`axis`, and the secondary
// axis of the subclass) are taken with this body's rotation at that moment, and the connected side
// gets the same world axes: the pose at build time is the joint's rest pose (angle 0, offset 0).
//
// Life. The joint is built at the first physics step after it is enabled and both bodies are in
// the world, and leaves the world when it is disabled or destroyed, or when either body leaves the
// world (disabled, destroyed). It is built again, from the poses of that moment, when both are back,
// or when connectedBody, the anchors, the axes or enableCollision change. After the connected body
// was destroyed the joint stays down until connectedBody is set to another body or it is re-enabled.
// Other settings (limits, springs, break thresholds) are pushed to the constraint every step.
//
// Breaking. The joint breaks in the step in which the force it applies to its body exceeds
// breakForce (N) or the torque it applies about its anchor exceeds breakTorque (N m), measured in
// every Bullet sub-step. Bullet's own break threshold (an impulse per sub-step, breakForce * h) also
// caps each constraint row while it holds, so a kick tears the joint off instead of being absorbed;
// being per row, it also caps each angular row at breakForce (numerically, N m). On a break every
// live component of the joint's object gets OnJointBreak(force that broke it, N) and the joint
// component is destroyed.
#include <memory>

#include "engine/core/math.h"
#include "engine/core/quaternion.h"
#include "engine/core/vector3.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

class btRigidBody;
class btTransform;
class btTypedConstraint;

namespace engine {

class RigidBody;
class PhysicsWorld;

namespace detail {
struct JointState;
}

class Joint : public Component {
 public:
  // The other body; none ties this body to the world.
  Ref<RigidBody> connectedBody;
  Vector3 anchor;           // m, this object's local space (scaled with it)
  Vector3 connectedAnchor;  // m, the connected object's local space, or world space without a connected body
  bool autoConfigureConnectedAnchor = true;
  Vector3 axis = Vector3::Right();  // primary axis, this object's local space
  // Whether the two connected bodies collide with each other.
  bool enableCollision = false;
  float breakForce = math::kInfinity;   // N
  float breakTorque = math::kInfinity;  // N m

  ~Joint() override;

  // The body this joint moves (the RigidBody on its object); null when missing.
  RigidBody* body() const;
  // True while the constraint is in the world.
  bool isBuilt() const;
  // Anchors in world space, where the bodies are now (they drift apart as the joint stretches).
  Vector3 worldAnchor() const;
  Vector3 connectedWorldAnchor() const;
  // What the joint applied to this body in the last step (the largest over its sub-steps): force
  // (N, world) and torque about the anchor (N m, world). Zero while not built.
  Vector3 currentForce() const;
  Vector3 currentTorque() const;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // Bullet glue only: called by the constraint at the start of each Bullet sub-step, while the
  // solver's feedback still describes the previous sub-step.
  void SampleSolverFeedback();

 protected:
  Joint();

  // The connected side as built (null for the world).
  RigidBody* builtConnectedBody() const;
  btTypedConstraint* constraint() const;

 private:
  // Makes the Bullet constraint between `a` (the connected side, or Bullet's fixed body for the
  // world) and `b` (this body). The frames are in their centre-of-mass frames; their x axis is the
  // primary axis, y the secondary one. The constraint must call SampleSolverFeedback() from its
  // buildJacobian().
  virtual btTypedConstraint* CreateConstraint(btRigidBody& a, btRigidBody& b, const btTransform& frameA,
                                              const btTransform& frameB) = 0;
  // Every step before Bullet steps, with the constraint built: push settings, apply forces.
  virtual void UpdateConstraint(btTypedConstraint& c, float dt) = 0;
  // The secondary axis and whether both axes are given in world space.
  virtual Vector3 secondaryAxisSetting() const { return Vector3(); }
  virtual bool axesInWorldSpace() const { return false; }

  void BeforeStep(PhysicsWorld& world, float dt);
  void AfterStep(PhysicsWorld& world, float dt);
  void OnBodyRemoved(RigidBody& removed);
  bool Build(PhysicsWorld& world, RigidBody& self, RigidBody* other);
  void Teardown();
  void Break(float force);
  void Hook();
  void Unhook();
  PhysicsWorld* LiveWorld() const;

  std::unique_ptr<detail::JointState> state_;
};

}  // namespace engine
