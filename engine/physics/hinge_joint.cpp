#include "engine/physics/hinge_joint.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/physics/bullet_glue.h"
#include "engine/scene/scene_object.h"

namespace engine {

using detail::FromBt;
using detail::ToBt;

namespace {

class HingeConstraint final : public btHingeConstraint {
 public:
  HingeConstraint(Joint& owner, btRigidBody& a, btRigidBody& b, const btTransform& frameA, const btTransform& frameB)
      : btHingeConstraint(a, b, frameA, frameB, false), owner_(owner) {}

  void buildJacobian() override {
    owner_.SampleSolverFeedback();
    btHingeConstraint::buildJacobian();
  }

 private:
  Joint& owner_;
};

// Bullet turns hinges about the frame's z axis; the joint frames carry the axis in x.
const btMatrix3x3 kXToZ(0, 0, 1, 1, 0, 0, 0, 1, 0);

btVector3 WorldAxis(const btHingeConstraint& h) {
  return h.getRigidBodyA().getWorldTransform().getBasis() * h.getAFrame().getBasis().getColumn(2);
}

float WrapRadians(float a) {
  a = std::fmod(a + math::kPi, 2.0f * math::kPi);
  if (a < 0) a += 2.0f * math::kPi;
  return a - math::kPi;
}

}  // namespace

btTypedConstraint* HingeJoint::CreateConstraint(btRigidBody& a, btRigidBody& b, const btTransform& frameA,
                                                const btTransform& frameB) {
  const btTransform turnA(frameA.getBasis() * kXToZ, frameA.getOrigin());
  const btTransform turnB(frameB.getBasis() * kXToZ, frameB.getOrigin());
  return new HingeConstraint(*this, a, b, turnA, turnB);
}

float HingeJoint::angle() const {
  auto* h = static_cast<btHingeConstraint*>(constraint());
  if (!h) return 0.0f;
  // Bullet's hinge angle (with useReferenceFrameA off) runs the other way round.
  return -h->getHingeAngle() * math::kRad2Deg;
}

float HingeJoint::velocity() const {
  auto* h = static_cast<btHingeConstraint*>(constraint());
  if (!h) return 0.0f;
  const btVector3 relative = h->getRigidBodyB().getAngularVelocity() - h->getRigidBodyA().getAngularVelocity();
  return relative.dot(WorldAxis(*h)) * math::kRad2Deg;
}

void HingeJoint::UpdateConstraint(btTypedConstraint& c, float dt) {
  auto& h = static_cast<btHingeConstraint&>(c);
  if (useLimits) {
    float lo = std::clamp(limits.min, -180.0f, 180.0f);
    float hi = std::clamp(limits.max, -180.0f, 180.0f);
    if (lo > hi) {
      if (!warnedLimits_) Log::Warning("[{0}] hinge limits min {1} > max {2}; swapped", object().name(), lo, hi);
      warnedLimits_ = true;
      std::swap(lo, hi);
    }
    // Bullet's limit is on its own angle (the opposite sign); its relaxation factor is the bounce.
    h.setLimit(-hi * math::kDeg2Rad, -lo * math::kDeg2Rad, 0.9f, 0.3f, std::clamp(limits.bounciness, 0.0f, 1.0f));
  } else {
    h.setLimit(1.0f, -1.0f);  // low above high: no limit
  }

  if (!useSpring || (spring.spring <= 0.0f && spring.damper <= 0.0f)) return;
  RigidBody* self = body();
  if (!self) return;
  btRigidBody& b = h.getRigidBodyB();
  btRigidBody& a = h.getRigidBodyA();
  const btVector3 axisWorld = WorldAxis(h);
  const float k = std::max(spring.spring, 0.0f);
  const float d = std::max(spring.damper, 0.0f);
  const float error = WrapRadians(angle() * math::kDeg2Rad - spring.targetPosition * math::kDeg2Rad);
  const float omega = velocity() * math::kDeg2Rad;
  // Backward Euler over the step: the torque is what the spring gives at the end of the step, so it
  // stays stable however stiff the spring is for the door's inertia about the hinge line.
  const btVector3 pivot = a.getWorldTransform() * h.getAFrame().getOrigin();
  auto inverseInertiaAboutHinge = [&](const btRigidBody& body) {
    const float inverse = axisWorld.dot(body.getInvInertiaTensorWorld() * axisWorld);
    if (inverse <= 0 || body.getInvMass() <= 0) return 0.0f;
    const btVector3 lever = (body.getCenterOfMassPosition() - pivot).cross(axisWorld);
    return 1.0f / (1.0f / inverse + lever.length2() / body.getInvMass());
  };
  const float inverseInertia = inverseInertiaAboutHinge(b) + inverseInertiaAboutHinge(a);
  const float torque = (-k * error - (k * dt + d) * omega) / (1.0f + (k * dt * dt + d * dt) * inverseInertia);
  if (!b.isActive() && std::abs(torque) < 1e-3f) return;  // let a door at rest sleep
  const Vector3 t = FromBt(axisWorld) * torque;
  self->AddTorque(t);
  if (RigidBody* other = builtConnectedBody(); other && !other->isKinematic) other->AddTorque(-t);
}

}  // namespace engine
