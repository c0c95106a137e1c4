/*
 * Connects engine bodies to their Bullet counterparts. While a body is simulated, the pose and
 * velocity getters read Bullet; otherwise poses come from the Transform, velocities read as zero,
 * and velocity writes and forces are dropped. Forces, torques and kinematic move targets are only
 * collected in the shared BodyState for the next step, whereas teleports and velocity writes reach
 * Bullet at once. Bullet's body frame differs from the object's by comFrame, so a pose crossing
 * over has to be converted.
 */
#include "engine/physics/rigid_body.h"

#include "engine/core/log.h"
#include "engine/physics/bullet_glue.h"
#include "engine/physics/physics_system.h"
#include "engine/scene/scene.h"

namespace engine {

using detail::FromBt;
using detail::ToBt;

namespace {
bool Simulated(const detail::BodyState& s) {
  return s.world && s.rb;
}
}  // namespace

RigidBody::RigidBody() : state_(std::make_unique<detail::BodyState>(*this)) {}

RigidBody::~RigidBody() {
  // The world must let go of the state before state_ frees it.
  if (state_->world) state_->world->Unregister(*state_);
}

void RigidBody::OnEnable() {
  if (PhysicsWorld* w = PhysicsSystem::WorldOf(scene())) w->state().Register(*state_);
}

void RigidBody::OnDisable() {
  if (state_->world) state_->world->Unregister(*state_);
}

void RigidBody::OnDestroy() {
  OnDisable();
}

PhysicsWorld* RigidBody::world() const {
  return state_->world ? &state_->world->owner : nullptr;
}

// ---- Pose ----

Vector3 RigidBody::position() const {
  if (!Simulated(*state_)) return transform().position();
  return FromBt(state_->ObjectPose().getOrigin());
}

Quaternion RigidBody::rotation() const {
  if (!Simulated(*state_)) return transform().rotation();
  return FromBt(state_->ObjectPose().getRotation()).normalized();
}

void detail::BodyState::Teleport(const Vector3& p, const Quaternion& q) {
  BodyState& s = *this;
  s.owner->transform().SetPositionAndRotation(p, q);
  // Both poses are set, so interpolatedPose() does not blend across the jump.
  s.owner->previousPose_ = s.owner->currentPose_ = Pose{p, q};
  if (!Simulated(s)) return;
  // Bullet places the body by its centre of mass. With an unrotated object at (10, 0, 0) and a
  // comFrame offset of (0, 1, 0), the Bullet body goes to (10, 1, 0).
  const btTransform pose = ToBt(p, q) * s.comFrame;
  s.rb->setWorldTransform(pose);
  // Bullet derives a kinematic body's velocity from the gap between this transform and the world
  // transform, so a stale one would turn the jump into motion.
  s.rb->setInterpolationWorldTransform(pose);
  s.rb->activate(true);
  for (detail::ColliderState* c : s.attached)
    if (c->object) {
      // Undoing comFrame gives the object's pose again, and localToBody then places the collider
      // relative to that.
      c->object->setWorldTransform(pose * s.comFrame.inverse() * c->localToBody);
      // Refreshes the broadphase box, so queries made before the next step find the collider at
      // its new place.
      s.world->dynamics.updateSingleAabb(c->object.get());
    }
  if (s.inDynamicsWorld) s.world->dynamics.updateSingleAabb(s.rb.get());
  // Must come after the Transform write above: it marks that change as already passed to Bullet,
  // so it is not taken for a new move by game code.
  s.syncedVersion = s.owner->transform().poseVersion();
  for (detail::ColliderState* c : s.attached) c->syncedVersion = c->owner->transform().poseVersion();
}

void RigidBody::SetPosition(const Vector3& p) {
  state_->Teleport(p, rotation());
}
void RigidBody::SetRotation(const Quaternion& q) {
  state_->Teleport(position(), q.normalized());
}

void RigidBody::MovePosition(const Vector3& p) {
  if (!isKinematic || !Simulated(*state_)) return SetPosition(p);
  state_->hasMoveTarget = true;
  state_->movePosition = p;
  // The two targets are used as a pair. The one not asked for is filled with the current pose,
  // while a rotation already requested by MoveRotation() is kept, so the calls work in either
  // order.
  if (!state_->hasMoveRotation) state_->moveRotation = rotation();
}

void RigidBody::MoveRotation(const Quaternion& q) {
  if (!isKinematic || !Simulated(*state_)) return SetRotation(q);
  state_->hasMoveRotation = true;
  state_->moveRotation = q.normalized();
  if (!state_->hasMoveTarget) state_->movePosition = position();
}

Pose RigidBody::interpolatedPose(float alpha) const {
  // Clamped, so alpha 1.2 gives the current pose and does not extrapolate.
  const float t = math::Clamp01(alpha);
  return Pose{Vector3::Lerp(previousPose_.position, currentPose_.position, t),
              Quaternion::Slerp(previousPose_.rotation, currentPose_.rotation, t)};
}

// ---- Velocity ----

Vector3 RigidBody::velocity() const {
  return Simulated(*state_) ? FromBt(state_->rb->getLinearVelocity()) : Vector3();
}

void RigidBody::SetVelocity(const Vector3& v) {
  if (!Simulated(*state_) || isKinematic) return;
  // The factor removes motion along locked axes: (3, 2, 0) with factor (1, 0, 1) becomes (3, 0,
  // 0).
  state_->rb->setLinearVelocity(ToBt(v) * state_->rb->getLinearFactor());
  // Bullet does not move a sleeping body, whatever its velocity.
  state_->rb->activate(true);
}

Vector3 RigidBody::angularVelocity() const {
  return Simulated(*state_) ? FromBt(state_->rb->getAngularVelocity()) : Vector3();
}

void RigidBody::SetAngularVelocity(const Vector3& w) {
  if (!Simulated(*state_) || isKinematic) return;
  state_->rb->setAngularVelocity(ToBt(w) * state_->rb->getAngularFactor());
  state_->rb->activate(true);
}

Vector3 RigidBody::GetPointVelocity(const Vector3& worldPoint) const {
  if (!Simulated(*state_)) return {};
  const btRigidBody& rb = *state_->rb;
  // Despite its name, the Bullet call takes an offset from the centre of mass in world axes and
  // returns v + w x r. With v (1, 0, 0), w (0, 2, 0) and r (0, 0, 3) the result is (7, 0, 0).
  return FromBt(rb.getVelocityInLocalPoint(ToBt(worldPoint) - rb.getCenterOfMassPosition()));
}

Vector3 RigidBody::GetRelativePointVelocity(const Vector3& localPoint) const {
  return GetPointVelocity(position() + rotation() * localPoint);
}

// ---- Forces ----

void RigidBody::AddForce(const Vector3& force, ForceMode mode) {
  // A force added while the body is not simulated is lost, not kept for later.
  if (!Simulated(*state_) || isKinematic) return;
  detail::BodyState& s = *state_;
  switch (mode) {
    case ForceMode::Force:
      // Each mode has its own sum, so repeated calls add up and the conversion by mass and time
      // can wait for the step.
      s.force += force;
      break;
    case ForceMode::Acceleration:
      s.acceleration += force;
      break;
    case ForceMode::Impulse:
      s.impulse += force;
      break;
    case ForceMode::VelocityChange:
      s.velocityChange += force;
      break;
  }
}

void RigidBody::AddRelativeForce(const Vector3& localForce, ForceMode mode) {
  AddForce(rotation() * localForce, mode);
}

void RigidBody::AddTorque(const Vector3& torque, ForceMode mode) {
  if (!Simulated(*state_) || isKinematic) return;
  detail::BodyState& s = *state_;
  switch (mode) {
    case ForceMode::Force:
      s.torque += torque;
      break;
    case ForceMode::Acceleration:
      s.angularAcceleration += torque;
      break;
    case ForceMode::Impulse:
      s.angularImpulse += torque;
      break;
    case ForceMode::VelocityChange:
      s.angularVelocityChange += torque;
      break;
  }
}

void RigidBody::AddRelativeTorque(const Vector3& localTorque, ForceMode mode) {
  AddTorque(rotation() * localTorque, mode);
}

void RigidBody::AddForceAtPosition(const Vector3& force, const Vector3& worldPoint, ForceMode mode) {
  if (!Simulated(*state_) || isKinematic) return;
  const Vector3 arm = worldPoint - worldCenterOfMass();
  // Mass-independent modes act on the point as the equivalent force or impulse on this body.
  const float m = std::max(mass, 1e-4f);
  switch (mode) {
    case ForceMode::Force:
      AddForce(force, ForceMode::Force);
      AddTorque(Vector3::Cross(arm, force), ForceMode::Force);
      break;
    case ForceMode::Acceleration:
      // Multiplying by mass lets the torque go through the inertia tensor as a real one. For mass
      // 2, acceleration (0, 0, 5) and arm (1, 0, 0), the force is (0, 0, 10) and the torque (0,
      // -10, 0).
      AddForce(force * m, ForceMode::Force);
      AddTorque(Vector3::Cross(arm, force * m), ForceMode::Force);
      break;
    case ForceMode::Impulse:
      AddForce(force, ForceMode::Impulse);
      AddTorque(Vector3::Cross(arm, force), ForceMode::Impulse);
      break;
    case ForceMode::VelocityChange:
      AddForce(force * m, ForceMode::Impulse);
      AddTorque(Vector3::Cross(arm, force * m), ForceMode::Impulse);
      break;
  }
}

void RigidBody::AddExplosionForce(float force, const Vector3& centre, float radius, float upwardsModifier,
                                  ForceMode mode) {
  if (!Simulated(*state_) || isKinematic) return;
  const Vector3 com = worldCenterOfMass();
  // Range and falloff use the true centre; only the direction below uses the lowered one.
  const float distance = Vector3::Distance(com, centre);
  if (radius > 0 && distance > radius) return;
  // At distance 4 of radius 10 the scale is 0.6, so a force of 500 pushes with 300.
  const float scale = radius > 0 ? 1.0f - distance / radius : 1.0f;
  Vector3 dir = (com - (centre - Vector3::Up() * upwardsModifier)).normalized();
  // A centre of mass exactly on the lowered centre gives no direction, so the push goes straight
  // up.
  if (ExactlyEqual(dir, Vector3())) dir = Vector3::Up();
  AddForce(dir * (force * scale), mode);
}

// ---- Mass distribution ----

void RigidBody::SetCenterOfMass(const Vector3& local) {
  // Only stored here. While the body is simulated, worldCenterOfMass() reads Bullet's centre and
  // does not follow this write at once.
  centerOfMass_ = local;
}

Vector3 RigidBody::worldCenterOfMass() const {
  if (Simulated(*state_)) return FromBt(state_->rb->getCenterOfMassPosition());
  return transform().position() + transform().rotation() * centerOfMass_;
}

Vector3 RigidBody::inertiaTensor() const {
  return state_->principalMoments;
}
Quaternion RigidBody::inertiaTensorRotation() const {
  return state_->principalRotation;
}

void RigidBody::SetInertiaTensor(const Vector3& principalMoments, const Quaternion& axes) {
  // A rejected tensor leaves the previous one in force.
  if (principalMoments.x <= 0 || principalMoments.y <= 0 || principalMoments.z <= 0) {
    Log::Error("[{0}] inertia tensor moments must be positive, got {1}", object().name(), principalMoments);
    return;
  }
  detail::BodyState& s = *state_;
  s.customInertia = true;
  s.customMoments = principalMoments;
  s.customRotation = axes.normalized();
  // Copied at once so the getters show the new tensor before the dirty compound is processed.
  s.principalMoments = principalMoments;
  s.principalRotation = s.customRotation;
  s.compoundDirty = true;
}

void RigidBody::ResetInertiaTensor() {
  state_->customInertia = false;
  // Until the compound is processed, the getters still return the previous moments.
  state_->compoundDirty = true;
}

Matrix4x4 RigidBody::worldInertiaTensor() const {
  const btMatrix3x3 r(ToBt(rotation() * state_->principalRotation));
  const Vector3 d = state_->principalMoments;
  // Rotates the diagonal tensor into world axes as R D R^T. Moments (1, 2, 3) turned 90 degrees
  // about z give a diagonal of (2, 1, 3).
  const btMatrix3x3 world = r * btMatrix3x3(d.x, 0, 0, 0, d.y, 0, 0, 0, d.z) * r.transpose();
  Matrix4x4 m;
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) m(row, col) = world[row][col];
  return m;
}

// ---- Sleeping ----

bool RigidBody::IsSleeping() const {
  return Simulated(*state_) && !isKinematic && state_->rb->getActivationState() == ISLAND_SLEEPING;
}

void RigidBody::WakeUp() {
  if (Simulated(*state_) && !isKinematic) state_->rb->activate(true);
}

void RigidBody::Sleep() {
  if (!Simulated(*state_) || isKinematic) return;
  // Velocities are cleared first, so a later wake-up does not resume the old motion.
  state_->rb->setLinearVelocity(btVector3(0, 0, 0));
  state_->rb->setAngularVelocity(btVector3(0, 0, 0));
  state_->rb->setActivationState(ISLAND_SLEEPING);
}

}  // namespace engine
