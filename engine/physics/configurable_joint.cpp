/*
 * Drives one Bullet six-degree spring constraint from the joint's public settings.
 * CreateConstraint makes it when the base Joint builds, and UpdateConstraint then pushes the
 * settings before a step, sending each degree of freedom through ApplyAxis: indices 0 to 2 are
 * linear, 3 to 5 angular. linearOffset and angles read the same constraint back, with angles
 * negated in both directions.
 */
#include "engine/physics/configurable_joint.h"

#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>

#include <algorithm>

#include "engine/physics/bullet_glue.h"

namespace engine {

namespace {

class SixDofConstraint final : public btGeneric6DofSpring2Constraint {
 public:
  SixDofConstraint(Joint& owner, btRigidBody& a, btRigidBody& b, const btTransform& frameA, const btTransform& frameB)
      : btGeneric6DofSpring2Constraint(a, b, frameA, frameB, RO_XYZ), owner_(owner) {}

  // Bullet calls this while setting up each solve, which lets the joint collect the previous
  // sub-step's forces. The base version is empty for this constraint type, so nothing is
  // forwarded.
  void buildJacobian() override { owner_.SampleSolverFeedback(); }

 private:
  Joint& owner_;
};

// One degree of freedom. `sign` maps our position to Bullet's (its angles run the other way).
void ApplyAxis(btGeneric6DofSpring2Constraint& g, int index, ConfigurableJointMotion motion, float lo, float hi,
               float bounciness, const SoftJointLimitSpring& spring, float position, float sign) {
  // The spring may still be on from an earlier step; locked, free, hard and inside-the-limit cases
  // all need it off.
  g.enableSpring(index, false);
  switch (motion) {
    case ConfigurableJointMotion::Locked:
      g.setLimit(index, 0.0f, 0.0f);
      return;
    case ConfigurableJointMotion::Free:
      g.setLimit(index, 1.0f, -1.0f);  // low above high: free
      return;
    case ConfigurableJointMotion::Limited:
      break;
  }
  if (lo > hi) std::swap(lo, hi);
  if (spring.spring <= 0.0f) {
    // Negating swaps the ends, so they are sorted again: -20..45 with sign -1 becomes -45..20.
    // Left unsorted, low above high would mean free.
    const float a = lo * sign, b = hi * sign;
    g.setLimit(index, std::min(a, b), std::max(a, b));
    g.setBounce(index, std::clamp(bounciness, 0.0f, 1.0f));
    return;
  }
  // Soft limit: free inside, a spring toward the nearer limit outside. Chosen once per step from the
  // pose at its start; Bullet integrates the spring implicitly within the step.
  g.setLimit(index, 1.0f, -1.0f);
  if (position >= lo && position <= hi) return;
  // With limits of -0.1 and 0.1, a position of 0.25 is pulled back to 0.1, not to the centre.
  const float target = position > hi ? hi : lo;
  g.enableSpring(index, true);
  g.setStiffness(index, spring.spring);
  g.setDamping(index, std::max(spring.damper, 0.0f));
  g.setEquilibriumPoint(index, target * sign);
}

}  // namespace

btTypedConstraint* ConfigurableJoint::CreateConstraint(btRigidBody& a, btRigidBody& b, const btTransform& frameA,
                                                       const btTransform& frameB) {
  return new SixDofConstraint(*this, a, b, frameA, frameB);
}

Vector3 ConfigurableJoint::linearOffset() const {
  auto* g = static_cast<btGeneric6DofSpring2Constraint*>(constraint());
  if (!g) return {};
  // Recomputes the offsets from the bodies' present poses; otherwise they date from the last time
  // Bullet calculated them.
  g->calculateTransforms();
  return {g->getRelativePivotPosition(0), g->getRelativePivotPosition(1), g->getRelativePivotPosition(2)};
}

Vector3 ConfigurableJoint::angles() const {
  auto* g = static_cast<btGeneric6DofSpring2Constraint*>(constraint());
  if (!g) return {};
  g->calculateTransforms();
  return Vector3(-g->getAngle(0), -g->getAngle(1), -g->getAngle(2)) * math::kRad2Deg;
}

void ConfigurableJoint::UpdateConstraint(btTypedConstraint& c, float /*dt*/) {
  auto& g = static_cast<btGeneric6DofSpring2Constraint&>(c);
  // ApplyAxis picks the soft-limit side from these positions, so they must be fresh before the
  // first call.
  g.calculateTransforms();
  const float lin = std::max(linearLimit.limit, 0.0f);
  const ConfigurableJointMotion linear[3] = {xMotion, yMotion, zMotion};
  for (int i = 0; i < 3; ++i)
    ApplyAxis(g, i, linear[i], -lin, lin, linearLimit.bounciness, linearLimitSpring, g.getRelativePivotPosition(i),
              1.0f);

  const float d2r = math::kDeg2Rad;
  // The middle Euler angle degenerates at 90 degrees, so a setting of 120 is held to 89.
  const float y = std::clamp(angularYLimit.limit, 0.0f, 89.0f) * d2r;
  const float z = std::clamp(angularZLimit.limit, 0.0f, 180.0f) * d2r;
  // An axis has a single bounce value in Bullet, so the larger of the two ends' settings serves
  // both.
  ApplyAxis(g, 3, angularXMotion, std::clamp(lowAngularXLimit.limit, -180.0f, 180.0f) * d2r,
            std::clamp(highAngularXLimit.limit, -180.0f, 180.0f) * d2r,
            std::max(lowAngularXLimit.bounciness, highAngularXLimit.bounciness), angularXLimitSpring, -g.getAngle(0),
            -1.0f);
  ApplyAxis(g, 4, angularYMotion, -y, y, angularYLimit.bounciness, angularYZLimitSpring, -g.getAngle(1), -1.0f);
  ApplyAxis(g, 5, angularZMotion, -z, z, angularZLimit.bounciness, angularYZLimitSpring, -g.getAngle(2), -1.0f);
}

}  // namespace engine
