#pragma once
// Turns a vehicle's contacts into dents and broken parts. Contacts are queued as DamageData; each
// processing pass (every physics step, and at once after a first contact) applies up to
// MaxContactPoints entries: the body meshes and their mesh colliders are pushed in around the
// contact, the strongest hit per pass goes to each DamageableObject, MoveableDO trim is shoved and
// DetachableObject panels are worn loose. Changed meshes are uploaded once per pass, their normals
// recomputed around the dent only; the mesh colliders it deforms get a hull sample
// (MeshCollider::hullSampleVertices, 256 unless set) so their rebuild after each pass stays cheap.
//
// RestoreCar puts everything back, at once or as an animation that lifts the car, refits the
// detached parts one by one and morphs the bodywork back with a little overshoot.
#include <array>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/curve.h"
#include "engine/core/mesh.h"
#include "engine/core/vector3.h"
#include "engine/physics/collision.h"
#include "engine/run/event.h"
#include "engine/run/sequence.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "game/damage/damage_data.h"
#include "game/damage/damageable_object_data.h"
#include "game/vehicle/vehicle_controller.h"

namespace engine {
class MeshCollider;
class MeshFilter;
class RigidBody;
class Transform;
}  // namespace engine

namespace game {

class DetachableObject;
class MoveableDO;

// One deformable mesh: the vehicle's own copy, its undamaged and current vertices (mesh-local).
struct DamageMeshData {
  engine::Ref<engine::Transform> Transform;
  engine::Ref<engine::MeshCollider> MeshCollider;  // rebuilt from Mesh after a change; none when absent
  bool Damaged = false;                            // Verts changed since the last upload
  std::vector<engine::Vector3> InitialVerts;       // never changed after initialisation
  std::vector<engine::Vector3> Verts;              // edited in place
  std::shared_ptr<engine::Mesh> Mesh;              // displayed and/or collided
};

class VehicleDamageController : public engine::Component, public IVehicleDamageRestore {
 public:
  struct GizmoData {
    engine::Vector3 ContactPoint;
    engine::Vector3 Normal;
    engine::Vector3 Force;
  };

  float DamageFactor = 1.0f;             // overall strength: threshold, damage and dent size
  float MaxCollisionMagnitude = 50.0f;   // m/s; longer impact vectors are shortened to this
  float MaxImpulseMagnitude = 35.0f;     // clamp of the scaled (x 0.001) impulse of persisting contacts
  float MaxDeformRadiusInMaxMag = 3.0f;  // m: dent radius at MaxCollisionMagnitude
  float DeformMultiplier = 0.3f;         // scale of vertex and part displacement
  // Falloff over (distance / dent radius)^2: 1 at the contact, about 0 at the radius. Templates set
  // their own; the default falls linearly from 1 to 0.
  std::shared_ptr<engine::Curve> DamageDistanceCurve = DefaultDamageDistanceCurve();
  int MaxContactPoints = 3;           // contacts taken per collision, and entries applied per pass
  int MaxDamageQueueCount = 200;      // new collisions are ignored while the queue holds more
  bool UseNoise = true;               // modulate vertex displacement with Perlin noise
  int NoiseSize = 10;                 // noise frequency (1/m)
  bool CalculateNormals = true;       // recompute normals after a dent and a restore
  bool MoveCarWhileRestoring = true;  // restore lifts the car 1 m and sets it upright
  bool SmoothMeshRestore = true;      // restore animates instead of snapping
  std::shared_ptr<engine::Curve> SmoothRestoreCurve = DefaultSmoothRestoreCurve();
  float SmoothRestoreSpeed = 2.0f;  // restore progress per second

  std::vector<engine::Ref<engine::MeshFilter>> IgnoreDeformMeshes;
  std::vector<engine::Ref<engine::MeshCollider>> IgnoreDeformColliders;
  // Meshes and colliders strictly below these transforms are never deformed.
  std::vector<engine::Ref<engine::Transform>> IgnoreFindInChildsMeshesAndColliders;
  bool EnableLogAndGizmo = false;

  // Raised for every applied entry, with the entry as it was dequeued.
  engine::Event<const DamageData&> OnDamageAction;

  // Eases below 0 first, past 1 later, and ends at exactly 1: the panels spring back.
  static std::shared_ptr<engine::Curve> DefaultSmoothRestoreCurve();

  void OnStart() override;
  void OnStep() override;
  void OnContactBegin(const engine::Collision& collision) override;
  void OnContactStay(const engine::Collision& collision) override;

  // The engine's contact notifications land here; loose detachable parts forward their first
  // contacts too (fromStayCollistion false).
  void OnCollision(const engine::Collision& col, bool fromStayCollistion);
  // Appends the entry as given; applied with the next pass.
  void AddDamageToQueue(const DamageData& data);
  void RestoreCar() override;
  // Every setting except the ignore lists and EnableLogAndGizmo; the distance curve is shared, the
  // restore curve copied.
  void CopySettings(const VehicleDamageController& otherController);

  // World centre of the deformable meshes.
  engine::Vector3 CenterPoint() const;
  engine::Vector3 LocalCenterPoint() const { return LocalCenterPoint_; }
  float InitialMass() const { return InitialMass_; }
  // The undamaged car's mass (kg), given back on restore; a re-tuned car sets its new one.
  void SetInitialMass(float mass) { InitialMass_ = mass; }
  bool IsInitialized() const { return initialized_; }
  int QueueCount() const { return static_cast<int>(DamageQueue_.size() - queueHead_); }
  const std::vector<DamageMeshData>& DamageableMeshes() const { return DamageableMeshes_; }
  const std::vector<engine::Ref<DetachableObject>>& DetachableObjects() const { return DetachableObjects_; }
  const std::vector<DamageableObjectData>& DamageableObjects() const { return DamageableObjects_; }
  const std::vector<engine::Ref<MoveableDO>>& MoveObjects() const { return MoveObjects_; }
  const std::array<GizmoData, 20>& GizmosData() const { return GizmosData_; }
  // True while an animated restore runs.
  bool IsRestoring() const;

 private:
  // Per-mesh scratch that keeps a pass cheap: what moved since the last upload (so the mesh
  // recomputes normals only around the dent) and the noise of each vertex at its current x/y.
  struct MeshWork {
    static constexpr size_t kBlock = 64;  // vertices per reach box
    struct Box {
      engine::Vector3 lo, hi;
    };
    std::vector<Box> blocks;  // around each run of kBlock vertices of Verts; grown as they move
    int begin = INT_MAX;      // vertex range [begin, end) edited since the last upload
    int end = 0;
    bool all = false;        // every vertex may have changed
    std::vector<int> moved;  // vertices edited since the last upload, each once
    std::vector<std::uint8_t> isMoved;
    struct Noise {
      float x, y, value;
    };
    std::vector<Noise> noise;   // empty until the first noisy dent
    bool normalsReady = false;  // the mesh's normals match Verts but for `moved`: a partial update will do
  };

  static std::shared_ptr<engine::Curve> DefaultDamageDistanceCurve();
  void Initialize();
  void ProcessQueue();
  void ApplyEntry(const DamageData& data);
  void RebuildBlocks(size_t index);
  void DentMesh(size_t index, const engine::Vector3& pl, const engine::Vector3& step, float r2,
                const engine::CurveTable& falloff);
  void UploadChanges();
  // Pushes Verts into the mesh (the touched range only), then bounds, normals and the collider as asked.
  void UploadMesh(size_t index, bool recalculateNormalsAndBounds, bool rebuildCollider);
  void MarkAllMoved(size_t index);
  // Every mesh back to its initial vertices, uploaded.
  void ResetMeshes();
  void RestoreInstant();
  engine::Sequence RestoreSmooth();
  engine::Sequence LiftCar();

  engine::Ref<engine::Transform> TR_;
  engine::Ref<engine::RigidBody> RB_;
  std::vector<DamageMeshData> DamageableMeshes_;
  std::vector<engine::Ref<DetachableObject>> DetachableObjects_;
  std::vector<DamageableObjectData> DamageableObjects_;
  std::vector<engine::Ref<MoveableDO>> MoveObjects_;
  engine::Vector3 LocalCenterPoint_;
  // First in, first out: entries before queueHead_ are spent. Kept as a vector so a pass allocates
  // nothing once the queue has grown.
  std::vector<DamageData> DamageQueue_;
  size_t queueHead_ = 0;
  float InitialMass_ = 0.0f;
  int CurrentGizmoIndex_ = 0;
  std::array<GizmoData, 20> GizmosData_{};
  std::vector<MeshWork> work_;  // parallel to DamageableMeshes_
  int noiseSizeOfCache_ = 0;
  // DamageDistanceCurve as sampled for the vertex loop; resampled when its keys change.
  engine::CurveTable falloffTable_;
  engine::SequenceHandle restore_;
  bool initialized_ = false;
  bool processing_ = false;       // inside a pass: first contacts wait for the next one
  bool liftedKinematic_ = false;  // the running restore made the body kinematic
};

}  // namespace game
