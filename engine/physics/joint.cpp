/*
 * Keeps a Bullet constraint between this object's body and a connected body, or the world, in step
 * with the joint's settings. Hook registers callbacks with the physics world: BeforeStep builds,
 * rebuilds or retunes the constraint, AfterStep publishes the measured forces and may break the
 * joint, and OnBodyRemoved drops the constraint when one of its bodies goes. During the step, the
 * constraint classes of the derived joints call SampleSolverFeedback. These paths share
 * JointState, and the constraint has to leave Bullet's world before it is freed.
 */
#include "engine/physics/joint.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/physics/bullet_glue.h"
#include "engine/physics/physics.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"

namespace engine {

using detail::FromBt;
using detail::ToBt;

namespace detail {

// Holds the joint's link to its world, the built constraint, a copy of the settings it was built
// from and the force samples of the step.
struct JointState {
  PhysicsWorld* world = nullptr;  // the world the hooks are in
  // Held by the hooks: expires when the world drops them, closing or not.
  std::weak_ptr<const int> hooksAlive;
  int beforeHook = 0, afterHook = 0, removedHook = 0;

  std::unique_ptr<btTypedConstraint> constraint;
  // Bullet writes here through a raw pointer, so it must stay in place while the constraint is in
  // the world.
  btJointFeedback feedback{};
  // Joint frames in body space: A is the connected side, B is this body.
  btTransform frameA = btTransform::getIdentity(), frameB = btTransform::getIdentity();
  // The bodies it was built between: identity only, never dereferenced (the hook compares them).
  const RigidBody* builtSelf = nullptr;
  const RigidBody* builtOther = nullptr;
  Ref<RigidBody> builtOtherRef;
  // The connected body last seen, to tell its destruction from "no connected body".
  const RigidBody* watchedOther = nullptr;
  // Stops a joint whose connected body was destroyed from being rebuilt against the world.
  bool connectedLost = false;

  // Settings the constraint was built from.
  Vector3 anchor, connectedAnchor, axis, secondary;
  bool collision = false, autoConfigure = true, worldAxes = false;

  // Solver feedback over the current step.
  int solves = 0;
  // Peaks gather during a step; the last values are what currentForce and currentTorque return
  // between steps.
  Vector3 peakForce, peakTorque;
  Vector3 lastForce, lastTorque;

  // Each message is logged once; only the missing-body one is armed again, when a body turns up.
  bool warnedNoBody = false, warnedSelf = false, warnedAxis = false;
};

}  // namespace detail

namespace {

// Undoes a scale per axis and passes a value through where the scale is nearly zero: (6, 1, 2) by
// (2, 0, 1) gives (3, 1, 2).
Vector3 SafeInverseScale(const Vector3& v, const Vector3& s) {
  auto div = [](float a, float b) { return std::abs(b) > 1e-6f ? a / b : a; };
  return {div(v.x, s.x), div(v.y, s.y), div(v.z, s.z)};
}

// Some unit vector perpendicular to `v` (unit).
Vector3 AnyPerpendicular(const Vector3& v) {
  // The helper must not be nearly parallel to v, or the cross product would vanish.
  const Vector3 helper = std::abs(v.y) < 0.9f ? Vector3::Up() : Vector3::Forward();
  return Vector3::Cross(helper, v).normalized();
}

}  // namespace

Joint::Joint() : state_(std::make_unique<detail::JointState>()) {}

Joint::~Joint() {
  // Components are destroyed after OnDisable / OnDestroy; this only guards a joint freed without them.
  if (state_->constraint && LiveWorld())
    detail::BulletWorld(*state_->world)->removeConstraint(state_->constraint.get());
}

RigidBody* Joint::body() const {
  return object().GetComponent<RigidBody>();
}

bool Joint::isBuilt() const {
  return state_->constraint != nullptr;
}

RigidBody* Joint::builtConnectedBody() const {
  return state_->builtOtherRef.get();
}

btTypedConstraint* Joint::constraint() const {
  return state_->constraint.get();
}

Vector3 Joint::worldAnchor() const {
  const detail::JointState& s = *state_;
  // Once built, the anchor is read from the constraint, so an edited field shows here only after
  // the next rebuild.
  if (s.constraint) return FromBt(s.constraint->getRigidBodyB().getWorldTransform() * s.frameB.getOrigin());
  return transform().TransformPoint(anchor);
}

Vector3 Joint::connectedWorldAnchor() const {
  const detail::JointState& s = *state_;
  if (s.constraint) return FromBt(s.constraint->getRigidBodyA().getWorldTransform() * s.frameA.getOrigin());
  if (autoConfigureConnectedAnchor) return worldAnchor();
  if (RigidBody* other = connectedBody.get()) return other->transform().TransformPoint(connectedAnchor);
  // With neither a body nor auto-configuration, the field already holds a world position.
  return connectedAnchor;
}

Vector3 Joint::currentForce() const {
  return state_->constraint ? state_->lastForce : Vector3();
}
Vector3 Joint::currentTorque() const {
  return state_->constraint ? state_->lastTorque : Vector3();
}

// ---- Life ----

PhysicsWorld* Joint::LiveWorld() const {
  // The world may have closed before this component's OnDisable (scene unload, shutdown).
  return state_->hooksAlive.expired() ? nullptr : state_->world;
}

void Joint::OnEnable() {
  state_->connectedLost = false;
  Hook();
}

void Joint::OnDisable() {
  Unhook();
}

void Joint::OnDestroy() {
  Unhook();
}

void Joint::Hook() {
  detail::JointState& s = *state_;
  PhysicsWorld* w = Physics::Of(*this);
  // Already being hooked to this live world is a no-op, so repeated calls don't register the
  // callbacks twice.
  if (!w || (w == s.world && LiveWorld())) return;
  Unhook();
  // After this function returns, only the callbacks hold the token, so its expiry shows that the
  // world has let go of them.
  auto alive = std::make_shared<const int>(0);
  s.world = w;
  s.hooksAlive = alive;
  s.beforeHook =
      w->AddStepHook(StepPhase::BeforeStep, [this, alive](PhysicsWorld& world, float dt) { BeforeStep(world, dt); });
  s.afterHook =
      w->AddStepHook(StepPhase::AfterStep, [this, alive](PhysicsWorld& world, float dt) { AfterStep(world, dt); });
  s.removedHook = w->AddBodyRemovedHook([this, alive](RigidBody& rb) { OnBodyRemoved(rb); });
}

void Joint::Unhook() {
  detail::JointState& s = *state_;
  if (PhysicsWorld* w = LiveWorld()) {
    // Teardown finds the world through LiveWorld, which answers null once the hooks and their
    // token are gone, so it must run before they are removed.
    Teardown();
    w->RemoveHook(s.beforeHook);
    w->RemoveHook(s.afterHook);
    w->RemoveHook(s.removedHook);
  } else {
    s.constraint.reset();  // its world (and the bodies' Bullet side) is gone already
  }
  s.world = nullptr;
  s.hooksAlive.reset();
  s.beforeHook = s.afterHook = s.removedHook = 0;
}

void Joint::Teardown() {
  detail::JointState& s = *state_;
  if (!s.constraint) return;
  // Bullet's world keeps a raw pointer to the constraint, so it is taken out before being freed.
  if (PhysicsWorld* w = LiveWorld()) detail::BulletWorld(*w)->removeConstraint(s.constraint.get());
  s.constraint.reset();
  s.builtSelf = s.builtOther = nullptr;
  s.builtOtherRef.Reset();
  s.lastForce = s.lastTorque = Vector3();
}

void Joint::OnBodyRemoved(RigidBody& removed) {
  detail::JointState& s = *state_;
  // A body that is removed but still alive, such as a disabled one, doesn't count as lost;
  // BeforeStep can build the joint again when it returns.
  if (&removed == s.watchedOther && !removed.IsAlive()) s.connectedLost = true;
  if (&removed == s.builtSelf || &removed == s.builtOther) Teardown();
}

// ---- Stepping ----

void Joint::BeforeStep(PhysicsWorld& world, float dt) {
  detail::JointState& s = *state_;
  if (!IsLive()) return;
  if (&world.scene() != &scene()) {  // its object moved to another scene: follow it
    // Comes before Hook because Hook returns early when the new scene has no world, which would
    // leave the constraint in the old one. The joint is built again in a later step of the new
    // world.
    Teardown();
    Hook();
    return;
  }
  RigidBody* self = body();
  if (!self) {
    if (!s.warnedNoBody) Log::Error("[{0}] a joint needs a RigidBody on its object", object().name());
    s.warnedNoBody = true;
    Teardown();
    return;
  }
  s.warnedNoBody = false;
  RigidBody* other = connectedBody.get();
  // Assigning another body revives a joint that had lost its first one.
  if (other) s.connectedLost = false;
  s.watchedOther = other;
  // Going on with a null body would pin this body to the world instead.
  if (s.connectedLost) return;  // its connected body was destroyed: nothing to hold on to
  if (other == self) {
    if (!s.warnedSelf) Log::Error("[{0}] a joint cannot connect a body to itself", object().name());
    s.warnedSelf = true;
    Teardown();
    return;
  }

  if (s.constraint) {
    // These settings are baked into the constraint's frames or its registration, so a change means
    // a rebuild. The rebuild takes the bodies' current poses as the new zero.
    const bool changed = s.builtOther != other || !ExactlyEqual(s.anchor, anchor) || !ExactlyEqual(s.axis, axis) ||
                         !ExactlyEqual(s.secondary, secondaryAxisSetting()) ||
                         !ExactlyEqual(s.connectedAnchor, connectedAnchor) || s.collision != enableCollision ||
                         s.autoConfigure != autoConfigureConnectedAnchor || s.worldAxes != axesInWorldSpace();
    if (changed) Teardown();
  }
  if (!s.constraint) {
    // A body may not have its Bullet side yet, or may be in another world; the joint just tries
    // again at the next step.
    if (!detail::BulletBody(*self) || (other && (!detail::BulletBody(*other) || other->world() != &world))) return;
    if (!Build(world, *self, other)) return;
  }

  btTypedConstraint& c = *s.constraint;
  // Bullet compares impulses per sub-step, so the force limit is multiplied by the sub-step time:
  // 1000 N with a 0.02 s step in 4 sub-steps gives 5 N s. A NaN limit means unbreakable by force.
  const float h = dt / static_cast<float>(std::max(1, world.subSteps));
  const float threshold = std::isnan(breakForce) ? math::kInfinity : std::max(breakForce, 0.0f) * h;
  c.setBreakingImpulseThreshold(threshold);
  UpdateConstraint(c, dt);
  s.solves = 0;
  s.peakForce = s.peakTorque = Vector3();
}

bool Joint::Build(PhysicsWorld& world, RigidBody& self, RigidBody* other) {
  detail::JointState& s = *state_;
  btRigidBody* rbB = detail::BulletBody(self);
  // Without a connected body, side A is Bullet's shared fixed body, which sits at the world
  // origin, so frame A is in world coordinates.
  btRigidBody* rbA = other ? detail::BulletBody(*other) : &btTypedConstraint::getFixedBody();
  if (!rbA || !rbB) return false;

  const btTransform selfPose = self.state()->ObjectPose();
  // The pose carries no scale, so the local anchor is scaled first.
  const btVector3 anchorWorld = selfPose * ToBt(Vector3::Scale(anchor, self.transform().lossyScale()));

  // Joint axes in world space: x primary, y secondary, z = x cross y.
  Vector3 primary = axis;
  Vector3 secondary = secondaryAxisSetting();
  if (!axesInWorldSpace()) {
    const Quaternion q = FromBt(selfPose.getRotation());
    primary = q * primary;
    secondary = q * secondary;
  }
  Vector3 x = primary.normalized();
  if (ExactlyEqual(x, Vector3())) {
    if (!s.warnedAxis) Log::Warning("[{0}] joint axis has no length; using x", object().name());
    s.warnedAxis = true;
    x = FromBt(selfPose.getBasis().getColumn(0));
  }
  // Removes the part of secondary that lies along x: with x = (1, 0, 0), (1, 1, 0) leaves (0, 1,
  // 0). A secondary parallel to x leaves nothing, and any perpendicular is used.
  Vector3 y = (secondary - x * Vector3::Dot(x, secondary)).normalized();
  if (ExactlyEqual(y, Vector3())) y = AnyPerpendicular(x);
  const Vector3 z = Vector3::Cross(x, y);
  // The constructor takes rows, so the axes end up as the columns.
  const btMatrix3x3 basis(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);

  btVector3 connectedWorld;
  if (other) {
    const btTransform otherPose = other->state()->ObjectPose();
    const Vector3 otherScale = other->transform().lossyScale();
    if (autoConfigureConnectedAnchor) {
      // Writes the public field in the connected body's unscaled local units, the inverse of how
      // the manual branch reads it.
      connectedAnchor = SafeInverseScale(FromBt(otherPose.inverse() * anchorWorld), otherScale);
      connectedWorld = anchorWorld;
    } else {
      connectedWorld = otherPose * ToBt(Vector3::Scale(connectedAnchor, otherScale));
    }
  } else {
    if (autoConfigureConnectedAnchor) connectedAnchor = FromBt(anchorWorld);
    connectedWorld = ToBt(connectedAnchor);
  }

  // Both frames come from the same world basis, which makes the relative rotation zero in the pose
  // at build time.
  s.frameA = rbA->getWorldTransform().inverse() * btTransform(basis, connectedWorld);
  s.frameB = rbB->getWorldTransform().inverse() * btTransform(basis, anchorWorld);
  btTypedConstraint* c = CreateConstraint(*rbA, *rbB, s.frameA, s.frameB);
  if (!c) return false;
  s.constraint.reset(c);
  c->setJointFeedback(&s.feedback);
  c->enableFeedback(true);
  // The second argument turns off contacts between the two joined bodies; for a joint to the world
  // it stays false.
  detail::BulletWorld(world)->addConstraint(c, other != nullptr && !enableCollision);
  // Bullet skips sleeping bodies, so a new constraint would not act until something woke them.
  rbB->activate(true);
  if (other) rbA->activate(true);

  s.builtSelf = &self;
  s.builtOther = other;
  s.builtOtherRef = other;
  s.anchor = anchor;
  // Copied after auto-configuration has written the field; an earlier copy would look like a
  // change and force a rebuild at the next step.
  s.connectedAnchor = connectedAnchor;
  s.axis = axis;
  s.secondary = secondaryAxisSetting();
  s.collision = enableCollision;
  s.autoConfigure = autoConfigureConnectedAnchor;
  s.worldAxes = axesInWorldSpace();
  s.solves = 0;
  s.peakForce = s.peakTorque = s.lastForce = s.lastTorque = Vector3();
  return true;
}

void Joint::SampleSolverFeedback() {
  detail::JointState& s = *state_;
  // With 4 sub-steps, the solver's calls 2 to 4 read the results of sub-steps 1 to 3, and the
  // extra call in AfterStep reads the fourth.
  if (!s.constraint) return;
  // The first call of a step sees the previous step's numbers, already counted.
  if (s.solves++ == 0) return;
  const btJointFeedback& fb = s.feedback;
  const btRigidBody& b = s.constraint->getRigidBodyB();
  const btVector3 force = fb.m_appliedForceBodyB;
  // Bullet reports the torque about the centre of mass; about the anchor it lacks the lever of the force.
  const btVector3 lever = b.getWorldTransform().getBasis() * s.frameB.getOrigin();
  // For a lever of (1, 0, 0) and a force of (0, 10, 0) the cross product is (0, 0, 10), so a
  // reported torque of 10 about z is 0 at the anchor.
  const btVector3 torque = fb.m_appliedTorqueBodyB - lever.cross(force);
  // Force and torque peaks are kept separately and may come from different sub-steps.
  if (force.length2() > ToBt(s.peakForce).length2()) s.peakForce = FromBt(force);
  if (torque.length2() > ToBt(s.peakTorque).length2()) s.peakTorque = FromBt(torque);
}

void Joint::AfterStep(PhysicsWorld& /*world*/, float /*dt*/) {
  detail::JointState& s = *state_;
  if (!s.constraint || !IsLive()) return;
  // If the solver didn't touch this joint, as when its bodies sleep, the last published values
  // stay and the zero peaks can't break it.
  if (s.solves > 0) {
    SampleSolverFeedback();  // the last sub-step's
    s.lastForce = s.peakForce;
    s.lastTorque = s.peakTorque;
  }
  // Bullet disables a constraint whose impulse reaches the threshold set in BeforeStep.
  const bool bulletBroke = !s.constraint->isEnabled();
  const float force = s.peakForce.magnitude();
  const float torque = s.peakTorque.magnitude();
  // When Bullet broke it, the reported force is at least breakForce: a measured 900 against a
  // limit of 1000 is passed on as 1000.
  if (bulletBroke || force > breakForce || torque > breakTorque)
    Break(bulletBroke ? std::max(force, breakForce) : force);
}

void Joint::Break(float force) {
  // The constraint goes before the callbacks run, so handlers find the joint already unbuilt.
  Teardown();
  Unhook();
  for (Component* c : object().components()) {
    // An earlier handler may have destroyed or disabled this component, so it is checked right
    // before its call.
    Ref<Component> keep = c;
    if (keep && c->IsLive()) c->OnJointBreak(force);
  }
  // A handler may have destroyed the joint itself already.
  if (IsAlive()) scene().Destroy(*this);
}

}  // namespace engine
