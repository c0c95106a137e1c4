// One fixed step of a world: Bullet's sub-steps, continuous-collision sweeps, contact gathering and
// the dispatch of contact and trigger callbacks.
#include "engine/physics/physics_world.h"

#include <unordered_set>

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

#include "engine/core/log.h"
#include "engine/physics/bullet_glue.h"
#include "engine/physics/collision.h"
#include "engine/physics/physics_system.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene.h"

namespace engine {
namespace detail {

// ---------------------------------------------------------------------------------------------
// Stepping

void WorldState::StepWorld(float dt) {
  // The flag is set from the sync through the AfterStep hooks, so a hook that calls Step lands
  // here and the call is refused instead of nesting a second Bullet step.
  if (stepping) {
    Log::Error("PhysicsWorld::Step called from inside a step");
    return;
  }
  // Written as a negated test so that a NaN `dt` is refused along with zero and negative ones;
  // `dt` is a divisor below.
  if (!(dt > 0)) return;
  stepping = true;
  Sync();
  RunHooks(StepPhase::BeforeStep, dt);
  // Copied on each step and after the hooks, so a change to `gravity`, even one made in a
  // BeforeStep hook, counts from this step on.
  dynamics.setGravity(ToBt(owner.gravity));

  // Pending impulses act at once; forces over each Bullet step.
  for (BodyState* b : bodies) {
    if (!b->inDynamicsWorld) continue;
    btRigidBody& rb = *b->rb;
    RigidBody& o = *b->owner;
    if (o.isKinematic) {
      // A kinematic body has no solver velocity to report, so its mean speed over the whole step
      // stands in: 0.1 m of travel in a 0.02 s step gives 5 m/s. MakeRecord reads it through
      // PointVelocity.
      b->preVelocity = FromBt((b->kinematicTarget.getOrigin() - b->kinematicStart.getOrigin()) / dt);
      b->preAngularVelocity = Vector3();
      b->preCom = FromBt(b->kinematicStart.getOrigin());
      // Forces and impulses given to a kinematic body are dropped here, so they do not pile up and
      // fire when it turns dynamic.
      b->ClearPending();
      continue;
    }
    ApplyBodySettings(*b);
    if (b->hasPendingForces()) {
      // Wakes a sleeping body first; the sub-step loop skips inactive bodies, so its forces would
      // otherwise be lost.
      rb.activate(true);
      // Impulses are divided by mass, velocity changes are not: an impulse of 10 on a 2 kg body
      // plus a velocity change of 1 adds 6 m/s. The linear factor cancels the axes on which the
      // body may not move.
      const btVector3 dv = (ToBt(b->impulse) * rb.getInvMass() + ToBt(b->velocityChange)) * rb.getLinearFactor();
      const btVector3 dw = (rb.getInvInertiaTensorWorld() * ToBt(b->angularImpulse) + ToBt(b->angularVelocityChange)) *
                           rb.getAngularFactor();
      rb.setLinearVelocity(rb.getLinearVelocity() + dv);
      rb.setAngularVelocity(rb.getAngularVelocity() + dw);
    }
    // Taken after the impulses but before the solver, so contact records report the speed at which
    // the bodies met, not what was left after the collision.
    b->preVelocity = FromBt(rb.getLinearVelocity());
    b->preAngularVelocity = FromBt(rb.getAngularVelocity());
    b->preCom = FromBt(rb.getCenterOfMassPosition());
  }

  // Clamped because a `subSteps` of 0 would divide by zero and a negative one would skip the
  // simulation. With `dt` 0.02 and 2 sub-steps, `h` is 0.01.
  const int n = std::max(1, owner.subSteps);
  const float h = dt / static_cast<float>(n);
  dynamics.getSolverInfo().m_numIterations = std::max(1, owner.solverIterations);
  for (int i = 0; i < n; ++i) {
    // Runs up to exactly 1: with 2 sub-steps the values are 0.5 and 1, so a kinematic body stands
    // on its target in the last sub-step and sweeps through the path before it.
    const float blend = static_cast<float>(i + 1) / static_cast<float>(n);
    for (BodyState* b : bodies) {
      if (!b->inDynamicsWorld) continue;
      btRigidBody& rb = *b->rb;
      RigidBody& o = *b->owner;
      if (o.isKinematic) {
        btTransform at;
        at.setOrigin(b->kinematicStart.getOrigin().lerp(b->kinematicTarget.getOrigin(), blend));
        at.setRotation(b->kinematicStart.getRotation().slerp(b->kinematicTarget.getRotation(), blend));
        rb.setWorldTransform(at);
        continue;
      }
      if (!rb.isActive()) continue;
      // Accelerations are turned into forces by multiplying by mass: 3 m/s² with an inverse mass
      // of 0.5 gives 6 N. The sum is applied again in each sub-step because Bullet clears its
      // forces at the end of stepSimulation.
      const btVector3 f = ToBt(b->force) + ToBt(b->acceleration) * (1.0f / rb.getInvMass());
      if (!f.fuzzyZero()) rb.applyCentralForce(f);
      btVector3 tq = ToBt(b->torque);
      if (!ExactlyEqual(b->angularAcceleration, Vector3())) {
        // torque = I_world * alpha
        btMatrix3x3 inertiaWorld = rb.getInvInertiaTensorWorld().inverse();
        tq += inertiaWorld * ToBt(b->angularAcceleration);
      }
      if (!tq.fuzzyZero()) rb.applyTorque(tq);
      // Dividing by 1 + drag * h keeps the factor above zero for any positive drag, so strong drag
      // slows a body but cannot reverse it. Drag 2 with `h` 0.01 gives about 0.98 per sub-step.
      if (o.drag > 0) rb.setLinearVelocity(rb.getLinearVelocity() * (1.0f / (1.0f + o.drag * h)));
      if (o.angularDrag > 0) rb.setAngularVelocity(rb.getAngularVelocity() * (1.0f / (1.0f + o.angularDrag * h)));
    }
    PlaceRidingTriggers();
    // Start positions must be noted before Bullet moves the bodies; SweepBack needs both ends of
    // the path.
    std::vector<std::pair<BodyState*, btVector3>>& swept = sweptScratch;
    swept.clear();
    for (BodyState* b : bodies)
      if (b->inDynamicsWorld && !b->owner->isKinematic && b->rb->getCcdMotionThreshold() > 0 && b->rb->isActive())
        swept.push_back({b, b->rb->getCenterOfMassPosition()});
    // With a maximum of 0 sub-steps, Bullet takes one step of exactly `h` and keeps no leftover
    // time of its own.
    dynamics.stepSimulation(h, 0, h);
    for (auto& [b, from] : swept) SweepBack(*b, from);
    // Read after every sub-step, since a pair may touch in one sub-step and be apart again by the
    // last.
    GatherContacts(i);
  }

  // Write-back, outer bodies first so nested ones land where Bullet put them.
  // Sorted by depth, then registration: what a stable sort gives, without its buffer.
  std::vector<WriteBack>& order = writeBackScratch;
  order.clear();
  for (size_t i = 0; i < bodies.size(); ++i) {
    BodyState* b = bodies[i];
    if (!b->inDynamicsWorld) continue;
    // Depth counts the Transform's ancestors, whether or not they carry bodies: 0 for a root
    // object, 2 for a grandchild.
    int depth = 0;
    for (const Transform* p = b->owner->transform().parent(); p; p = p->parent()) ++depth;
    order.push_back({depth, i, b});
  }
  std::sort(order.begin(), order.end(), [](const WriteBack& x, const WriteBack& y) {
    return x.depth != y.depth ? x.depth < y.depth : x.index < y.index;
  });
  for (auto& [depth, index, b] : order) {
    RigidBody& o = *b->owner;
    btRigidBody& rb = *b->rb;
    // Shifted for sleeping bodies too, so a body at rest soon has two equal poses and
    // ShowBlendedPoses leaves it out.
    o.previousPose_ = o.currentPose_;
    if (o.isKinematic) {
      // Without a move target the Transform is left as it is. With one, the target is a
      // centre-of-mass pose, so the inverse of `comFrame` turns it back into the object's pose.
      if (b->hasMoveTarget || b->hasMoveRotation) {
        const btTransform pose = b->kinematicTarget * b->comFrame.inverse();
        o.transform().SetPositionAndRotation(FromBt(pose.getOrigin()), FromBt(pose.getRotation()));
      }
      // A target is good for one step; a kinematic body that gets no new one stays where it is.
      b->hasMoveTarget = b->hasMoveRotation = false;
    } else if (rb.isActive() || b->hasPendingForces()) {
      // The spin limit is applied once per fixed step, after the last sub-step, and keeps the
      // axis: at 14 rad/s with a limit of 7 the velocity is halved.
      const float w = rb.getAngularVelocity().length();
      if (o.maxAngularVelocity > 0 && w > o.maxAngularVelocity)
        rb.setAngularVelocity(rb.getAngularVelocity() * (o.maxAngularVelocity / w));
      const btTransform pose = b->ObjectPose();
      o.transform().SetPositionAndRotation(FromBt(pose.getOrigin()), FromBt(pose.getRotation()).normalized());
    }
    // Read back from the Transform instead of copied from Bullet, so it also covers bodies that
    // were not written above, such as a sleeping one.
    o.currentPose_ = Pose{o.transform().position(), o.transform().rotation()};
    // Cleared only now because every sub-step used the same force and torque. What AfterStep hooks
    // or callbacks add afterwards waits for the next step.
    b->ClearPending();
  }
  // Record versions after every write, so these moves do not read as game-code teleports.
  for (auto& [depth, index, b] : order) {
    b->syncedVersion = b->owner->transform().poseVersion();
    for (ColliderState* c : b->attached) c->syncedVersion = c->owner->transform().poseVersion();
  }
  ++steps;
  RunHooks(StepPhase::AfterStep, dt);
  // Cleared after the AfterStep hooks and before Dispatch, so contact and trigger callbacks run
  // outside the step.
  stepping = false;
  Dispatch(dt);
}

namespace {
// Continuous collision: the closest solid the body's core sphere meets on its way.
struct CoreSweep : btCollisionWorld::ClosestConvexResultCallback {
  CoreSweep(WorldState& w, btRigidBody& self, const btVector3& from, const btVector3& to)
      : ClosestConvexResultCallback(from, to), world(w), me(self) {}
  // Leaves out the body itself and objects without contact response, then asks the world's own
  // broadphase filter, so a body is not stopped by something it is set to pass through.
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* other = static_cast<btCollisionObject*>(proxy->m_clientObject);
    if (other == &me || !other->hasContactResponse() || !me.getBroadphaseHandle()) return false;
    return world.filter.needBroadphaseCollision(me.getBroadphaseHandle(), proxy);
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    // Returning the current closest fraction lets the sweep go on to later hits. Accepting a hit
    // at 0 would pin a body resting on the floor to its starting point.
    if (r.m_hitFraction <= 0) return m_closestHitFraction;  // already touching: the solver has it
    return ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
  }
  WorldState& world;
  btRigidBody& me;
};
}  // namespace

// Sweeps a sphere from `from` to where Bullet left the body and, if a solid was in between, puts
// the body back at the first hit. For a 1 m move with a hit fraction of 0.3 it ends 0.3 m along.
// Rotation and velocity are kept, so the body still moves into the surface and the next step's
// solver can respond.
void WorldState::SweepBack(BodyState& b, const btVector3& from) {
  btRigidBody& rb = *b.rb;
  const btVector3 to = rb.getCenterOfMassPosition();
  // Both sides are squared lengths, which saves a root. Moves no longer than the threshold are
  // left to the normal collision detection.
  if ((to - from).length2() <= rb.getCcdSquareMotionThreshold()) return;
  btSphereShape core(rb.getCcdSweptSphereRadius());
  CoreSweep sweep(*this, rb, from, to);
  const btQuaternion id = btQuaternion::getIdentity();
  dynamics.convexSweepTest(&core, btTransform(id, from), btTransform(id, to), sweep, 0.0f);
  if (!sweep.hasHit() || sweep.m_closestHitFraction >= 1.0f) return;
  btTransform t = rb.getWorldTransform();
  t.setOrigin(from.lerp(to, sweep.m_closestHitFraction));
  rb.setWorldTransform(t);
  rb.setInterpolationWorldTransform(t);
  // The broadphase box still belongs to the place the body was moved back from; it has to follow
  // the new position.
  dynamics.updateSingleAabb(&rb);
}

// Compares serials, not addresses, so the order of pairs does not depend on where colliders happen
// to lie in memory. Serials (2, 9) come before (3, 4).
bool PairKeyLess::operator()(const PairKey& x, const PairKey& y) const {
  if (x.a->serial != y.a->serial) return x.a->serial < y.a->serial;
  return x.b->serial < y.b->serial;
}

int WorldState::PiecesAt(ColliderState* standIn, const btVector3& point, std::span<ColliderState*> out) {
  if (out.empty()) return 0;
  BodyState* b = standIn->body;
  if (!b || !b->rb || !b->compound) {
    out[0] = standIn;
    return 1;
  }
  // The boxes are computed once per body and gather pass, then reused for its other contact
  // points. The boxes of skipped children are not filled in, so the loop below must skip by the
  // same test.
  if (b->piecesPass != gatherPass) {
    b->piecesPass = gatherPass;
    b->pieceLo.resize(b->children.size());
    b->pieceHi.resize(b->children.size());
    const btTransform& pose = b->rb->getWorldTransform();
    for (size_t i = 0; i < b->children.size(); ++i) {
      const ColliderState* c = b->children[i];
      if (c->builtStandIn || !c->shape) continue;
      c->shape->getAabb(pose * b->compound->getChildTransform(static_cast<int>(i)), b->pieceLo[i], b->pieceHi[i]);
    }
  }
  int found = 0;
  ColliderState* nearest = standIn;
  float nearestDistance = 0.0f;
  for (size_t i = 0; i < b->children.size(); ++i) {
    ColliderState* c = b->children[i];
    if (c->builtStandIn || !c->shape) continue;
    const btVector3& lo = b->pieceLo[i];
    const btVector3& hi = b->pieceHi[i];
    const btVector3 outside = (lo - point).absolute() - (lo - point) + (point - hi).absolute() - (point - hi);
    const float distance = 0.5f * outside.length();
    if (distance <= kPieceReach && found < static_cast<int>(out.size())) out[static_cast<size_t>(found++)] = c;
    if (nearest == standIn || distance < nearestDistance) {
      nearest = c;
      nearestDistance = distance;
    }
  }
  // Callers divide by the number of pieces, so one collider is reported even when none was
  // accepted above.
  if (found == 0) out[static_cast<size_t>(found++)] = nearest;
  return found;
}

void WorldState::GatherContacts(int subStep) {
  ++gatherPass;  // the bodies have moved: their piece boxes are stale
  auto add = [&](ColliderState* c0, ColliderState* c1, const btManifoldPoint& pt, float share, bool asleep) {
    // The collider with the lower serial becomes `a`, so a pair has one entry whichever way round
    // Bullet reports it. For serials 7 and 3, 3 becomes `a` and the normal and points are swapped
    // to match.
    const bool flip = c1->serial < c0->serial;
    ColliderState* a = flip ? c1 : c0;
    ColliderState* b = flip ? c0 : c1;
    PairInfo& p = pairs[PairKey{a, b}];
    if (!p.a) {
      p.a = a->self;
      p.b = b->self;
      p.trigger = a->isTrigger() || b->isTrigger();
    }
    // Only points from the latest sub-step with contacts are kept, while the impulse below adds up
    // over all sub-steps.
    if (p.lastSubStep != subStep) {
      p.points.clear();
      p.lastSubStep = subStep;
    }
    const Vector3 n = FromBt(pt.m_normalWorldOnB);  // from o1 toward o0
    PairPoint pp;
    pp.normalTowardA = flip ? -n : n;
    pp.pointOnB = FromBt(flip ? pt.getPositionWorldOnA() : pt.getPositionWorldOnB());
    pp.pointOnA = FromBt(flip ? pt.getPositionWorldOnB() : pt.getPositionWorldOnA());
    pp.separation = pt.getDistance();
    p.points.push_back(pp);
    // A sleeping pair is not solved again, but its manifold still holds the last impulse, which
    // would be counted anew in every sub-step.
    if (!asleep && !p.trigger) p.impulseOnA += pp.normalTowardA * (pt.getAppliedImpulse() * share);
    // Triggers need real overlap, while solids count as touching within `kContactOffset`, since
    // resting contacts can hover slightly apart. Once set, the flag holds for the rest of the
    // step.
    if (p.trigger ? pp.separation < 0.0f : pp.separation <= kContactOffset) p.touchingNow = true;
  };
  std::array<ColliderState*, kMaxPieces> pieces0, pieces1;
  const int count = dispatcher.getNumManifolds();
  for (int m = 0; m < count; ++m) {
    btPersistentManifold* man = dispatcher.getManifoldByIndexInternal(m);
    const int points = man->getNumContacts();
    if (points == 0) continue;
    const btCollisionObject* o0 = man->getBody0();
    const btCollisionObject* o1 = man->getBody1();
    if (!TagOf(o0) || !TagOf(o1)) continue;
    const bool asleep = !o0->isActive() && !o1->isActive();
    for (int j = 0; j < points; ++j) {
      const btManifoldPoint& pt = man->getContactPoint(j);
      ColliderState* c0 = ColliderOf(o0, pt.m_index0);
      ColliderState* c1 = ColliderOf(o1, pt.m_index1);
      if (!c0 || !c1 || c0 == c1) continue;
      if (!c0->builtStandIn && !c1->builtStandIn) {
        add(c0, c1, pt, 1.0f, asleep);
        continue;
      }
      // Stand-ins touch for their bodies; the contact belongs to the pieces at the point, every pair of
      // them as if they had touched themselves, sharing its impulse.
      const int n0 = c0->builtStandIn ? PiecesAt(c0, pt.getPositionWorldOnA(), pieces0) : (pieces0[0] = c0, 1);
      const int n1 = c1->builtStandIn ? PiecesAt(c1, pt.getPositionWorldOnB(), pieces1) : (pieces1[0] = c1, 1);
      // Splits the impulse evenly so the total stays right: 2 pieces against 3 make 6 pairs with a
      // sixth each.
      const float share = 1.0f / static_cast<float>(n0 * n1);
      for (int i0 = 0; i0 < n0; ++i0)
        for (int i1 = 0; i1 < n1; ++i1)
          add(pieces0[static_cast<size_t>(i0)], pieces1[static_cast<size_t>(i1)], pt, share, asleep);
    }
  }
}

namespace {

enum class EventKind { Begin, Stay, End, Enter, Exit };

// Holds Refs because an earlier callback may destroy a collider before this event's turn comes.
// `record` stays empty for trigger events.
struct Event {
  EventKind kind;
  Ref<Collider> self, other;
  Collision record;
};

// Velocity of a point fixed to the body, from the values saved before the solver ran. A spin of 2
// rad/s adds 2 m/s at 1 m from the axis; no body means standing still.
Vector3 PointVelocity(const BodyState* b, const Vector3& p) {
  if (!b) return {};
  return b->preVelocity + Vector3::Cross(b->preAngularVelocity, p - b->preCom);
}

// Builds the record from `self`'s side: normals point toward `self`, points lie on the other
// collider, and the impulse is the one `self` received. A null `p` gives a record without
// contacts, as used for End.
Collision MakeRecord(ColliderState* self, ColliderState* other, const PairInfo* p, bool selfIsA) {
  Collision r;
  r.thisCollider = self->owner;
  r.thisRigidbody = WorldState::SimulatedBody(self);
  r.collider = other->owner;
  r.rigidbody = WorldState::SimulatedBody(other);
  r.otherObject = &other->owner->object();
  if (!p) return r;
  Vector3 mean;
  for (const PairPoint& pp : p->points) {
    ContactPoint cp;
    cp.point = selfIsA ? pp.pointOnB : pp.pointOnA;
    cp.normal = selfIsA ? pp.normalTowardA : -pp.normalTowardA;
    cp.separation = pp.separation;
    cp.thisCollider = self->owner;
    cp.otherCollider = other->owner;
    mean += cp.point;
    r.contacts.push_back(cp);
  }
  if (!r.contacts.empty()) mean /= static_cast<float>(r.contacts.size());
  r.impulse = selfIsA ? p->impulseOnA : -p->impulseOnA;
  r.relativeVelocity = PointVelocity(other->body && other->body->world ? other->body : nullptr, mean) -
                       PointVelocity(self->body && self->body->world ? self->body : nullptr, mean);
  return r;
}

// Calls `f` on the live components of the body's object first, then on the collider's own object
// if that is a different one. Liveness is tested just before each call, so a component disabled by
// an earlier callback is skipped.
template <typename F>
void ForEachTarget(Collider& c, F&& f) {
  SceneObject* own = &c.object();
  RigidBody* body = c.attachedRigidbody();
  SceneObject* bodyObject = body ? &body->object() : nullptr;
  auto visit = [&](SceneObject* o) {
    if (!o || !o->IsAlive()) return;
    for (Component* comp : o->components()) {
      Ref<Component> keep = comp;
      if (keep && comp->IsLive()) f(*comp);
    }
  };
  if (bodyObject && bodyObject != own) visit(bodyObject);
  visit(own);
}

}  // namespace

// Collects all events first and calls game code afterwards, so callbacks cannot disturb the walk
// over `pairs`. Pairs in `parted` go first, so their End and Exit events come before this step's
// other events.
void WorldState::Dispatch(float /*dt*/) {
  std::vector<Event> events;
  for (const Parted& pt : parted) {
    Collider* a = pt.a.get();
    Collider* b = pt.b.get();
    auto add = [&](Collider* self, Collider* other, const Ref<Collider>& selfRef, const Ref<Collider>& otherRef) {
      if (!self) return;
      Event e;
      e.kind = pt.trigger ? EventKind::Exit : EventKind::End;
      e.self = selfRef;
      e.other = otherRef;
      if (!pt.trigger) {
        e.record.thisCollider = self;
        e.record.thisRigidbody = self->attachedRigidbody();
        if (other) {
          e.record.collider = other;
          e.record.rigidbody = other->attachedRigidbody();
          e.record.otherObject = &other->object();
        }
      }
      events.push_back(std::move(e));
    };
    add(a, b, pt.a, pt.b);
    add(b, a, pt.b, pt.a);
  }
  parted.clear();

  for (auto it = pairs.begin(); it != pairs.end();) {
    PairInfo& p = it->second;
    ColliderState* a = it->first.a;
    ColliderState* b = it->first.b;
    EventKind kind;
    bool fire = true;
    if (p.touchingNow && !p.touchingBefore)
      kind = p.trigger ? EventKind::Enter : EventKind::Begin;
    else if (p.touchingNow)
      kind = EventKind::Stay, fire = !p.trigger;
    else if (p.touchingBefore)
      kind = p.trigger ? EventKind::Exit : EventKind::End;
    else
      fire = false, kind = EventKind::End;
    if (fire && p.a && p.b) {
      const bool withPoints = kind == EventKind::Begin || kind == EventKind::Stay;
      Event ea{kind, p.a, p.b, {}};
      Event eb{kind, p.b, p.a, {}};
      if (!p.trigger) {
        ea.record = MakeRecord(a, b, withPoints ? &p : nullptr, true);
        eb.record = MakeRecord(b, a, withPoints ? &p : nullptr, false);
      }
      events.push_back(std::move(ea));
      events.push_back(std::move(eb));
    }
    // Prepares the entry for the next step. Setting `lastSubStep` to -1 matches no sub-step, so
    // the first new contact clears the old points. Entries that no longer touch are erased once
    // their End or Exit is queued.
    p.touchingBefore = p.touchingNow;
    p.touchingNow = false;
    p.lastSubStep = -1;
    p.impulseOnA = Vector3();
    if (!p.touchingBefore)
      it = pairs.erase(it);
    else
      ++it;
  }

  for (Event& e : events) {
    Collider* self = e.self.get();
    if (!self) continue;
    Collider* other = e.other.get();
    switch (e.kind) {
      case EventKind::Begin:
      case EventKind::Stay:
        if (!self->IsLive() || !other || !other->IsLive()) continue;
        ForEachTarget(*self, [&](Component& c) {
          if (e.kind == EventKind::Begin)
            c.OnContactBegin(e.record);
          else
            c.OnContactStay(e.record);
        });
        break;
      case EventKind::End:
        // The record was filled when the event was queued; if the other collider has been
        // destroyed since, its raw pointers would dangle.
        if (!other) e.record.collider = nullptr, e.record.rigidbody = nullptr, e.record.otherObject = nullptr;
        ForEachTarget(*self, [&](Component& c) { c.OnContactEnd(e.record); });
        break;
      case EventKind::Enter:
        if (!self->IsLive() || !other || !other->IsLive()) continue;
        ForEachTarget(*self, [&](Component& c) { c.OnTriggerEnter(*other); });
        break;
      case EventKind::Exit:
        // The callback takes a reference, so a destroyed collider cannot be passed on. A merely
        // disabled one still gets its exit.
        if (!other) continue;
        ForEachTarget(*self, [&](Component& c) { c.OnTriggerExit(*other); });
        break;
    }
  }
}

}  // namespace detail
}  // namespace engine
