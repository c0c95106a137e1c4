#pragma once
// Private to engine/physics: the Bullet side of worlds, bodies and colliders. Never include this
// from a public header.
//
// Every btCollisionObject the engine creates carries userIndex3 == kObjectTagMagic and a user pointer
// to its ObjectTag; objects added by other code (without the magic) are left to Bullet's own filter.
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <map>
#include <span>
#include <vector>

#include "engine/core/quaternion.h"
#include "engine/core/vector3.h"
#include "engine/physics/collider.h"
#include "engine/physics/layers.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/scene/ref.h"

namespace engine::detail {

inline btVector3 ToBt(const Vector3& v) {
  return {v.x, v.y, v.z};
}
inline Vector3 FromBt(const btVector3& v) {
  return {v.x(), v.y(), v.z()};
}
inline btQuaternion ToBt(const Quaternion& q) {
  return {q.x, q.y, q.z, q.w};
}
inline Quaternion FromBt(const btQuaternion& q) {
  return {q.x(), q.y(), q.z(), q.w()};
}
inline btTransform ToBt(const Vector3& p, const Quaternion& q) {
  return btTransform(ToBt(q), ToBt(p));
}

inline constexpr int kObjectTagMagic = 0x43524d50;  // "CRMP"
// A body's compound shape carries userIndex == kBodyShapeMagic and its BodyState as user pointer.
inline constexpr int kBodyShapeMagic = 0x43524d42;  // "CRMB"
// Pairs whose surfaces are closer than this count as touching (m).
inline constexpr float kContactOffset = 0.01f;

struct BodyState;
struct ColliderState;
struct WorldState;

enum class Motion { Static, Kinematic, Dynamic };

// What an engine btCollisionObject stands for.
struct ObjectTag {
  BodyState* body = nullptr;          // a body's compound, or the body a trigger rides on
  ColliderState* collider = nullptr;  // a static collider or a trigger (null for a body's compound)
};

struct ColliderState {
  explicit ColliderState(Collider& c) : owner(&c), self(&c) {}
  ~ColliderState();

  Collider* owner;
  Ref<Collider> self;
  WorldState* world = nullptr;  // registered in
  std::uint64_t serial = 0;     // order of registration in that world: the deterministic sort key
  BodyState* body = nullptr;    // attached to (its body may be a disabled one: then not simulated)
  bool resolved = false;        // body attachment up to date

  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btCollisionObject> object;  // own object: static colliders and triggers
  ObjectTag tag;
  int childIndex = -1;      // index in the body's compound, -1 when not a compound child
  btTransform localToBody;  // pose relative to the body's object frame (m, unscaled)
  ShapeKey builtKey;
  Vector3 builtScale;
  bool built = false;
  bool builtTrigger = false;
  bool builtOnBody = false;
  bool builtStandIn = false;  // stands in for its body (standIn on a body's collider)
  std::uint64_t syncedVersion = ~0ull;
  bool inSync = false;  // scratch of the blended-pose writes
  int layer = 0;

  bool isTrigger() const { return builtTrigger; }
  Motion motion() const;
  // World pose of the shape's origin from the Transform.
  btTransform PoseFromTransform() const;
};

struct BodyState {
  explicit BodyState(RigidBody& b);
  ~BodyState();

  RigidBody* owner;
  Ref<RigidBody> self;
  WorldState* world = nullptr;

  std::unique_ptr<btRigidBody> rb;
  std::unique_ptr<btCompoundShape> compound;
  btEmptyShape empty;
  ObjectTag tag;
  std::vector<ColliderState*> attached;  // every collider resolved to this body
  std::vector<ColliderState*> children;  // compound children, by index
  bool inDynamicsWorld = false;
  bool compoundDirty = true;
  LayerMask layers;         // of its compound children
  bool hasStandIn = false;  // some compound child stands in for it against other bodies
  // World boxes of the compound children, by index, worked out in contact gathering pass piecesPass
  // (WorldState::gatherPass): a heap of cars hands many stand-in contact points a sub-step to the
  // pieces, and each point tests every box.
  std::vector<btVector3> pieceLo, pieceHi;
  std::uint64_t piecesPass = ~0ull;

  // Object frame -> centre-of-mass frame (the btRigidBody's frame).
  btTransform comFrame = btTransform::getIdentity();
  Vector3 principalMoments{1, 1, 1};
  Quaternion principalRotation;
  bool customInertia = false;
  Vector3 customMoments;
  Quaternion customRotation;

  std::uint64_t syncedVersion = ~0ull;
  // Drawing between steps: the transform shows the blend of the last two step poses; shownVersion
  // is its pose version right after that write, so a later game move can be told apart.
  bool showsBlend = false;
  std::uint64_t shownVersion = 0;
  bool inSync = false;  // scratch of the pose writes below
  // Settings last pushed to Bullet.
  float builtMass = -1;
  bool builtKinematic = false;
  std::uint32_t builtConstraints = ~0u;
  Vector3 builtCom;
  CollisionDetection builtCcd = CollisionDetection::Discrete;

  // Requests gathered between steps (world space).
  Vector3 force, torque;                      // N, N m: over the step
  Vector3 acceleration, angularAcceleration;  // m/s², rad/s²: over the step
  Vector3 impulse, angularImpulse;            // N s, N m s: at once
  Vector3 velocityChange, angularVelocityChange;
  bool hasMoveTarget = false;
  Vector3 movePosition;
  Quaternion moveRotation;
  bool hasMoveRotation = false;
  btTransform kinematicStart, kinematicTarget;  // centre-of-mass frames over the current step

  // Before the step, for contact relative velocities.
  Vector3 preVelocity, preAngularVelocity, preCom;

  Motion motion() const { return owner->isKinematic ? Motion::Kinematic : Motion::Dynamic; }
  // Object pose from Bullet's centre-of-mass transform.
  btTransform ObjectPose() const { return rb->getWorldTransform() * comFrame.inverse(); }
  bool hasPendingForces() const;
  // Sets the Transform and Bullet's pose at once (velocities kept).
  void Teleport(const Vector3& p, const Quaternion& q);
  void ClearPending();
};

// A touching pair, its lower registration serial first. Pairs are kept and their contact events
// dispatched in serial order, never in pointer or hash order, so two runs of the same scene see the
// same callbacks in the same order (damage and scoring depend on that order).
struct PairKey {
  ColliderState* a;
  ColliderState* b;
  bool operator==(const PairKey&) const = default;
};
struct PairKeyLess {
  bool operator()(const PairKey& x, const PairKey& y) const;
};

// Contact data seen from side a.
struct PairPoint {
  Vector3 pointOnB, pointOnA;
  Vector3 normalTowardA;  // from b toward a
  float separation;
};

struct PairInfo {
  Ref<Collider> a, b;
  bool trigger = false;
  bool touchingBefore = false;  // at the end of the previous step
  bool touchingNow = false;
  int lastSubStep = -1;
  Vector3 impulseOnA;
  std::vector<PairPoint> points;
};

struct Hook {
  int id;
  StepPhase phase;
  PhysicsWorld::StepHook step;
  PhysicsWorld::BodyHook bodyRemoved;
};

class OverlapFilter : public btOverlapFilterCallback {
 public:
  explicit OverlapFilter(WorldState& w) : world_(w) {}
  bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override;

 private:
  WorldState& world_;
};

struct WorldState {
  explicit WorldState(PhysicsWorld& w);
  ~WorldState();

  PhysicsWorld& owner;
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld dynamics{&dispatcher, &broadphase, &solver, &config};
  OverlapFilter filter{*this};
  CollisionMatrix matrix;
  bool matrixChanged = false;

  std::vector<ColliderState*> colliders;
  std::vector<BodyState*> bodies;
  // Scratch of the step, kept so a step allocates nothing once warm.
  struct WriteBack {
    int depth;
    size_t index;
    BodyState* body;
  };
  std::vector<ColliderState*> syncColliders;
  std::vector<BodyState*> syncBodies;
  std::vector<std::pair<BodyState*, btVector3>> sweptScratch;
  std::vector<WriteBack> writeBackScratch;
  std::vector<std::pair<int, BodyState*>> blendOrder;  // scratch: (depth, body), outer bodies first
  std::map<PairKey, PairInfo, PairKeyLess> pairs;
  std::uint64_t nextColliderSerial = 1;
  // End / exit notices of pairs whose collider left the world, dispatched after the next step.
  struct Parted {
    Ref<Collider> a, b;
    bool trigger;
  };
  std::vector<Parted> parted;
  std::vector<Hook> hooks;
  int nextHookId = 1;
  std::int64_t steps = 0;
  std::int64_t syncedStep = -1, syncedFrame = -1;
  bool stepping = false;

  void Register(ColliderState& c);
  void Unregister(ColliderState& c);
  void Register(BodyState& b);
  void Unregister(BodyState& b);

  void Sync();
  void SyncCollider(ColliderState& c);
  void SyncBody(BodyState& b);
  void Resolve(ColliderState& c);
  void BuildColliderShape(ColliderState& c, const Vector3& scale);
  void PlaceOwnObject(ColliderState& c);
  void AddOwnObject(ColliderState& c);
  void RemoveOwnObject(ColliderState& c);
  void RebuildCompound(BodyState& b);
  void ApplyBodySettings(BodyState& b);
  void AddBodyToDynamics(BodyState& b);
  void RemoveBodyFromDynamics(BodyState& b);
  void DetachFromBody(ColliderState& c);
  void ClearCompound(BodyState& b);
  void DropPairsOf(ColliderState& c);
  void RefreshProxy(btCollisionObject* o);
  void PlaceRidingTriggers();
  // Blended poses for drawing (physics_world_blend.cpp).
  void ShowBlendedPoses(float alpha);
  void RestoreSteppedPoses();
  void MarkInSync();
  void KeepInSync();

  void StepWorld(float dt);
  void GatherContacts(int subStep);
  // The detailed colliders of a stand-in's body at a contact `point` (world): those whose box lies
  // within kPieceReach of it, else the nearest; the stand-in itself when the body has none. Returns
  // how many were written to `out`.
  static constexpr float kPieceReach = 0.05f;  // m
  static constexpr int kMaxPieces = 16;
  int PiecesAt(ColliderState* standIn, const btVector3& point, std::span<ColliderState*> out);
  std::uint64_t gatherPass = 0;  // counts GatherContacts calls: the age of the bodies' piece boxes
  void SweepBack(BodyState& b, const btVector3& from);
  void Dispatch(float dt);
  void RunHooks(StepPhase phase, float dt);

  LayerMask LayersOf(const ObjectTag& t) const;
  bool LayersCollide(LayerMask a, LayerMask b) const;
  // The collider a manifold point or query hit refers to, from the object and the child index.
  static ColliderState* ColliderOf(const btCollisionObject* o, int childIndex);
  static const ObjectTag* TagOf(const btCollisionObject* o);
  // The body a collider moves with while that body is simulated; none for static colliders.
  static RigidBody* SimulatedBody(const ColliderState* c);
};

// For engine/physics code (joints, wheels): the Bullet objects behind the public types.
inline btRigidBody* BulletBody(const RigidBody& body) {
  BodyState* s = body.state();
  return s && s->world && s->inDynamicsWorld ? s->rb.get() : nullptr;
}
inline btDiscreteDynamicsWorld* BulletWorld(PhysicsWorld& world) {
  return &world.state().dynamics;
}

}  // namespace engine::detail
