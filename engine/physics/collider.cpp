/*
 * Ties colliders to the physics world while they are enabled and turns box, sphere and capsule
 * settings into Bullet shapes. Registration goes through the collider's state, whose world pointer
 * tells the other methods whether there is anything to leave or report. For the primitives,
 * CreateShape applies the object's scale to the fields, and shapeKey lists those fields so that a
 * later comparison can spot a change.
 */
#include "engine/physics/collider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/bullet_glue.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/raycast_hit.h"
#include "engine/physics/sphere_collider.h"
#include "engine/scene/scene.h"

namespace engine {

using detail::FromBt;
using detail::ToBt;

Collider::Collider() : state_(std::make_unique<detail::ColliderState>(*this)) {}

Collider::~Collider() {
  if (state_->world) state_->world->Unregister(*state_);
}

void Collider::OnEnable() {
  if (PhysicsWorld* w = PhysicsSystem::WorldOf(scene())) w->state().Register(*state_);
}

void Collider::OnDisable() {
  if (state_->world) state_->world->Unregister(*state_);
}

void Collider::OnDestroy() {
  OnDisable();
}

RigidBody* Collider::attachedRigidbody() const {
  return object().GetComponentInParent<RigidBody>();
}

int Collider::layer() const {
  return object().layer();
}
const std::string& Collider::tag() const {
  return object().tag();
}
PhysicsWorld* Collider::world() const {
  return state_->world ? &state_->world->owner : nullptr;
}

Bounds Collider::bounds() const {
  const detail::ColliderState& s = *state_;
  btVector3 lo, hi;
  if (s.object) {
    s.shape->getAabb(s.object->getWorldTransform(), lo, hi);
  } else if (s.shape && s.body && s.body->rb && s.childIndex >= 0) {
    // A collider inside a body's compound has no collision object of its own, so its world pose is
    // the body's pose times the child's pose within the compound.
    s.shape->getAabb(s.body->rb->getWorldTransform() * s.body->compound->getChildTransform(s.childIndex), lo, hi);
  } else {
    // With no placed shape to measure, the result is a box of zero size at the shape's origin.
    return Bounds(transform().TransformPoint(shapeOffset()), Vector3());
  }
  return Bounds::FromMinMax(FromBt(lo), FromBt(hi));
}

Transform* RaycastHit::transform() const {
  return collider ? &collider->transform() : nullptr;
}

// ---- Primitive shapes ----

namespace {
// Bullet keeps this much of a box inside its rounded margin; small boxes need a thinner one.
float BoxMargin(const btVector3& half) {
  // A tenth of the smallest half extent, within limits: 0.2 gives 0.02, 0.5 is capped at 0.04 and
  // 0.005 is raised to 0.001.
  return std::clamp(0.1f * std::min(half.x(), std::min(half.y(), half.z())), 0.001f, 0.04f);
}
}  // namespace

btCollisionShape* BoxCollider::CreateShape(const Vector3& scale, bool) const {
  Vector3 s = Vector3::Scale(size, scale);
  // Mirrored scales and negative sizes count by magnitude, and a flat side keeps a tiny thickness.
  s = {std::max(std::abs(s.x), 1e-4f), std::max(std::abs(s.y), 1e-4f), std::max(std::abs(s.z), 1e-4f)};
  const btVector3 half = ToBt(s * 0.5f);
  auto* box = new btBoxShape(half);
  box->setMargin(BoxMargin(half));
  return box;
}

detail::ShapeKey BoxCollider::shapeKey() const {
  detail::ShapeKey k;
  k.values = {center.x, center.y, center.z, size.x, size.y, size.z, 0, 0};
  return k;
}

btCollisionShape* SphereCollider::CreateShape(const Vector3& scale, bool) const {
  // A sphere can't stretch, so the largest axis wins: radius 0.5 under scale (1, -3, 2) becomes
  // 1.5.
  const float s = std::max(std::abs(scale.x), std::max(std::abs(scale.y), std::abs(scale.z)));
  return new btSphereShape(std::max(std::abs(radius) * s, 1e-4f));
}

detail::ShapeKey SphereCollider::shapeKey() const {
  detail::ShapeKey k;
  k.values = {center.x, center.y, center.z, radius, 0, 0, 0, 0};
  return k;
}

btCollisionShape* CapsuleCollider::CreateShape(const Vector3& scale, bool) const {
  int axis = direction;
  if (axis < 0 || axis > 2) {
    Log::Warning("[{0}] capsule direction {1} is not 0, 1 or 2; using 1 (y)", object().name(), direction);
    axis = 1;
  }
  const Vector3 a(std::abs(scale.x), std::abs(scale.y), std::abs(scale.z));
  const float across = axis == 0 ? std::max(a.y, a.z) : axis == 1 ? std::max(a.x, a.z) : std::max(a.x, a.y);
  const float r = std::max(std::abs(radius) * across, 1e-4f);
  const float h = std::abs(height) * a[axis];
  // The height includes both round caps, while Bullet wants just the part between them. Height 2
  // with radius 0.5 leaves 1; height 0.8 leaves 0, a plain sphere.
  const float cylinder = std::max(h - 2.0f * r, 0.0f);
  if (axis == 0) return new btCapsuleShapeX(r, cylinder);
  if (axis == 2) return new btCapsuleShapeZ(r, cylinder);
  return new btCapsuleShape(r, cylinder);
}

detail::ShapeKey CapsuleCollider::shapeKey() const {
  detail::ShapeKey k;
  k.values = {center.x, center.y, center.z, radius, height, static_cast<float>(direction), 0, 0};
  return k;
}

}  // namespace engine
