// The controller's restore: at once, or as the animation that lifts the car, refits the panels
// one by one and morphs the body back.
#include <utility>

#include "engine/core/math.h"
#include "engine/core/quaternion.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/run/time.h"
#include "engine/scene/transform.h"
#include "game/damage/detachable_object.h"
#include "game/damage/moveable_do.h"
#include "game/damage/vehicle_damage_controller.h"

namespace game {

namespace {

constexpr float kRestoreLift = 1.0f;         // m
constexpr float kDetachedRefitDelay = 0.1f;  // s of game time between two refitted parts

// Keeps the yaw and drops pitch and roll: a car on its roof with Euler angles (0, 90, 180) comes
// out as (0, 90, 0), upright and still facing the same way.
engine::Quaternion HeadingOnly(const engine::Quaternion& q) {
  return engine::Quaternion::Euler(0.0f, q.eulerAngles().y, 0.0f);
}

}  // namespace

// Calling this during a running restore abandons that one and starts over. The smooth variant then
// morphs from whatever shape the meshes have reached.
void VehicleDamageController::RestoreCar() {
  if (!initialized_) return;  // nothing can have been damaged yet
  // Read before the sequences are stopped and the handle is cleared, because afterwards a restore
  // cut short could no longer be told from none at all.
  const bool wasRestoring = IsRestoring();
  StopAllSequences();
  restore_ = {};
  // An abandoned animated restore may have left the body kinematic mid-lift.
  if (wasRestoring && liftedKinematic_ && RB_) RB_->isKinematic = false;
  liftedKinematic_ = false;
  if (SmoothMeshRestore)
    restore_ = StartSequence(RestoreSmooth());
  else
    RestoreInstant();
}

void VehicleDamageController::RestoreInstant() {
  if (MoveCarWhileRestoring) {
    if (engine::RigidBody* rb = RB_.get()) {
      rb->MovePosition(rb->position() + engine::Vector3(0.0f, kRestoreLift, 0.0f));
      rb->MoveRotation(HeadingOnly(rb->rotation()));
    } else {
      transform().SetPosition(transform().position() + engine::Vector3(0.0f, kRestoreLift, 0.0f));
      transform().SetRotation(HeadingOnly(transform().rotation()));
    }
  }
  ResetMeshes();
  // The mass first: a part that hangs loose again right after its refit takes its own mass off the
  // full car, exactly as at set-up.
  if (engine::RigidBody* rb = RB_.get()) rb->mass = InitialMass_;
  for (const auto& ref : DetachableObjects_)
    if (DetachableObject* d = ref.get()) d->RestoreObject();
  for (const DamageableObjectData& d : DamageableObjects_)
    if (DamageableObject* o = d.DamageableObject.get()) o->RestoreObject();
  for (const auto& ref : MoveObjects_)
    if (MoveableDO* o = ref.get()) o->RestoreObject();
}

engine::Sequence VehicleDamageController::LiftCar() {
  engine::RigidBody* rb = RB_.get();
  if (!rb) co_return;
  const engine::Vector3 startPos = rb->position();
  const engine::Vector3 targetPos = startPos + engine::Vector3(0.0f, kRestoreLift, 0.0f);
  const engine::Quaternion startRot = rb->rotation();
  const engine::Quaternion targetRot = HeadingOnly(startRot);
  float t = 0.0f;
  // Runs at least one physics step. At the default speed of 2 and a fixed step of 0.02 s, t grows
  // by 0.08 per step, so the lift ends after 13 steps; the clamp keeps the last one, at 1.04, from
  // overshooting the target height.
  do {
    t += 2.0f * SmoothRestoreSpeed * time().fixedDeltaTime;
    // Looked up again on every step, since the body may be destroyed while the sequence is
    // suspended.
    if (!(rb = RB_.get())) co_return;
    rb->MovePosition(engine::Vector3::Lerp(startPos, targetPos, engine::math::Clamp01(t)));
    rb->MoveRotation(engine::Quaternion::Lerp(startRot, targetRot, t));
    co_await engine::NextStep{};
  } while (t < 1.0f);
}

engine::Sequence VehicleDamageController::RestoreSmooth() {
  if (engine::RigidBody* rb = RB_.get()) {
    rb->mass = InitialMass_;
    rb->SetVelocity(engine::Vector3::Zero());
    rb->SetAngularVelocity(engine::Vector3::Zero());
    if (MoveCarWhileRestoring) {
      // The body stays kinematic through the lift, the refits and the morph, so gravity cannot
      // pull the car down before the end. The flag lets RestoreCar undo this if the restore is
      // interrupted.
      rb->isKinematic = true;
      liftedKinematic_ = true;
      co_await LiftCar();
    }
  }

  // Only detached parts cost a delay: three of them take at least 0.3 s, while attached ones are
  // restored without waiting. The reference is resolved again after the wait because the part may
  // be gone by then.
  for (size_t i = 0; i < DetachableObjects_.size(); ++i) {
    DetachableObject* d = DetachableObjects_[i].get();
    if (!d) continue;
    if (d->IsDetached()) {
      co_await engine::WaitSeconds{kDetachedRefitDelay};
      if (!(d = DetachableObjects_[i].get())) continue;
    }
    d->RestoreObject();
  }
  for (const auto& ref : MoveObjects_)
    if (MoveableDO* o = ref.get()) o->RestoreObject();

  // The morph needs its own copy of the starting shape, because Verts is overwritten on every
  // frame.
  std::vector<std::vector<engine::Vector3>> start(DamageableMeshes_.size());
  for (size_t i = 0; i < DamageableMeshes_.size(); ++i)
    if (const engine::Mesh* mesh = DamageableMeshes_[i].Mesh.get()) start[i] = mesh->positions();

  float t = 0.0f;
  do {
    t += SmoothRestoreSpeed * time().deltaTime();
    const float b = SmoothRestoreCurve ? SmoothRestoreCurve->Evaluate(t) : engine::math::Clamp01(t);
    for (size_t i = 0; i < DamageableMeshes_.size(); ++i) {
      DamageMeshData& e = DamageableMeshes_[i];
      if (!e.Mesh) continue;
      const size_t n = std::min({start[i].size(), e.InitialVerts.size(), e.Verts.size()});
      // The blend extrapolates when the curve leaves 0 to 1: a coordinate going from 0.9 to 1.0
      // reaches 1.01 at b = 1.1, which gives the overshoot.
      for (size_t v = 0; v < n; ++v) e.Verts[v] = start[i][v] + (e.InitialVerts[v] - start[i][v]) * b;
      // Verts was written directly, so the reach boxes and the moved range must be brought up to
      // date before the upload.
      RebuildBlocks(i);
      MarkAllMoved(i);
      UploadMesh(i, false, false);
      if (engine::MeshCollider* collider = e.MeshCollider.get()) collider->SetMesh(e.Mesh);
    }
    co_await engine::NextFrame{};
  } while (t < 1.0f);

  // Sets the exact initial vertices, whatever value the curve gave for the last t, which may lie
  // past 1.
  ResetMeshes();
  for (const DamageableObjectData& d : DamageableObjects_)
    if (DamageableObject* o = d.DamageableObject.get()) o->RestoreObject();
  if (engine::RigidBody* rb = RB_.get()) rb->isKinematic = false;
  liftedKinematic_ = false;
}

}  // namespace game
