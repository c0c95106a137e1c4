#include "engine/physics/character_controller.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/core/log.h"
#include "engine/physics/bullet_glue.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/run/time.h"
#include "engine/scene/scene_object.h"

namespace engine {

using detail::FromBt;
using detail::ToBt;

namespace {

const btVector3 kUp(0, 1, 0);
constexpr int kSlideIterations = 4;
constexpr int kDownIterations = 3;
constexpr int kDepenetrationIterations = 4;
constexpr float kPenetrationTolerance = 1e-3f;  // m of overlap left alone
constexpr float kTiny = 1e-6f;

Vector3 AbsScale(const Vector3& s) {
  return {std::abs(s.x), std::abs(s.y), std::abs(s.z)};
}

struct Geometry {
  float radius;        // m, the capsule's surface
  float halfCylinder;  // m, half the straight part
  float skin;          // m
};

// What a sweep or ray may hit: the controller's layer against the world's matrix, no triggers, not
// its own capsule.
struct Filter {
  detail::WorldState* world;
  const btCollisionObject* self;
  int layer;

  bool Proxy(const btBroadphaseProxy* proxy) const {
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (o == self || !o->hasContactResponse()) return false;
    const detail::ObjectTag* t = detail::WorldState::TagOf(o);
    if (!t) return true;
    return world->LayersCollide(LayerMask::Of(layer), world->LayersOf(*t));
  }
  // The collider hit, or null when it is not to be hit. `foreign` is set for objects the engine did
  // not make (they are hit, without a collider).
  detail::ColliderState* Accept(const btCollisionObject* o, int childIndex, bool& foreign) const {
    foreign = false;
    if (o == self) return nullptr;
    if (!detail::WorldState::TagOf(o)) {
      foreign = true;
      return nullptr;
    }
    detail::ColliderState* c = detail::WorldState::ColliderOf(o, childIndex);
    if (!c || c->isTrigger() || c->builtStandIn || !c->owner->IsLive() || world->matrix.Ignores(layer, c->layer))
      return nullptr;
    return c;
  }
};

struct Hit {
  bool hit = false;
  float distance = 0;  // m the core travelled to the contact
  btVector3 point{0, 0, 0};
  btVector3 normal{0, 1, 0};  // unit, facing the capsule
  detail::ColliderState* collider = nullptr;
};

struct SweepCallback : btCollisionWorld::ConvexResultCallback {
  const Filter& filter;
  btVector3 dir;
  float length;
  Hit best;

  SweepCallback(const Filter& f, const btVector3& d, float l) : filter(f), dir(d), length(l) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.Proxy(proxy); }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    const int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    bool foreign = false;
    detail::ColliderState* c = filter.Accept(r.m_hitCollisionObject, index, foreign);
    if (!c && !foreign) return m_closestHitFraction;
    btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                     : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    if (n.length2() < kTiny) return m_closestHitFraction;
    n.normalize();
    // Touching at the start but moving away from it: not in the way.
    if (n.dot(dir) >= 0.0f) return m_closestHitFraction;
    m_closestHitFraction = r.m_hitFraction;
    best.hit = true;
    best.distance = r.m_hitFraction * length;
    best.point = r.m_hitPointLocal;
    best.normal = n;
    best.collider = c;
    return r.m_hitFraction;
  }
};

struct RayCallback : btCollisionWorld::RayResultCallback {
  const Filter& filter;
  btVector3 normal{0, 1, 0};

  explicit RayCallback(const Filter& f) : filter(f) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.Proxy(proxy); }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    const int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    bool foreign = false;
    if (!filter.Accept(r.m_collisionObject, index, foreign) && !foreign) return m_closestHitFraction;
    m_closestHitFraction = r.m_hitFraction;
    m_collisionObject = r.m_collisionObject;
    normal = normalInWorldSpace ? r.m_hitNormalLocal
                                : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    if (normal.length2() > kTiny) normal.normalize();
    return r.m_hitFraction;
  }
};

// Deepest overlap with something that may push the capsule (static or kinematic; dynamic bodies are
// pushed out by the solver instead, the capsule being a static collider to them).
struct OverlapCallback : btCollisionWorld::ContactResultCallback {
  const Filter& filter;
  const btCollisionObject* probe;
  float deepest = 0;  // m, positive
  btVector3 push{0, 0, 0};

  OverlapCallback(const Filter& f, const btCollisionObject* p) : filter(f), probe(p) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    if (!filter.Proxy(proxy)) return false;
    const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    const btRigidBody* rb = btRigidBody::upcast(o);
    return !rb || rb->isStaticOrKinematicObject();
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                           const btCollisionObjectWrapper* w1, int, int index1) override {
    const float depth = -cp.getDistance();
    if (depth <= kPenetrationTolerance || depth <= deepest) return 0;
    const bool probeIsA = w0->getCollisionObject() == probe;
    bool foreign = false;
    if (!filter.Accept(probeIsA ? w1->getCollisionObject() : w0->getCollisionObject(), probeIsA ? index1 : index0,
                       foreign) &&
        !foreign)
      return 0;
    // The normal points from B toward A.
    const btVector3 n = probeIsA ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
    deepest = depth;
    push = n * depth;
    return 0;
  }
};

// One move's working state.
class Mover {
 public:
  Mover(detail::WorldState& world, const Filter& filter, const Geometry& g, float slopeLimit)
      : world_(world),
        filter_(filter),
        g_(g),
        core_(g.radius - g.skin, 2.0f * g.halfCylinder),
        surface_(g.radius, 2.0f * g.halfCylinder),
        cosSlopeLimit_(std::cos(std::clamp(slopeLimit, 0.0f, 90.0f) * math::kDeg2Rad)) {}

  struct Result {
    btVector3 position{0, 0, 0};
    std::uint32_t flags = CollisionFlags::kNone;
    btVector3 groundNormal{0, 1, 0};
    bool landedSteep = false;
    struct Push {
      detail::ColliderState* collider;
      btVector3 point, dir;
    };
    std::vector<Push> pushes;
  };

  void Depenetrate(btVector3& pos) {
    btCollisionObject probe;
    probe.setCollisionShape(&surface_);
    for (int i = 0; i < kDepenetrationIterations; ++i) {
      probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), pos));
      OverlapCallback cb(filter_, &probe);
      world_.dynamics.contactTest(&probe, cb);
      if (cb.deepest <= 0) return;
      pos += cb.push;
    }
  }

  Result Pass(btVector3 pos, const btVector3& horizontal, float up, float down, float lift) {
    Result r;
    const float footY = pos.y() - g_.halfCylinder - g_.radius;
    // Up: the motion's own rise, or the step lift.
    const float wantUp = up + lift;
    float raised = 0;
    if (wantUp > 0) {
      const Hit h = Sweep(pos, kUp * wantUp);
      raised = h.hit ? Travel(h, kUp, wantUp) : wantUp;
      pos += kUp * raised;
      if (h.hit && up > 0 && raised < wantUp - kTiny) r.flags |= CollisionFlags::kAbove;
    }
    const float liftUsed = std::clamp(raised - up, 0.0f, lift);
    // A lifted move may land on edges only as high as the lift above where the capsule stood.
    const float edgeLimit = lift > 0 ? footY + lift : std::numeric_limits<float>::infinity();
    Slide(pos, horizontal, r);
    Descend(pos, liftUsed + down, edgeLimit, r);
    r.position = pos;
    return r;
  }

 private:
  // The core capsule swept along `motion`, looking skin further so touching counts as a hit.
  Hit Sweep(const btVector3& from, const btVector3& motion) {
    const float length = motion.length();
    if (length < kTiny) return {};
    return SweepDir(from, motion / length, length);
  }
  Hit SweepDir(const btVector3& from, const btVector3& dir, float length) {
    const float reach = length + g_.skin;
    SweepCallback cb(filter_, dir, reach);
    const btQuaternion id = btQuaternion::getIdentity();
    world_.dynamics.convexSweepTest(&core_, btTransform(id, from), btTransform(id, from + dir * reach), cb, 0.0f);
    return cb.best;
  }

  // How far to go toward a hit so the core stays skin away from the surface it met.
  float Travel(const Hit& h, const btVector3& dir, float length) const {
    const float approach = std::max(-dir.dot(h.normal), 0.02f);
    return std::clamp(h.distance - g_.skin / approach, 0.0f, length);
  }

  // Horizontal motion, slid along whatever it meets.
  void Slide(btVector3& pos, const btVector3& motion, Result& r) {
    btVector3 remaining = motion;
    for (int i = 0; i < kSlideIterations; ++i) {
      const float length = remaining.length();
      if (length < kTiny) return;
      const btVector3 dir = remaining / length;
      const Hit h = SweepDir(pos, dir, length);
      if (!h.hit) {
        pos += remaining;
        return;
      }
      const float travel = Travel(h, dir, length);
      pos += dir * travel;
      r.flags |= CollisionFlags::kSides;
      if (h.collider) r.pushes.push_back({h.collider, h.point, dir});
      remaining = dir * (length - travel);
      btVector3 n = h.normal;
      n.setY(0);
      n = n.length2() > kTiny ? n.normalized() : h.normal;
      const float into = remaining.dot(n);
      if (into < 0) remaining -= n * into;
      if (remaining.dot(motion) <= 0) return;  // a corner turned it back
    }
  }

  // Downward motion (at least a probe of skin under the capsule), landing on ground or sliding down
  // surfaces too steep to stand on. Edges above `edgeLimit` (m, world height) do not hold it.
  void Descend(btVector3& pos, float amount, float edgeLimit, Result& r) {
    btVector3 dir = -kUp;
    float length = std::max(amount, 0.0f);
    bool steep = false;
    for (int i = 0; i < kDownIterations; ++i) {
      const Hit h = SweepDir(pos, dir, length);
      if (!h.hit) {
        pos += dir * length;
        break;
      }
      const float travel = Travel(h, dir, length);
      pos += dir * travel;
      const Ground ground = Classify(h, pos);
      if (ground.walkable && !(ground.edge && h.point.y() > edgeLimit)) {
        r.flags |= CollisionFlags::kBelow;
        r.groundNormal = ground.normal;
        steep = false;
        break;
      }
      steep = true;
      r.flags |= CollisionFlags::kSides;
      btVector3 rest = dir * (length - travel);
      rest -= h.normal * rest.dot(h.normal);
      length = rest.length();
      if (length < kTiny) break;
      dir = rest / length;
    }
    r.landedSteep = steep;
  }

  struct Ground {
    bool walkable;
    bool edge;  // the contact is on an edge; `normal` is that of the surface beyond it
    btVector3 normal;
  };

  // What a downward hit stands on. Where the capsule meets an edge the sweep normal is slanted
  // whatever the faces around it are, so a slanted hit is checked with two short rays down: just
  // inside the contact (toward the capsule's axis) a face gives back the sweep normal; otherwise
  // the contact is an edge and the surface just beyond it, away from the axis, is what counts.
  Ground Classify(const Hit& h, const btVector3& centre) {
    if (h.normal.y() > 0.999f) return {true, false, h.normal};
    btVector3 toAxis = centre - h.point;
    toAxis.setY(0);
    if (toAxis.length2() < kTiny) return {h.normal.y() >= cosSlopeLimit_ - 1e-4f, false, h.normal};
    toAxis.normalize();
    btVector3 inner;
    float innerY = 0;
    const bool face = RayDown(h.point + toAxis * 0.01f, inner, innerY) && inner.dot(h.normal) > 0.996f &&
                      std::abs(innerY - h.point.y()) < 0.05f;
    if (face) return {h.normal.y() >= cosSlopeLimit_ - 1e-4f, false, h.normal};
    btVector3 outer;
    float outerY = 0;
    if (!RayDown(h.point - toAxis * 0.01f, outer, outerY)) return {false, true, h.normal};
    return {outer.y() >= cosSlopeLimit_ - 1e-4f, true, outer};
  }

  // A 0.2 m ray down from 0.1 m above `at`.
  bool RayDown(const btVector3& at, btVector3& normal, float& hitY) {
    const btVector3 from = at + kUp * 0.1f;
    const btVector3 to = at - kUp * 0.1f;
    RayCallback ray(filter_);
    world_.dynamics.rayTest(from, to, ray);
    if (!ray.hasHit()) return false;
    normal = ray.normal;
    hitY = from.y() + (to.y() - from.y()) * ray.m_closestHitFraction;
    return true;
  }

  detail::WorldState& world_;
  const Filter& filter_;
  Geometry g_;
  btCapsuleShape core_;
  btCapsuleShape surface_;
  float cosSlopeLimit_;
};

}  // namespace

// ---- Shape ----

namespace {
Geometry GeometryOf(float radius, float height, float skinWidth, const Vector3& scale) {
  const Vector3 s = AbsScale(scale);
  Geometry g;
  g.radius = std::max(std::abs(radius) * std::max(s.x, s.z), 0.01f);
  const float total = std::max(std::abs(height) * s.y, 2.0f * g.radius);
  g.halfCylinder = 0.5f * (total - 2.0f * g.radius);
  g.skin = std::clamp(skinWidth, 0.001f, 0.25f * g.radius);
  return g;
}
}  // namespace

btCollisionShape* CharacterController::CreateShape(const Vector3& scale, bool) const {
  const Geometry g = GeometryOf(radius, height, skinWidth, scale);
  return new btCapsuleShape(g.radius, 2.0f * g.halfCylinder);
}

detail::ShapeKey CharacterController::shapeKey() const {
  detail::ShapeKey k;
  k.values = {center.x, center.y, center.z, radius, height, skinWidth, 0, 0};
  return k;
}

Vector3 CharacterController::shapeOffset() const {
  return Vector3::Scale(center, AbsScale(transform().lossyScale()));
}

void CharacterController::OnEnable() {
  Collider::OnEnable();
  if (attachedRigidbody())
    Log::Error("[{0}] a CharacterController must not sit under a RigidBody: it would join the body", object().name());
  fallSpeed_ = 0;
  warnedInactive_ = false;
}

// ---- Moving ----

std::uint32_t CharacterController::Move(const Vector3& motion) {
  if (!IsLive()) {
    if (!warnedInactive_) Log::Warning("[{0}] Move on a disabled or inactive CharacterController", object().name());
    warnedInactive_ = true;
    return flags_;
  }
  const float dt = time().deltaTime();
  Transform& t = transform();
  PhysicsWorld* w = world();
  if (!w) {  // no physics: nothing to collide with
    t.SetPosition(t.position() + motion);
    velocity_ = dt > 0 ? motion / dt : Vector3();
    flags_ = CollisionFlags::kNone;
    return flags_;
  }
  w->SyncTransforms();
  detail::WorldState& ws = w->state();
  const Filter filter{&ws, state()->object.get(), object().layer()};
  Mover mover(ws, filter, GeometryOf(radius, height, skinWidth, t.lossyScale()), slopeLimit);

  const btVector3 start = ToBt(t.position() + shapeOffset());
  btVector3 pos = start;
  mover.Depenetrate(pos);
  const btVector3 horizontal(motion.x, 0, motion.z);
  const float up = std::max(motion.y, 0.0f);
  const float down = std::max(-motion.y, 0.0f);
  const float lift = isGrounded() && up == 0 && horizontal.length2() > kTiny * kTiny && stepOffset > 0
                         ? stepOffset + std::clamp(skinWidth, 0.001f, 0.25f * radius)
                         : 0.0f;
  Mover::Result result = mover.Pass(pos, horizontal, up, down, lift);
  if (lift > 0 && result.landedSteep) result = mover.Pass(pos, horizontal, up, down, 0.0f);

  const btVector3 delta = result.position - start;
  t.SetPosition(t.position() + FromBt(delta));
  velocity_ = dt > 0 ? FromBt(delta) / dt : Vector3();
  flags_ = result.flags;
  groundNormal_ = isGrounded() ? FromBt(result.groundNormal) : Vector3::Up();

  // A light push for dynamic bodies in the way, once each.
  if (pushForce > 0 && dt > 0) {
    std::vector<const detail::BodyState*> pushed;
    for (const Mover::Result::Push& p : result.pushes) {
      const detail::BodyState* b = p.collider->body;
      if (!b || !b->world || b->owner->isKinematic || !b->owner->IsLive()) continue;
      if (std::find(pushed.begin(), pushed.end(), b) != pushed.end()) continue;
      pushed.push_back(b);
      b->owner->AddForceAtPosition(FromBt(p.dir) * (pushForce * dt), FromBt(p.point), ForceMode::Impulse);
    }
  }
  return flags_;
}

bool CharacterController::SimpleMove(const Vector3& horizontalVelocity) {
  const float dt = time().deltaTime();
  const PhysicsWorld* w = world();
  const float gravity = w ? w->gravity.y : -9.81f;
  if (isGrounded()) fallSpeed_ = 0;
  fallSpeed_ += gravity * dt;
  Move({horizontalVelocity.x * dt, fallSpeed_ * dt, horizontalVelocity.z * dt});
  if (isGrounded() || ((flags_ & CollisionFlags::kAbove) && fallSpeed_ > 0)) fallSpeed_ = 0;
  return isGrounded();
}

}  // namespace engine
