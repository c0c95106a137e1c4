/*
 * Turns collisions into dents, damage to objects, shoved parts and loosened panels. OnCollision
 * converts contacts into queue entries, ProcessQueue feeds a limited number of them to ApplyEntry,
 * and UploadChanges then sends the changed vertices to meshes and colliders once per pass. New
 * contacts are processed at once, while persisting ones wait for the next OnStep. Initialize must
 * come first: it gives each mesh a private copy and builds work_, which shares its indices with
 * DamageableMeshes_. Dents edit the Verts copies, so a mesh shows nothing until its upload.
 */
#include "game/damage/vehicle_damage_controller.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <utility>

#include "engine/core/bounds.h"
#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/core/matrix4x4.h"
#include "engine/core/perlin.h"
#include "engine/core/quaternion.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/mesh_filter.h"
#include "engine/run/time.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "game/damage/detachable_object.h"
#include "game/damage/moveable_do.h"

namespace game {

namespace {

// An impulse of 5000 N s becomes 5, which OnCollision can then compare with a relative speed.
constexpr float kImpulseScale = 0.001f;  // N s -> the scale of a relative speed
constexpr float kTiny = 0.00001f;
constexpr float kLightBodyRatio = 0.1f;   // other/own mass at or below which the mass factor applies
constexpr float kDiscardFactor = 0.02f;   // glancing entries at or below this factor do nothing
constexpr int kColliderHullSample = 256;  // vertices a dented hull is rebuilt from (~30 us at 10 000)

// Vectors no longer than kTiny give zero instead of a division by almost nothing. The length is
// reported either way.
engine::Vector3 DirectionOrZero(const engine::Vector3& v, float* length = nullptr) {
  const float l = v.magnitude();
  if (length) *length = l;
  return l > kTiny ? v / l : engine::Vector3::Zero();
}

bool BelowAny(const engine::Transform& t, const std::vector<engine::Ref<engine::Transform>>& roots) {
  for (const auto& r : roots)
    if (const engine::Transform* root = r.get(); root && t.IsDescendantOf(*root)) return true;
  return false;
}

template <typename T>
bool Listed(const T* item, const std::vector<engine::Ref<T>>& list) {
  for (const auto& r : list)
    if (r.get() == item) return true;
  return false;
}

// Local-to-ancestor matrix through every transform between `t` and `ancestor` (exclusive).
engine::Matrix4x4 LocalToAncestor(const engine::Transform& t, const engine::Transform& ancestor) {
  // Each parent's matrix is multiplied in from the left, child first. The ancestor's own transform
  // is left out, so points end up in the ancestor's local space.
  engine::Matrix4x4 m;
  for (const engine::Transform* p = &t; p && p != &ancestor; p = p->parent())
    m = engine::Matrix4x4::TRS(p->localPosition(), p->localRotation(), p->localScale()) * m;
  return m;
}

}  // namespace

std::shared_ptr<engine::Curve> VehicleDamageController::DefaultSmoothRestoreCurve() {
  engine::Keyframe a;
  a.time = 0.0f;
  a.value = 0.0f;
  // The slope is negative at both ends, so the curve dips below 0 just after the start and comes
  // down to 1 from above at the end.
  a.inTangent = a.outTangent = -0.8f;
  a.inWeight = 0.0f;
  a.outWeight = 0.8f;
  a.weightedMode = engine::WeightedMode::Both;
  engine::Keyframe b;
  b.time = 1.0f;
  b.value = 1.0f;
  b.inTangent = b.outTangent = -1.4f;
  b.inWeight = 0.7f;
  b.outWeight = -0.1f;
  b.weightedMode = engine::WeightedMode::Both;
  return std::make_shared<engine::Curve>(std::vector<engine::Keyframe>{a, b});
}

std::shared_ptr<engine::Curve> VehicleDamageController::DefaultDamageDistanceCurve() {
  return std::make_shared<engine::Curve>(engine::Curve::Linear(0.0f, 1.0f, 1.0f, 0.0f));
}

void VehicleDamageController::OnStart() {
  Initialize();
}

void VehicleDamageController::OnStep() {
  // Picks up what persisting contacts and AddDamageToQueue left behind, along with any entries
  // beyond the limit of an earlier pass.
  if (initialized_) ProcessQueue();
}

void VehicleDamageController::OnContactBegin(const engine::Collision& collision) {
  OnCollision(collision, false);
}

void VehicleDamageController::OnContactStay(const engine::Collision& collision) {
  OnCollision(collision, true);
}

engine::Vector3 VehicleDamageController::CenterPoint() const {
  return transform().TransformPoint(LocalCenterPoint_);
}

bool VehicleDamageController::IsRestoring() const {
  return restore_ && IsRunning(restore_);
}

// Runs once; later calls return at the flag. The order matters: the meshes are gathered before
// work_ is sized to match them, and the centre is averaged from the gathered list.
void VehicleDamageController::Initialize() {
  if (initialized_) return;
  initialized_ = true;
  TR_ = &transform();
  RB_ = GetComponent<engine::RigidBody>();
  if (!DamageDistanceCurve) {
    engine::Log::Warning("[{0}] VehicleDamageController: no DamageDistanceCurve; using a linear falloff", name());
    DamageDistanceCurve = DefaultDamageDistanceCurve();
  }
  // Sampled now rather than on the first dent, which has enough to do.
  falloffTable_.Update(*DamageDistanceCurve);

  // First pass: displayed meshes. Each filter gets its own copy, since cars built from one template
  // share the template's mesh.
  for (engine::MeshFilter* filter : GetComponentsInChildren<engine::MeshFilter>()) {
    if (Listed(filter, IgnoreDeformMeshes)) continue;
    if (!filter->mesh || filter->mesh->vertexCount() == 0) continue;
    if (BelowAny(filter->transform(), IgnoreFindInChildsMeshesAndColliders)) continue;
    auto own = std::make_shared<engine::Mesh>(*filter->mesh);
    filter->mesh = own;
    DamageMeshData entry;
    entry.Transform = &filter->transform();
    if (auto* collider = filter->GetComponent<engine::MeshCollider>();
        collider && !Listed(collider, IgnoreDeformColliders)) {
      entry.MeshCollider = collider;
      // The collider shares the filter's private mesh, so one set of dented vertices serves both
      // drawing and collision.
      collider->SetMesh(own);
    }
    // InitialVerts stays as the undamaged shape that ResetMeshes copies back; Verts is the working
    // copy that dents accumulate in.
    entry.InitialVerts = own->positions();
    entry.Verts = own->positions();
    entry.Mesh = std::move(own);
    DamageableMeshes_.push_back(std::move(entry));
  }
  if (DamageableMeshes_.empty())
    engine::Log::Error("[{0}] DeformMeshes not found (Maybe the 'Read/Write Enabled' checkbox is disabled)", name());
  // Only entries from the first pass can already own a collider, so the search below stops here
  // and does not scan entries the second pass adds.
  const size_t firstPass = DamageableMeshes_.size();

  // Second pass: colliders without a displayed mesh of their own.
  for (engine::MeshCollider* collider : GetComponentsInChildren<engine::MeshCollider>()) {
    if (Listed(collider, IgnoreDeformColliders)) continue;
    const std::shared_ptr<const engine::Mesh>& shared = collider->mesh();
    if (!shared || shared->vertexCount() == 0) continue;
    if (BelowAny(collider->transform(), IgnoreFindInChildsMeshesAndColliders)) continue;
    bool taken = false;
    for (size_t i = 0; i < firstPass && !taken; ++i) taken = DamageableMeshes_[i].MeshCollider.get() == collider;
    if (taken) continue;
    DamageMeshData entry;
    entry.MeshCollider = collider;
    entry.Transform = &collider->transform();
    // The collider itself keeps the shared mesh for now; it receives this copy when UploadMesh
    // first rebuilds it.
    entry.Mesh = std::make_shared<engine::Mesh>(*shared);
    entry.InitialVerts = entry.Mesh->positions();
    entry.Verts = shared->positions();
    DamageableMeshes_.push_back(std::move(entry));
  }
  // Dented colliders are rebuilt after every pass that reaches them: from a fixed sample of their
  // vertices, unless the collider asks for a sample of its own.
  for (const DamageMeshData& e : DamageableMeshes_)
    if (engine::MeshCollider* collider = e.MeshCollider.get(); collider && collider->hullSampleVertices == 0)
      collider->hullSampleVertices = kColliderHullSample;
  work_.resize(DamageableMeshes_.size());
  for (size_t i = 0; i < work_.size(); ++i) {
    const size_t n = DamageableMeshes_[i].Verts.size();
    work_[i].isMoved.assign(n, 0);
    // A vertex enters the moved list at most once between uploads, so this capacity is enough and
    // DentMesh causes no reallocation.
    work_[i].moved.reserve(n);
    RebuildBlocks(i);
  }

  for (DetachableObject* d : GetComponentsInChildren<DetachableObject>()) DetachableObjects_.emplace_back(d);
  for (MoveableDO* m : GetComponentsInChildren<MoveableDO>(true)) MoveObjects_.emplace_back(m);
  for (DamageableObject* o : GetComponentsInChildren<DamageableObject>()) DamageableObjects_.emplace_back(o);

  // A part that is loose already (its first frame came before ours) has taken its mass off the body;
  // the undamaged car weighs it too.
  InitialMass_ = RB_ ? RB_->mass : 0.0f;
  for (const auto& ref : DetachableObjects_)
    if (const DetachableObject* d = ref.get(); d && d->IsLoose()) InitialMass_ += d->Mass;

  // Mean of every vertex in the root's space. Summed in double: bodies have tens of thousands.
  double x = 0, y = 0, z = 0;
  size_t count = 0;
  for (const DamageMeshData& e : DamageableMeshes_) {
    const engine::Transform* t = e.Transform.get();
    if (!t || !e.Mesh) continue;
    const engine::Matrix4x4 m = LocalToAncestor(*t, transform());
    for (const engine::Vector3& v : e.Mesh->positions()) {
      const engine::Vector3 p = m.MultiplyPoint3x4(v);
      x += p.x, y += p.y, z += p.z;
    }
    // Every vertex counts equally, so a finely divided mesh pulls the centre towards itself more
    // than a coarse one of the same size.
    count += e.Mesh->positions().size();
  }
  if (count > 0) {
    const double n = static_cast<double>(count);
    LocalCenterPoint_ = {static_cast<float>(x / n), static_cast<float>(y / n), static_cast<float>(z / n)};
  } else {
    LocalCenterPoint_ = engine::Vector3::Zero();
  }
}

void VehicleDamageController::OnCollision(const engine::Collision& col, bool fromStayCollistion) {
  // Before the first frame there is no centre to aim at; the engine never calls this that early.
  if (!initialized_) return;
  // The limit is checked before the contacts are added, so a queue exactly at the limit still
  // accepts one more collision with all its contacts.
  if (QueueCount() > MaxDamageQueueCount) return;
  const int n = std::min(col.contactCount(), MaxContactPoints);

  const float impulseLength = col.impulse.magnitude();
  const float I = engine::math::Clamp(impulseLength * kImpulseScale, 0.0f, MaxImpulseMagnitude);
  const float V = col.relativeVelocity.magnitude();

  float massFactor = 1.0f;
  if (col.rigidbody && !col.rigidbody->isKinematic && RB_) {
    // A 15 kg object hitting a 1500 kg car gives r = 0.01 and a factor of 0.1. Above a ratio of
    // 0.1 the factor stays 1, as it does for kinematic bodies and for contacts without a body.
    const float r = engine::math::Clamp(col.rigidbody->mass / RB_->mass, 0.0f, 1.0f);
    if (r <= kLightBodyRatio) massFactor = std::sqrt(r);
  }

  // With DamageFactor 1, a contact at relative speed 0.8 is dropped. A persisting contact can also
  // qualify by impulse, because a car being crushed may have almost no relative speed.
  if (std::max(V, fromStayCollistion ? I : 0.0f) * DamageFactor <= 1.0f) return;

  const bool byImpulse = fromStayCollistion && I > V;
  engine::Vector3 f0, n0;
  if (byImpulse) {
    f0 = engine::Vector3::ClampMagnitude(col.impulse * kImpulseScale, MaxImpulseMagnitude);
    // The impulse direction doubles as the surface normal, so ApplyEntry sees a perfectly aligned
    // hit and does not reduce it as glancing.
    n0 = impulseLength > kTiny ? col.impulse / impulseLength : engine::Vector3::Zero();
  }

  const engine::Vector3 centre = CenterPoint();
  for (int i = 0; i < n; ++i) {
    const engine::ContactPoint& contact = col.contacts[static_cast<size_t>(i)];
    engine::Vector3 f = byImpulse ? f0 : col.relativeVelocity;
    engine::Vector3 normal = byImpulse ? n0 : contact.normal;
    // A persisting push may be reported from either side; it always dents inwards.
    if (fromStayCollistion && engine::Vector3::Dot(f, contact.point - centre) > 0.0f) {
      f = -f;
      normal = -normal;
    }
    DamageData data;
    data.DamagePoint = contact.point;
    data.DamageForce = f;
    data.SurfaceNormal = normal;
    data.MassFactor = massFactor;
    // Shares the hit among its contacts: with 4 contacts each carries 0.25. ApplyEntry uses this
    // share only for damageable objects; dents and panels take the full strength. With no contacts
    // the loop does not run, so n is not zero here.
    data.DamageMultiplier = 1.0f / static_cast<float>(n);
    DamageQueue_.push_back(data);
    if (EnableLogAndGizmo) {
      CurrentGizmoIndex_ = (CurrentGizmoIndex_ + 1) % static_cast<int>(GizmosData_.size());
      GizmosData_[static_cast<size_t>(CurrentGizmoIndex_)] = {contact.point, normal, f};
    }
  }
  if (EnableLogAndGizmo) {
    if (V > I || !fromStayCollistion)
      engine::Log::Info("relativeVelocity {0}", V);
    else
      engine::Log::Info("impuls {0}", I);
  }
  // The processing_ test prevents re-entry: a new contact raised from inside a pass is only
  // queued, because a nested pass would erase entries the outer one is still indexing.
  if (!fromStayCollistion && !processing_) ProcessQueue();
}

// Bypasses the queue limit and the strength threshold of OnCollision. The entry waits for the next
// pass.
void VehicleDamageController::AddDamageToQueue(const DamageData& data) {
  DamageQueue_.push_back(data);
}

void VehicleDamageController::ProcessQueue() {
  if (QueueCount() == 0) return;
  processing_ = true;
  // Cached noise values depend on NoiseSize, so a changed setting empties every cache; DentMesh
  // refills them when needed.
  if (noiseSizeOfCache_ != NoiseSize) {
    for (MeshWork& w : work_) w.noise.clear();
    noiseSizeOfCache_ = NoiseSize;
  }
  // Entries queued by a damage handler join the same pass while the limit lasts; the rest wait for
  // a later one.
  for (int applied = 0; applied < MaxContactPoints && QueueCount() > 0; ++applied) {
    // Copied: a handler of the event may queue more and move the storage.
    const DamageData data = DamageQueue_[queueHead_++];
    ApplyEntry(data);
  }
  // Consumed entries are removed before UploadChanges, so anything queued while objects take their
  // damage stays in the queue for the next pass.
  DamageQueue_.erase(DamageQueue_.begin(), DamageQueue_.begin() + static_cast<std::ptrdiff_t>(queueHead_));
  queueHead_ = 0;
  UploadChanges();
  processing_ = false;
}

// Gives each run of kBlock consecutive vertices a tight bounding box. The count rounds up, so a
// last, partly filled block is covered too. It has to be called again whenever Verts is replaced
// as a whole.
void VehicleDamageController::RebuildBlocks(size_t index) {
  const std::vector<engine::Vector3>& verts = DamageableMeshes_[index].Verts;
  MeshWork& w = work_[index];
  w.blocks.resize((verts.size() + MeshWork::kBlock - 1) / MeshWork::kBlock);
  for (size_t b = 0; b < w.blocks.size(); ++b) {
    MeshWork::Box& box = w.blocks[b];
    box.lo = box.hi = verts[b * MeshWork::kBlock];
    const size_t end = std::min(verts.size(), (b + 1) * MeshWork::kBlock);
    for (size_t i = b * MeshWork::kBlock + 1; i < end; ++i) {
      box.lo = engine::Vector3::Min(box.lo, verts[i]);
      box.hi = engine::Vector3::Max(box.hi, verts[i]);
    }
  }
}

void VehicleDamageController::DentMesh(size_t index, const engine::Vector3& pl, const engine::Vector3& step, float r2,
                                       const engine::CurveTable& falloff) {
  DamageMeshData& e = DamageableMeshes_[index];
  MeshWork& work = work_[index];
  engine::Vector3* verts = e.Verts.data();
  const size_t count = e.Verts.size();
  const float noiseSize = static_cast<float>(NoiseSize);
  // NaN differs from every number, itself included, so the first comparison for each vertex fails
  // and the noise is computed.
  if (UseNoise && work.noise.size() != count) work.noise.assign(count, {std::nanf(""), std::nanf(""), 0.0f});
  int hit[MeshWork::kBlock];
  float hitD2[MeshWork::kBlock];
  for (size_t b = 0; b < work.blocks.size(); ++b) {
    // Blocks of neighbouring vertices whose box is out of reach are skipped whole.
    MeshWork::Box& box = work.blocks[b];
    const float bx = std::max({box.lo.x - pl.x, 0.0f, pl.x - box.hi.x});
    const float by = std::max({box.lo.y - pl.y, 0.0f, pl.y - box.hi.y});
    const float bz = std::max({box.lo.z - pl.z, 0.0f, pl.z - box.hi.z});
    // Compares the squared distance from the hit to the nearest point of the box. With a zero
    // radius every block is skipped, which keeps the division by r2 below from being reached.
    if (!(bx * bx + by * by + bz * bz < r2)) continue;
    const int first = static_cast<int>(b * MeshWork::kBlock);
    const int last = static_cast<int>(std::min(count, (b + 1) * MeshWork::kBlock));
    // Gathered without a branch per vertex: dents are patchy along the vertex order.
    int hits = 0;
    for (int i = first; i < last; ++i) {
      const engine::Vector3& v = verts[i];
      const float dx = v.x - pl.x, dy = v.y - pl.y, dz = v.z - pl.z;
      const float d2 = dx * dx + dy * dy + dz * dz;
      // The index is written for every vertex, but the count advances only for those in reach, so
      // a miss is overwritten by the next one. At most kBlock entries are kept, which the arrays
      // hold.
      hit[hits] = i;
      hitD2[hits] = d2;
      hits += d2 < r2 ? 1 : 0;
    }
    for (int h = 0; h < hits; ++h) {
      const int i = hit[h];
      const engine::Vector3 v = verts[i];
      float q = 1.0f;
      if (UseNoise) {
        // The noise only reads x and y: a vertex pushed along z keeps its value.
        MeshWork::Noise& n = work.noise[static_cast<size_t>(i)];
        if (n.x != v.x || n.y != v.y) n = {v.x, v.y, engine::PerlinNoise(noiseSize * v.x, noiseSize * v.y)};
        // A noise value of 0.5 leaves the push unchanged; lower values weaken it and higher ones
        // strengthen it, which roughens the dent.
        q = n.value + 0.5f;
      }
      const engine::Vector3 moved = v + step * (falloff.Evaluate(hitD2[h] / r2) * q);
      verts[i] = moved;
      // The box only grows here, since the vertex's old position is not taken out. It may become
      // looser than needed, but it still contains all its vertices, so no block is skipped
      // wrongly.
      box.lo = engine::Vector3::Min(box.lo, moved);
      box.hi = engine::Vector3::Max(box.hi, moved);
      // The flag keeps a vertex hit by several entries in one pass from being listed twice. The
      // begin and end range covers every moved vertex for the partial upload.
      if (!work.isMoved[static_cast<size_t>(i)]) {
        work.isMoved[static_cast<size_t>(i)] = 1;
        work.moved.push_back(i);
        work.begin = std::min(work.begin, i);
        work.end = std::max(work.end, i + 1);
      }
      e.Damaged = true;
    }
  }
}

void VehicleDamageController::ApplyEntry(const DamageData& data) {
  const engine::Vector3& p = data.DamagePoint;
  float length = 0.0f;
  const engine::Vector3 fc = engine::Vector3::ClampMagnitude(data.DamageForce, MaxCollisionMagnitude);
  const engine::Vector3 u = DirectionOrZero(fc, &length);
  const float a = engine::math::Clamp01(engine::Vector3::Dot(data.SurfaceNormal, u));
  const engine::Vector3 c = DirectionOrZero(CenterPoint() - p);
  // Combines alignment with the surface normal and aim at the car's centre. A square hit aimed at
  // the centre gives 1 * (1 + 1) * 0.3 = 0.6. With alignment 0.05 and a sideways aim it gives
  // 0.015, which is discarded. A force pointing against the normal clamps to 0 and is discarded
  // too.
  const float k = a * (engine::Vector3::Dot(u, c) + 1.0f) * 0.3f;
  if (k <= kDiscardFactor) return;

  const float damage = length * DamageFactor * data.MassFactor;
  // A force at MaxCollisionMagnitude with both factors at 1 reaches exactly
  // MaxDeformRadiusInMaxMag; half that force reaches half as far.
  const float radius = MaxDeformRadiusInMaxMag * damage / MaxCollisionMagnitude;
  const float r2 = radius * radius;
  // Scales force to displacement: with DamageFactor 1 and k = 0.6, a force of 10 moves a vertex by
  // 0.06 before falloff, noise and DeformMultiplier.
  const float s = DamageFactor * k * 0.01f;
  static const engine::Curve kLinearFalloff = engine::Curve::Linear(0.0f, 1.0f, 1.0f, 0.0f);
  const engine::Curve& falloff = DamageDistanceCurve ? *DamageDistanceCurve : kLinearFalloff;
  // Strict comparisons against r2 keep a zero radius from reaching the division.
  auto w = [&](float d2) { return falloff.Evaluate(d2 / r2); };
  // Vertices read the falloff from a table (a cubic solve each would dominate the pass); the few
  // parts and objects evaluate the curve itself.
  falloffTable_.Update(falloff);

  for (size_t m = 0; m < DamageableMeshes_.size(); ++m) {
    DamageMeshData& e = DamageableMeshes_[m];
    const engine::Transform* t = e.Transform.get();
    if (!t || !e.Mesh) continue;
    const engine::Vector3 pl = t->InverseTransformPoint(p);
    const engine::Bounds reach(pl, engine::Vector3(2.0f * radius, 2.0f * radius, 2.0f * radius));
    if (!reach.Intersects(e.Mesh->bounds())) continue;
    const engine::Vector3 step = t->InverseTransformDirection(fc) * (s * DeformMultiplier);
    DentMesh(m, pl, step, r2, falloffTable_);
  }

  for (DamageableObjectData& d : DamageableObjects_) {
    const DamageableObject* o = d.DamageableObject.get();
    if (!o || o->IsDead()) continue;
    const float d2 = (o->transform().TransformPoint(o->LocalCenterPoint()) - p).sqrMagnitude();
    // Only recorded here; the damage reaches the object through ApplyDamage at the end of the
    // pass.
    if (d2 < r2) d.TrySetMaxDamage(damage * w(d2) * k * data.DamageMultiplier);
  }

  for (const auto& ref : MoveObjects_) {
    MoveableDO* o = ref.get();
    if (!o || o->IsDead()) continue;
    const float d2 = (o->transform().TransformPoint(o->LocalCenterPoint()) - p).sqrMagnitude();
    if (d2 < r2) o->MoveObject(o->transform().InverseTransformDirection(fc) * s * w(d2) * DeformMultiplier);
  }

  for (const auto& ref : DetachableObjects_) {
    DetachableObject* d = ref.get();
    if (!d) continue;
    const engine::Vector3 pd = d->transform().InverseTransformPoint(p);
    // Copied: a hit may loosen the part, and loosening is free to touch its own settings.
    const std::vector<engine::Vector3> points = d->DamageCheckPoints;
    for (const engine::Vector3& point : points) {
      const float d2 = (point - pd).sqrMagnitude();
      // Every check point within reach reports separately, so a panel with several points near the
      // hit receives several forces from one entry.
      if (d2 < r2) d->SetDamageForce(damage * k * w(d2));
    }
  }

  // Discarded glancing entries return earlier and raise no event. Handlers run before the upload,
  // so the meshes do not show this dent yet.
  OnDamageAction.SafeInvoke(data);
}

void VehicleDamageController::MarkAllMoved(size_t index) {
  MeshWork& w = work_[index];
  w.all = true;
  w.begin = 0;
  w.end = static_cast<int>(DamageableMeshes_[index].Verts.size());
}

// Writes Verts to the mesh, then refreshes normals, bounds and collider as asked, and finally
// clears the change tracking. With nothing moved, begin and end both become the vertex count and
// no positions are sent.
void VehicleDamageController::UploadMesh(size_t index, bool recalculateNormalsAndBounds, bool rebuildCollider) {
  DamageMeshData& e = DamageableMeshes_[index];
  MeshWork& w = work_[index];
  if (e.Mesh) {
    if (e.Mesh->vertexCount() == static_cast<int>(e.Verts.size())) {
      // Only the touched run goes to the mesh, so the renderer re-sends just that range.
      const int begin = std::min(w.begin, static_cast<int>(e.Verts.size()));
      const int end = std::max(begin, w.end);
      if (end > begin)
        e.Mesh->SetPositions(begin, std::span<const engine::Vector3>(e.Verts.data() + begin, e.Verts.data() + end));
    } else {
      e.Mesh->SetPositions(e.Verts);
      w.all = true;
    }
    if (recalculateNormalsAndBounds && CalculateNormals) {
      // Around the dent only, unless the shape moved elsewhere without new normals.
      if (w.normalsReady && !w.all)
        e.Mesh->RecalculateNormals(w.moved);
      else
        e.Mesh->RecalculateNormals();
      w.normalsReady = true;
    } else if (w.all || !w.moved.empty()) {
      // Positions changed while normals were left alone, so a local update would no longer be
      // enough; the next recalculation covers the whole mesh.
      w.normalsReady = false;
    }
    if (recalculateNormalsAndBounds) e.Mesh->RecalculateBounds();
  }
  if (rebuildCollider)
    if (engine::MeshCollider* collider = e.MeshCollider.get()) {
      // The collider may already hold this very mesh, so it is cleared first to make the second
      // call a real change.
      collider->SetMesh(nullptr);
      collider->SetMesh(e.Mesh);
    }
  // Clears only the flags that were set, so the cost follows the size of the dent and not of the
  // mesh. Skipping this would keep those vertices out of the next moved list.
  for (int i : w.moved) w.isMoved[static_cast<size_t>(i)] = 0;
  w.moved.clear();
  w.all = false;
  w.begin = INT_MAX;
  w.end = 0;
}

void VehicleDamageController::UploadChanges() {
  for (size_t i = 0; i < DamageableMeshes_.size(); ++i) {
    DamageMeshData& e = DamageableMeshes_[i];
    if (!e.Damaged) continue;
    UploadMesh(i, true, true);
    e.Damaged = false;
  }
  // Runs after the meshes, and for every object, including those no entry of this pass reached.
  for (DamageableObjectData& d : DamageableObjects_) d.ApplyDamage();
}

void VehicleDamageController::ResetMeshes() {
  for (size_t i = 0; i < DamageableMeshes_.size(); ++i) {
    DamageMeshData& e = DamageableMeshes_[i];
    if (!e.Mesh) continue;
    e.Verts = e.InitialVerts;
    // The boxes grew around dented positions and may not contain the restored ones, so they are
    // rebuilt before another dent relies on them.
    RebuildBlocks(i);
    MarkAllMoved(i);
    UploadMesh(i, true, true);
    e.Damaged = false;
  }
}

// Copies tuning values only; meshes, queued damage and ignore lists stay as they are. The distance
// curve is shared with the other controller, while the restore curve is duplicated. If the other
// has no distance curve, ApplyEntry uses its linear falloff.
void VehicleDamageController::CopySettings(const VehicleDamageController& other) {
  DamageFactor = other.DamageFactor;
  MaxCollisionMagnitude = other.MaxCollisionMagnitude;
  MaxImpulseMagnitude = other.MaxImpulseMagnitude;
  MaxDeformRadiusInMaxMag = other.MaxDeformRadiusInMaxMag;
  DeformMultiplier = other.DeformMultiplier;
  DamageDistanceCurve = other.DamageDistanceCurve;
  MaxContactPoints = other.MaxContactPoints;
  MaxDamageQueueCount = other.MaxDamageQueueCount;
  UseNoise = other.UseNoise;
  NoiseSize = other.NoiseSize;
  CalculateNormals = other.CalculateNormals;
  MoveCarWhileRestoring = other.MoveCarWhileRestoring;
  SmoothMeshRestore = other.SmoothMeshRestore;
  SmoothRestoreCurve =
      other.SmoothRestoreCurve ? std::make_shared<engine::Curve>(other.SmoothRestoreCurve->keys()) : nullptr;
  SmoothRestoreSpeed = other.SmoothRestoreSpeed;
}

}  // namespace game
