/*
 * Drives a rigid body between two world-space points, one step at a time. OnStart fixes both ends
 * and heads for the second; OnStep swaps the target on arrival and advances by Speed times the
 * step time.
 */
#include "game/vehicle/move_rb.h"

#include "engine/core/log.h"
#include "engine/physics/rigid_body.h"
#include "engine/run/time.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"

namespace game {
namespace {

// Equals a distance of 0.01 mm.
constexpr float kSamePoint = 1e-10f;  // m², squared distance at which two points count as one

bool Same(const engine::Vector3& a, const engine::Vector3& b) {
  return (a - b).sqrMagnitude() < kSamePoint;
}

}  // namespace

engine::Vector3 MoveRB::MoveTowards(const engine::Vector3& from, const engine::Vector3& to, float maxDistance) {
  const engine::Vector3 d = to - from;
  const float distance = d.magnitude();
  // Returning the target itself avoids overshoot and lets OnStep recognise the arrival; 10 m away
  // with 2.5 m allowed, the line below covers a quarter of the way.
  if (distance <= maxDistance || distance == 0.0f) return to;
  return from + d * (maxDistance / distance);
}

void MoveRB::OnStart() {
  // Converted once, so a parent that moves later does not carry the path along.
  if (engine::Transform* parent = transform().parent()) {
    globalStart_ = parent->TransformPoint(StartPosition);
    globalEnd_ = parent->TransformPoint(EndPosition);
  } else {
    globalStart_ = StartPosition;
    globalEnd_ = EndPosition;
  }
  rb_ = GetComponent<engine::RigidBody>();
  if (!rb_) {
    engine::Log::Error("[{0}] MoveRB without Rigidbody", object().name());
    return;
  }
  rb_->MovePosition(globalStart_);
  target_ = globalEnd_;
}

void MoveRB::OnStep() {
  engine::RigidBody* body = rb_.get();
  if (!body) return;
  const engine::Vector3 position = body->position();
  if (Same(position, target_)) target_ = Same(target_, globalStart_) ? globalEnd_ : globalStart_;
  const engine::Vector3 p = MoveTowards(position, target_, Speed * time().deltaTime());
  if (UseRBMovePosition)
    body->MovePosition(p);
  else
    body->SetPosition(p);
}

}  // namespace game
