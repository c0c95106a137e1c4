// Queries and the public face of a world.
#include "engine/physics/physics_world.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/physics/bullet_glue.h"
#include "engine/physics/collision.h"
#include "engine/physics/physics_system.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene.h"

namespace engine {
namespace detail {

// ---------------------------------------------------------------------------------------------
// Queries

namespace {

// Decides in two stages what a query may hit. Proxy() cheaply rejects whole objects before their
// shapes are tested; Accept() then judges the single collider that was hit, since the colliders of
// one body can differ in layer and trigger setting.
struct QueryFilter {
  LayerMask mask;
  bool triggers;
  const BodyState* ignore;

  bool Proxy(btBroadphaseProxy* proxy) const {
    const ObjectTag* t = WorldState::TagOf(static_cast<btCollisionObject*>(proxy->m_clientObject));
    if (!t) return false;
    if (t->collider) {
      if (!triggers && t->collider->isTrigger()) return false;
      if (ignore && t->body == ignore) return false;
      return mask.Contains(t->collider->layer);
    }
    // A body passes when any of its layers is in the mask. Which of its colliders counts is only
    // known once Accept() gets the child index.
    if (!t->body || (ignore && t->body == ignore)) return false;
    return !(t->body->layers & mask).empty();
  }
  ColliderState* Accept(const btCollisionObject* o, int childIndex) const {
    ColliderState* c = WorldState::ColliderOf(o, childIndex);
    // Null tells the collectors to drop the hit and carry on.
    if (!c || c->builtStandIn || !c->owner->IsLive() || !mask.Contains(c->layer)) return nullptr;
    if (!triggers && c->isTrigger()) return nullptr;
    if (ignore && c->body == ignore) return nullptr;
    return c;
  }
};

RaycastHit MakeHit(ColliderState* c, const btVector3& point, const btVector3& normal, float distance, int triangle) {
  RaycastHit h;
  h.collider = c->owner;
  h.point = FromBt(point);
  // A zero normal has no direction, and normalising it would divide by zero, so it is passed on as
  // it is.
  h.normal = FromBt(normal.fuzzyZero() ? normal : normal.normalized());
  h.distance = distance;
  h.rigidbody = WorldState::SimulatedBody(c);
  h.triangleIndex = c->tag.collider ? triangle : -1;
  return h;
}

// Bullet's convex ray test stops within a tolerance relative to the shape's size: on a 400 m floor
// box that is 4 cm, enough to tilt a car and make its wheels jitter. Boxes get an exact slab test.
bool RefineBoxHit(const ColliderState& c, const btVector3& from, const btVector3& to, btScalar& fraction,
                  btVector3& normal) {
  // Whenever this returns false, fraction and normal are left as the caller set them, so the
  // caller can keep the values it had.
  if (!c.shape || c.shape->getShapeType() != BOX_SHAPE_PROXYTYPE) return false;
  btTransform pose;
  if (c.object) {
    pose = c.object->getWorldTransform();
  } else if (c.body && c.body->rb && c.body->compound && c.childIndex >= 0 &&
             c.childIndex < c.body->compound->getNumChildShapes()) {
    // A collider inside a body's compound has no transform of its own in Bullet; its pose is the
    // body's times that of the child.
    pose = c.body->rb->getWorldTransform() * c.body->compound->getChildTransform(c.childIndex);
  } else {
    return false;
  }
  const btVector3 half = static_cast<const btBoxShape&>(*c.shape).getHalfExtentsWithMargin();
  const btTransform inv = pose.inverse();
  // In the box's own space the faces lie at plus and minus half on each axis. d keeps the full
  // length of the ray, so the values computed below are fractions of from..to and compare directly
  // with Bullet's.
  const btVector3 a = inv(from), d = inv(to) - a;
  btScalar enter = 0, exit = 1;
  int axis = -1;
  btScalar side = 0;
  for (int i = 0; i < 3; ++i) {
    // A ray parallel to this pair of faces never crosses them: it misses if it runs outside them,
    // otherwise this axis sets no limit. This also avoids dividing by zero.
    if (std::abs(d[i]) < 1e-12f) {
      if (a[i] < -half[i] || a[i] > half[i]) return false;
      continue;
    }
    // For half = 1, a = 3 and d = -4 this gives t0 = 1 and t1 = 0.5. The swap makes 0.5 the entry,
    // and the side becomes +1 because the ray comes in through the upper face.
    btScalar t0 = (-half[i] - a[i]) / d[i], t1 = (half[i] - a[i]) / d[i];
    btScalar s = -1;
    if (t0 > t1) {
      std::swap(t0, t1);
      s = 1;
    }
    if (t0 > enter) {
      enter = t0;
      axis = i;
      side = s;
    }
    // The ray is inside the box only while it is between all three pairs of faces, so the latest
    // entry must not come after the earliest exit. As exit starts at 1, a box beyond the end of
    // the ray is a miss too.
    exit = std::min(exit, t1);
    if (enter > exit) return false;
  }
  if (axis < 0) return false;  // starts inside: keep Bullet's answer
  btVector3 local(0, 0, 0);
  local[axis] = side;
  // The axis entered last is the face that was hit; its normal is turned into world space.
  fraction = enter;
  normal = pose.getBasis() * local;
  return true;
}

// Collects ray hits, either the nearest one or, with all set, one per collider. Hits come in two
// ways, from the exact box test in needsCollision() and from Bullet through addSingleResult(), and
// both end in Record(). from and to must be set before the ray test, because the box test reads
// them.
struct RayCollector : btCollisionWorld::RayResultCallback {
  QueryFilter filter;
  btVector3 from, to;
  bool all = false;
  std::optional<RaycastHit> nearest;
  std::vector<std::pair<ColliderState*, RaycastHit>> hits;

  // Boxes with an object of their own (static colliders, triggers) are tested exactly here instead of
  // by Bullet's convex ray test, which misses far from the centre of a long box (a runway).
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    if (!filter.Proxy(proxy)) return false;
    const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    const ObjectTag* tag = WorldState::TagOf(object);
    ColliderState* c = tag ? tag->collider : nullptr;
    // Everything else goes on to Bullet's own ray test, including boxes that are part of a body's
    // compound.
    if (!c || !c->object || !c->shape || c->shape->getShapeType() != BOX_SHAPE_PROXYTYPE) return true;
    btScalar fraction = 1;
    btVector3 normal;
    if ((c = filter.Accept(object, -1)) && RefineBoxHit(*c, from, to, fraction, normal))
      // Bullet asks this through a const callback it owns no other way to answer; we own the object.
      const_cast<RayCollector*>(this)->Record(c, object, fraction, normal, -1);
    // The box has been dealt with, so Bullet must not test it again. A ray that starts inside it
    // records no hit.
    return false;
  }

  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    // For a compound, Bullet puts the index of the child in m_triangleIndex, and Accept() uses it
    // to find the collider. Shapes without such information give -1.
    const int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    ColliderState* c = filter.Accept(r.m_collisionObject, index);
    // Returning the unchanged fraction keeps the ray at its present length, so a rejected collider
    // does not hide what lies behind it.
    if (!c) return m_closestHitFraction;
    btVector3 normal = normalInWorldSpace ? r.m_hitNormalLocal
                                          : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    btScalar fraction = r.m_hitFraction;
    RefineBoxHit(*c, from, to, fraction, normal);  // boxes inside a body's compound
    Record(c, r.m_collisionObject, fraction, normal, index);
    return m_closestHitFraction;
  }

  void Record(ColliderState* c, const btCollisionObject* object, btScalar fraction, const btVector3& normal,
              int index) {
    // Bullet's own comparison does not cover the exact box hits or the refined fractions, so the
    // nearest hit is enforced here.
    if (!all && fraction >= m_closestHitFraction) return;
    RaycastHit h = MakeHit(c, from.lerp(to, fraction), normal, (to - from).length() * fraction, index);
    m_collisionObject = object;
    if (all) {
      // A triangle mesh can be hit on several triangles; its collider keeps a single entry, the
      // closest.
      auto it = std::find_if(hits.begin(), hits.end(), [c](auto& e) { return e.first == c; });
      if (it == hits.end())
        hits.push_back({c, h});
      else if (h.distance < it->second.distance)
        it->second = h;
      return;
    }
    // Shortens the ray for the tests that follow. With all set this is not reached, so the ray
    // keeps its full length and farther colliders are still found.
    m_closestHitFraction = fraction;
    nearest = h;
  }
};

// Keeps the nearest hit of a swept shape. length must be set to the length of the sweep, since
// Bullet reports only fractions of it.
struct SweepCollector : btCollisionWorld::ConvexResultCallback {
  QueryFilter filter;
  float length = 0;
  std::optional<RaycastHit> nearest;

  bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.Proxy(proxy); }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    const int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    ColliderState* c = filter.Accept(r.m_hitCollisionObject, index);
    // The fraction is left alone, so a surface farther along the sweep can still be the hit.
    if (!c || r.m_hitFraction <= 0.0f) return m_closestHitFraction;  // overlapping at the start
    const btVector3 normal = normalInWorldSpace
                                 ? r.m_hitNormalLocal
                                 : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    m_closestHitFraction = r.m_hitFraction;
    // The distance is how far the centre of the shape travelled, not how far away the contact
    // point is: a 10 m sweep stopped at 0.3 gives 3 m.
    nearest = MakeHit(c, r.m_hitPointLocal, normal, length * r.m_hitFraction, index);
    return r.m_hitFraction;
  }
};

// Gathers the colliders that touch a probe object, each listed once.
struct OverlapCollector : btCollisionWorld::ContactResultCallback {
  QueryFilter filter;
  const btCollisionObject* query = nullptr;
  std::vector<ColliderState*> found;
  bool stopAtFirst = false;

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    // Further objects are refused once something was found. The contacts of the object being
    // tested at that moment may still add to the list.
    if (stopAtFirst && !found.empty()) return false;
    return filter.Proxy(proxy);
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                           const btCollisionObjectWrapper* w1, int, int index1) override {
    // Bullet also reports points that are near but still apart; a positive distance is such a gap.
    if (cp.getDistance() > 0) return 0;
    // The probe can be on either side of the pair, so the other side supplies both the object and
    // the child index.
    const bool firstIsQuery = w0->getCollisionObject() == query;
    const btCollisionObject* o = firstIsQuery ? w1->getCollisionObject() : w0->getCollisionObject();
    ColliderState* c = filter.Accept(o, firstIsQuery ? index1 : index0);
    // One collider can touch the probe at several points.
    if (c && std::find(found.begin(), found.end(), c) == found.end()) found.push_back(c);
    return 0;
  }
};

}  // namespace

}  // namespace detail

// ---------------------------------------------------------------------------------------------
// PhysicsWorld

using detail::FromBt;
using detail::ToBt;

PhysicsWorld::PhysicsWorld(Scene& scene) : scene_(scene), state_(std::make_unique<detail::WorldState>(*this)) {}

PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
  if (layerA < 0 || layerA >= Layers::kCount || layerB < 0 || layerB >= Layers::kCount) {
    Log::Error("IgnoreLayerCollision: layers {0} and {1} must be 0..31", layerA, layerB);
    return;
  }
  // A call that changes nothing must not raise matrixChanged.
  if (state_->matrix.Ignores(layerA, layerB) == ignore) return;
  state_->matrix.SetIgnore(layerA, layerB, ignore);
  state_->matrixChanged = true;
}

bool PhysicsWorld::GetIgnoreLayerCollision(int layerA, int layerB) const {
  return state_->matrix.Ignores(layerA, layerB);
}
const CollisionMatrix& PhysicsWorld::collisionMatrix() const {
  return state_->matrix;
}

void PhysicsWorld::Step(float dt) {
  state_->StepWorld(dt);
}

void PhysicsWorld::SyncTransforms() {
  // Does nothing during a step, so a callback cannot trigger a sync in the middle of it.
  if (!state_->stepping) state_->Sync();
}

std::int64_t PhysicsWorld::stepCount() const {
  return state_->steps;
}

int PhysicsWorld::AddStepHook(StepPhase phase, StepHook hook) {
  // Both kinds of hook draw ids from the same counter, which lets RemoveHook() take either.
  const int id = state_->nextHookId++;
  state_->hooks.push_back({id, phase, std::move(hook), nullptr});
  return id;
}

int PhysicsWorld::AddBodyRemovedHook(BodyHook hook) {
  const int id = state_->nextHookId++;
  // This entry carries a phase but no step hook, so the phase alone does not tell the two kinds
  // apart.
  state_->hooks.push_back({id, StepPhase::BeforeStep, nullptr, std::move(hook)});
  return id;
}

void PhysicsWorld::RemoveHook(int id) {
  // An id that is not in the list removes nothing.
  std::erase_if(state_->hooks, [id](const detail::Hook& h) { return h.id == id; });
}

namespace {

constexpr float kMaxQueryDistance = 1e5f;  // m; longer rays are cut here to keep Bullet's maths finite

// Queries made after the world stepped or in a new frame see the changes made since.
void SyncForQuery(detail::WorldState& s, Scene& scene) {
  if (s.stepping) return;
  // Queries in the same frame with no step in between can share one sync. A change made after it
  // needs SyncTransforms() to be seen before the next step or frame.
  if (s.syncedStep != s.steps || s.syncedFrame != scene.runtime().time().frameCount()) s.Sync();
}

// Turns an origin and a direction of any length into two end points. False means there is no ray
// to test, and the callers then report no hit.
bool RayArgs(const Vector3& origin, const Vector3& direction, float maxDistance, btVector3& from, btVector3& to) {
  const Vector3 dir = direction.normalized();
  // Written as a negated comparison so that NaN is refused along with zero and negative distances.
  if (ExactlyEqual(dir, Vector3()) || !(maxDistance > 0)) return false;
  const float length = std::min(maxDistance, kMaxQueryDistance);
  from = ToBt(origin);
  to = ToBt(origin + dir * length);
  return true;
}

// Null switches the ignore test in the filter off.
const detail::BodyState* IgnoredBody(const RigidBody* body) {
  return body ? body->state() : nullptr;
}

}  // namespace

std::optional<RaycastHit> PhysicsWorld::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance,
                                                LayerMask mask, QueryTriggers triggers, const RigidBody* ignore) {
  btVector3 from, to;
  // The arguments are checked first, so a query that cannot hit does not pay for a sync.
  if (!RayArgs(origin, direction, maxDistance, from, to)) return std::nullopt;
  SyncForQuery(*state_, scene_);
  detail::RayCollector cb;
  cb.filter = {mask, triggers == QueryTriggers::Collide, IgnoredBody(ignore)};
  cb.from = from;
  cb.to = to;
  // Triangles are hit from their front side only; a ray coming from behind passes through.
  cb.m_flags = btTriangleRaycastCallback::kF_FilterBackfaces;
  state_->dynamics.rayTest(from, to, cb);
  return cb.nearest;
}

int PhysicsWorld::RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                             std::span<RaycastHit> buffer, LayerMask mask, QueryTriggers triggers,
                             const RigidBody* ignore) {
  btVector3 from, to;
  if (buffer.empty() || !RayArgs(origin, direction, maxDistance, from, to)) return 0;
  SyncForQuery(*state_, scene_);
  detail::RayCollector cb;
  cb.filter = {mask, triggers == QueryTriggers::Collide, IgnoredBody(ignore)};
  cb.from = from;
  cb.to = to;
  cb.all = true;
  cb.m_flags = btTriangleRaycastCallback::kF_FilterBackfaces;
  state_->dynamics.rayTest(from, to, cb);
  // Hits are in the order they were found, not sorted by distance. When the buffer is too small,
  // those left out are not necessarily the farthest.
  const size_t n = std::min(buffer.size(), cb.hits.size());
  for (size_t i = 0; i < n; ++i) buffer[i] = cb.hits[i].second;
  return static_cast<int>(n);
}

std::optional<RaycastHit> PhysicsWorld::Linecast(const Vector3& from, const Vector3& to, LayerMask mask,
                                                 QueryTriggers triggers) {
  const Vector3 d = to - from;
  // Two equal points give a zero direction, which Raycast() answers with no hit. The length limit
  // of a ray applies here too.
  return Raycast(from, d, d.magnitude(), mask, triggers);
}

std::optional<RaycastHit> PhysicsWorld::SphereCast(const Vector3& origin, float radius, const Vector3& direction,
                                                   float maxDistance, LayerMask mask, QueryTriggers triggers,
                                                   const RigidBody* ignore) {
  btVector3 from, to;
  if (!(radius > 0) || !RayArgs(origin, direction, maxDistance, from, to)) return std::nullopt;
  SyncForQuery(*state_, scene_);
  btSphereShape sphere(radius);
  detail::SweepCollector cb;
  cb.filter = {mask, triggers == QueryTriggers::Collide, IgnoredBody(ignore)};
  // Measured between the end points, so it includes the cut at kMaxQueryDistance and matches the
  // fractions Bullet reports.
  cb.length = (to - from).length();
  const btQuaternion id = btQuaternion::getIdentity();
  state_->dynamics.convexSweepTest(&sphere, btTransform(id, from), btTransform(id, to), cb, 0.0f);
  return cb.nearest;
}

namespace {
// Tests a temporary sphere against the world without adding it. Shape and probe live on the stack,
// which is enough because contactTest() finishes with them before it returns. The callers have
// already checked the radius and synced.
std::vector<detail::ColliderState*> Overlaps(detail::WorldState& s, const Vector3& centre, float radius, LayerMask mask,
                                             QueryTriggers triggers, bool stopAtFirst) {
  btSphereShape sphere(radius);
  btCollisionObject probe;
  probe.setCollisionShape(&sphere);
  probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(centre)));
  detail::OverlapCollector cb;
  cb.filter = {mask, triggers == QueryTriggers::Collide, nullptr};
  // Lets the collector tell the probe from the object it touches.
  cb.query = &probe;
  cb.stopAtFirst = stopAtFirst;
  s.dynamics.contactTest(&probe, cb);
  return cb.found;
}
}  // namespace

std::vector<Collider*> PhysicsWorld::OverlapSphere(const Vector3& centre, float radius, LayerMask mask,
                                                   QueryTriggers triggers) {
  std::vector<Collider*> out;
  // Refuses NaN as well as zero and negative radii.
  if (!(radius > 0)) return out;
  SyncForQuery(*state_, scene_);
  for (detail::ColliderState* c : Overlaps(*state_, centre, radius, mask, triggers, false)) out.push_back(c->owner);
  return out;
}

bool PhysicsWorld::CheckSphere(const Vector3& centre, float radius, LayerMask mask, QueryTriggers triggers) {
  if (!(radius > 0)) return false;
  SyncForQuery(*state_, scene_);
  // One collider is enough for the answer, so the search may stop early.
  return !Overlaps(*state_, centre, radius, mask, triggers, true).empty();
}

}  // namespace engine
