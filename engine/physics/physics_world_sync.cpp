// Registration of bodies and colliders with Bullet, and the sync of settings and poses before a step.
#include "engine/physics/physics_world.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "engine/core/log.h"
#include "engine/physics/bullet_glue.h"
#include "engine/physics/collision.h"
#include "engine/physics/physics_system.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene.h"

namespace engine {
namespace detail {

namespace {

// Equal within about 1e-5 units of distance and roughly 0.0009 rad of turn. The dot product is
// taken as an absolute value because q and -q are the same rotation.
bool SameTransform(const btTransform& a, const btTransform& b) {
  return (a.getOrigin() - b.getOrigin()).length2() < 1e-10f &&
         std::abs(std::abs(a.getRotation().dot(b.getRotation())) - 1.0f) < 1e-7f;
}

// Shapes are built from the size of the scale alone, so mirroring an object from (1,1,1) to
// (-1,1,1) gives an equal scale and by itself causes no rebuild in SyncCollider.
Vector3 AbsScale(const Vector3& s) {
  return {std::abs(s.x), std::abs(s.y), std::abs(s.z)};
}

// Per-child layer test inside compounds (the broadphase only sees a body's union of layers).
ColliderState* ShapeOwner(const btCollisionShape* s) {
  // The user pointer is untyped, so the index has to match before the cast. Child shapes carry
  // kObjectTagMagic and body compounds carry kBodyShapeMagic, which keeps the two owner types from
  // being mistaken for each other.
  if (!s || s->getUserIndex() != kObjectTagMagic) return nullptr;
  return static_cast<ColliderState*>(s->getUserPointer());
}

const BodyState* CompoundOwner(const btCollisionShape* s) {
  if (!s || !s->isCompound() || s->getUserIndex() != kBodyShapeMagic) return nullptr;
  return static_cast<const BodyState*>(s->getUserPointer());
}

// Bullet calls this for shape pairs inside its compound algorithms; returning false drops the pair
// before any contact is computed. A shape whose owner can't be found passes the layer test, so
// foreign shapes are not filtered by layer.
bool ChildPairFilter(const btCollisionShape* s0, const btCollisionShape* s1) {
  // A child against a whole compound: the pairs of their children are tested next, unless both
  // bodies have stand-ins and the child is not one.
  if (s0->isCompound() || s1->isCompound()) {
    const ColliderState* child = ShapeOwner(s0->isCompound() ? s1 : s0);
    const BodyState* other = CompoundOwner(s0->isCompound() ? s0 : s1);
    return !child || !child->body || !child->body->hasStandIn || !other || !other->hasStandIn || child->builtStandIn;
  }
  ColliderState* c0 = ShapeOwner(s0);
  ColliderState* c1 = ShapeOwner(s1);
  const bool in0 = c0 && c0->builtStandIn;
  const bool in1 = c1 && c1->builtStandIn;
  // Stand-ins meet only stand-ins, and two bodies that both have them meet only through them.
  if (in0 != in1) return false;
  // The matrix belongs to a world, so the layer test makes sense only when both colliders are
  // registered in the same one.
  if (!c0 || !c1 || !c0->world || c0->world != c1->world) return true;
  if (!in0 && c0->body && c1->body && c0->body->hasStandIn && c1->body->hasStandIn) return false;
  return !c0->world->matrix.Ignores(c0->layer, c1->layer);
}

// These are global function pointers in Bullet, shared by every world in the process. That is why
// the filter takes its world from the colliders, and why installing it again for each new world
// changes nothing.
void InstallChildFilters() {
  gCompoundChildShapePairCallback = &ChildPairFilter;
  gCompoundCompoundChildShapePairCallback = &ChildPairFilter;
}

// Used only as a weight for sharing a body's mass among its children. For a capsule with radius
// 0.5 and half height 0.5, the cylinder gives 0.785 and the two caps 0.524, about 1.309 in all.
float ShapeVolume(const btCollisionShape& s) {
  switch (s.getShapeType()) {
    case BOX_SHAPE_PROXYTYPE: {
      btVector3 h = static_cast<const btBoxShape&>(s).getHalfExtentsWithMargin();
      return 8.0f * h.x() * h.y() * h.z();
    }
    case SPHERE_SHAPE_PROXYTYPE: {
      float r = static_cast<const btSphereShape&>(s).getRadius();
      return 4.0f / 3.0f * math::kPi * r * r * r;
    }
    case CAPSULE_SHAPE_PROXYTYPE: {
      auto& c = static_cast<const btCapsuleShape&>(s);
      float r = c.getRadius(), h = 2.0f * c.getHalfHeight();
      return math::kPi * r * r * h + 4.0f / 3.0f * math::kPi * r * r * r;
    }
    default: {
      // Other shapes count as their bounding box, which overstates rounded or slanted ones and so
      // gives them a larger share of the mass. The clamps keep an inverted box from yielding a
      // negative volume.
      btVector3 lo, hi;
      s.getAabb(btTransform::getIdentity(), lo, hi);
      btVector3 d = hi - lo;
      return std::max(d.x(), 0.0f) * std::max(d.y(), 0.0f) * std::max(d.z(), 0.0f);
    }
  }
}

// Wakes the bodies whose boxes overlap a box (a static collider moved into them).
struct WakeCallback : btBroadphaseAabbCallback {
  bool process(const btBroadphaseProxy* proxy) override {
    auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
    // upcast gives null for the plain collision objects made by AddOwnObject, so triggers and
    // static colliders found in the box are passed over.
    if (btRigidBody* rb = btRigidBody::upcast(o); rb && !rb->isStaticOrKinematicObject()) rb->activate(true);
    return true;
  }
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// ColliderState / BodyState

ColliderState::~ColliderState() {
  // The world keeps raw pointers to this state in its collider list, contact pairs and compounds,
  // so they must be cleared before the memory goes away.
  if (world) world->Unregister(*this);
}

// An attached collider moves as its body does. Without a body it is kinematic if game code moves
// it, otherwise static; the overlap filter relies on this to choose pairs.
Motion ColliderState::motion() const {
  if (body) return body->motion();
  return owner->movedByGameCode() ? Motion::Kinematic : Motion::Static;
}

// World pose of the shape's centre. An axis-aligned collider ignores the object's rotation and
// scale for its offset: it is added to the position as it stands.
btTransform ColliderState::PoseFromTransform() const {
  const Transform& t = owner->transform();
  if (owner->axisAligned()) return ToBt(t.position() + owner->shapeOffset(), Quaternion::Identity());
  return ToBt(t.TransformPoint(owner->shapeOffset()), t.rotation());
}

// The Bullet body later stores the address of this tag as its user pointer, so the state must stay
// at one address while registered.
BodyState::BodyState(RigidBody& b) : owner(&b), self(&b) {
  tag.body = this;
}

BodyState::~BodyState() {
  if (world) world->Unregister(*this);
}

// Covers the same eight fields that ClearPending resets; a new kind of pending force has to be
// added to both.
bool BodyState::hasPendingForces() const {
  const Vector3 z;
  return !ExactlyEqual(force, z) || !ExactlyEqual(torque, z) || !ExactlyEqual(acceleration, z) ||
         !ExactlyEqual(angularAcceleration, z) || !ExactlyEqual(impulse, z) || !ExactlyEqual(angularImpulse, z) ||
         !ExactlyEqual(velocityChange, z) || !ExactlyEqual(angularVelocityChange, z);
}

void BodyState::ClearPending() {
  force = torque = acceleration = angularAcceleration = Vector3();
  impulse = angularImpulse = velocityChange = angularVelocityChange = Vector3();
}

// ---------------------------------------------------------------------------------------------
// Filtering

RigidBody* WorldState::SimulatedBody(const ColliderState* c) {
  // Null also when the collider is attached to a body that is in no world, so callers see only
  // bodies with a Bullet counterpart.
  return c && c->body && c->body->world ? c->body->owner : nullptr;
}

const ObjectTag* WorldState::TagOf(const btCollisionObject* o) {
  if (!o || o->getUserIndex3() != kObjectTagMagic) return nullptr;
  return static_cast<const ObjectTag*>(o->getUserPointer());
}

// An object of its own names its collider directly and the child index is ignored. For a body, the
// index Bullet reports is used in children, which RebuildCompound fills in the same order as the
// compound. An index of -1 or past the end gives null.
ColliderState* WorldState::ColliderOf(const btCollisionObject* o, int childIndex) {
  const ObjectTag* t = TagOf(o);
  if (!t) return nullptr;
  if (t->collider) return t->collider;
  if (!t->body || childIndex < 0 || childIndex >= static_cast<int>(t->body->children.size())) return nullptr;
  return t->body->children[static_cast<size_t>(childIndex)];
}

LayerMask WorldState::LayersOf(const ObjectTag& t) const {
  if (t.collider) return LayerMask::Of(t.collider->layer);
  return t.body ? t.body->layers : LayerMask();
}

// True if at least one layer of a may meet one of b. With a = {1, 2}, b = {3} and only 1-3
// ignored, layer 2 lets the bodies pair up, and ChildPairFilter then rejects the children on layer
// 1. An empty mask collides with nothing.
bool WorldState::LayersCollide(LayerMask a, LayerMask b) const {
  if (!matrix.anyIgnored()) return !a.empty() && !b.empty();
  for (int i = 0; i < Layers::kCount; ++i)
    if (a.Contains(i) && !(matrix.CollidesWith(i) & b).empty()) return true;
  return false;
}

// Replaces Bullet's group and mask test for tagged objects. An untagged object on either side
// falls back to that standard test.
bool OverlapFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
  const ObjectTag* t0 = WorldState::TagOf(static_cast<btCollisionObject*>(p0->m_clientObject));
  const ObjectTag* t1 = WorldState::TagOf(static_cast<btCollisionObject*>(p1->m_clientObject));
  if (!t0 || !t1)
    return (p0->m_collisionFilterGroup & p1->m_collisionFilterMask) != 0 &&
           (p1->m_collisionFilterGroup & p0->m_collisionFilterMask) != 0;
  // A trigger riding on a body has its own object but carries the body in its tag, so it is kept
  // from pairing with its own body or with that body's other triggers.
  if (t0->body && t0->body == t1->body) return false;
  const bool trig0 = t0->collider && t0->collider->isTrigger();
  const bool trig1 = t1->collider && t1->collider->isTrigger();
  const Motion m0 = t0->body ? t0->body->motion() : t0->collider ? t0->collider->motion() : Motion::Static;
  const Motion m1 = t1->body ? t1->body->motion() : t1->collider ? t1->collider->motion() : Motion::Static;
  // A trigger pair needs one side that isn't static, while a solid pair needs a dynamic one. So a
  // kinematic trigger is paired with a static collider, but a kinematic solid against the same
  // collider is not.
  if (trig0 || trig1) {
    if (m0 == Motion::Static && m1 == Motion::Static) return false;
  } else if (m0 != Motion::Dynamic && m1 != Motion::Dynamic) {
    return false;
  }
  return world_.LayersCollide(world_.LayersOf(*t0), world_.LayersOf(*t1));
}

// ---------------------------------------------------------------------------------------------
// WorldState

WorldState::WorldState(PhysicsWorld& w) : owner(w) {
  InstallChildFilters();
  dynamics.getPairCache()->setOverlapFilterCallback(&filter);
  // Bullet then refreshes the boxes of active objects only. A sleeping or static object moved by
  // hand needs updateSingleAabb, as PlaceOwnObject does.
  dynamics.setForceUpdateAllAabbs(false);
  dynamics.setGravity(ToBt(w.gravity));
  // Penetration is always resolved by position correction alone, so a stop never bounces back.
  dynamics.getSolverInfo().m_splitImpulsePenetrationThreshold = 0.0f;
}

// Unregister erases the entry from the list, so each loop takes the last one until none is left.
// Bodies go first, so their removal hooks run while the colliders are still registered.
WorldState::~WorldState() {
  while (!bodies.empty()) Unregister(*bodies.back());
  while (!colliders.empty()) Unregister(*colliders.back());
}

// Only queues the collider, taking it out of a previous world first. The cleared flags make the
// next SyncCollider find its body and build its shape.
void WorldState::Register(ColliderState& c) {
  if (c.world == this) return;
  if (c.world) c.world->Unregister(c);
  c.world = this;
  c.serial = nextColliderSerial++;
  c.resolved = false;
  c.built = false;
  // A marker meant to differ from a real pose version, so the first sync treats the collider as
  // moved.
  c.syncedVersion = ~0ull;
  colliders.push_back(&c);
}

void WorldState::Unregister(ColliderState& c) {
  if (c.world != this) return;
  // The order matters: pairs are dropped while the collider is whole, then the compound and the
  // collision object let go of the shape, and only then is the shape freed. Both hold it by raw
  // pointer.
  DropPairsOf(c);
  DetachFromBody(c);
  RemoveOwnObject(c);
  c.object.reset();
  c.shape.reset();
  c.built = false;
  c.resolved = false;
  c.world = nullptr;
  std::erase(colliders, &c);
}

void WorldState::Register(BodyState& b) {
  if (b.world == this) return;
  if (b.world) b.world->Unregister(b);
  b.world = this;
  bodies.push_back(&b);
  const Transform& t = b.owner->transform();
  // Mass 1 and unit inertia are placeholders. The body uses its empty shape until RebuildCompound
  // chooses the real one and ApplyBodySettings pushes the mass.
  btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, &b.empty, btVector3(1, 1, 1));
  info.m_friction = Collider::kFriction;
  info.m_restitution = Collider::kRestitution;
  info.m_linearDamping = 0;
  info.m_angularDamping = 0;
  b.rb = std::make_unique<btRigidBody>(info);
  b.rb->setUserPointer(&b.tag);
  b.rb->setUserIndex3(kObjectTagMagic);
  // Keeps Bullet from overwriting the body's gravity with the world's when it is added;
  // ApplyBodySettings sets gravity for each body from useGravity.
  b.rb->setFlags(b.rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
  b.comFrame = btTransform::getIdentity();
  const btTransform pose = ToBt(t.position(), t.rotation());
  b.rb->setWorldTransform(pose);
  b.rb->setInterpolationWorldTransform(pose);
  // With its own AABB tree, a compound meets rays and other compounds child by child through the
  // tree instead of testing every child: a car has a dozen.
  b.compound = std::make_unique<btCompoundShape>(true);
  b.compound->setUserPointer(&b);
  b.compound->setUserIndex(kBodyShapeMagic);
  b.compoundDirty = true;
  // The mass in use is at least 1e-4, so -1 can't match it and the mass properties are sent at the
  // next ApplyBodySettings.
  b.builtMass = -1;
  b.builtConstraints = ~0u;
  // Taken as already synced, since the Bullet body was just placed at this pose; the first
  // SyncBody then doesn't handle it as a teleport.
  b.syncedVersion = t.poseVersion();
  b.inDynamicsWorld = false;
  b.owner->currentPose_ = b.owner->previousPose_ = Pose{t.position(), t.rotation()};
  // Colliders below may have belonged to an outer body or been static until now.
  for (Collider* c : b.owner->object().GetComponentsInChildren<Collider>(true))
    if (c->state() && c->state()->world) c->state()->resolved = false;
}

void WorldState::Unregister(BodyState& b) {
  if (b.world != this) return;
  RigidBody* owner = b.owner;
  // If the transform still shows the blended pose, it is put back to the simulated one. A
  // different pose version means something wrote to it since, and that newer pose is kept.
  if (b.showsBlend && owner->transform().poseVersion() == b.shownVersion)
    owner->transform().SetPositionAndRotation(owner->currentPose_.position, owner->currentPose_.rotation);
  b.showsBlend = false;
  // The list is copied because a hook may add or remove hooks. They run before teardown, while the
  // Bullet body and its attached colliders still exist.
  std::vector<Hook> copy = hooks;
  for (Hook& h : copy)
    if (h.bodyRemoved) h.bodyRemoved(*owner);
  // Iterates over a copy because DetachFromBody erases from attached. The colliders stay
  // registered in the world, and clearing built makes their next sync build them anew without this
  // body.
  for (ColliderState* c : std::vector<ColliderState*>(b.attached)) {
    DropPairsOf(*c);
    DetachFromBody(*c);
    RemoveOwnObject(*c);
    c->built = false;
  }
  // The dynamics world holds the rigid body by raw pointer, so it must let go before rb is reset.
  RemoveBodyFromDynamics(b);
  b.children.clear();
  b.attached.clear();
  b.rb.reset();
  b.compound.reset();
  b.world = nullptr;
  b.hasMoveTarget = b.hasMoveRotation = false;
  b.ClearPending();
  std::erase(bodies, &b);
}

// Does nothing if the body is already in, so SyncBody can call it each time. The group and mask
// are read from isKinematic here, which is why a change of kind needs a removal and a new add.
void WorldState::AddBodyToDynamics(BodyState& b) {
  if (b.inDynamicsWorld || !b.rb) return;
  const bool kinematic = b.owner->isKinematic;
  const int group = kinematic ? btBroadphaseProxy::KinematicFilter : btBroadphaseProxy::DefaultFilter;
  const int mask =
      kinematic ? (btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter ^ btBroadphaseProxy::KinematicFilter)
                : btBroadphaseProxy::AllFilter;
  dynamics.addRigidBody(b.rb.get(), group, mask);
  b.inDynamicsWorld = true;
}

void WorldState::RemoveBodyFromDynamics(BodyState& b) {
  if (!b.inDynamicsWorld) return;
  dynamics.removeRigidBody(b.rb.get());
  b.inDynamicsWorld = false;
}

// Creates a separate collision object for a collider with no body or for a trigger on a body.
// Solid colliders on a body live in its compound instead.
void WorldState::AddOwnObject(ColliderState& c) {
  if (!c.shape) return;
  c.object = std::make_unique<btCollisionObject>();
  btCollisionObject& o = *c.object;
  o.setCollisionShape(c.shape.get());
  o.setUserPointer(&c.tag);
  o.setUserIndex3(kObjectTagMagic);
  o.setFriction(Collider::kFriction);
  o.setRestitution(Collider::kRestitution);
  // The tag and the pose must be set before addCollisionObject, because the broadphase box comes
  // from the pose and the overlap filter reads the tag.
  c.tag.collider = &c;
  c.tag.body = c.body;
  int flags = 0;
  int group = btBroadphaseProxy::StaticFilter;
  int mask = btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter;
  if (c.builtTrigger) {
    flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    group = btBroadphaseProxy::SensorTrigger;
    mask = btBroadphaseProxy::AllFilter;
  }
  if (c.body) {
    flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    o.setActivationState(DISABLE_DEACTIVATION);
    if (c.body->rb) {
      const btTransform objectPose = c.body->ObjectPose();
      // The offset is measured between the two transforms and then applied to the body's
      // ObjectPose, so the trigger follows the body's pose even when the transform shows another
      // one.
      c.localToBody = ToBt(c.body->owner->transform().position(), c.body->owner->transform().rotation()).inverse() *
                      c.PoseFromTransform();
      o.setWorldTransform(objectPose * c.localToBody);
    }
  } else if (c.owner->movedByGameCode()) {
    flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    o.setActivationState(DISABLE_DEACTIVATION);
    if (!c.builtTrigger) {
      group = btBroadphaseProxy::KinematicFilter;
      mask = btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter ^ btBroadphaseProxy::KinematicFilter;
      mask |= btBroadphaseProxy::SensorTrigger;
    }
    o.setWorldTransform(c.PoseFromTransform());
  } else {
    flags |= btCollisionObject::CF_STATIC_OBJECT;
    o.setActivationState(ISLAND_SLEEPING);
    o.setWorldTransform(c.PoseFromTransform());
  }
  o.setCollisionFlags(flags);
  o.setInterpolationWorldTransform(o.getWorldTransform());
  dynamics.addCollisionObject(&o, group, mask);
}

void WorldState::RemoveOwnObject(ColliderState& c) {
  if (!c.object) return;
  dynamics.removeCollisionObject(c.object.get());
  c.object.reset();
}

// For a collider on a body the stored offset is reused, so localToBody must be up to date. A free
// collider takes the pose of its transform.
void WorldState::PlaceOwnObject(ColliderState& c) {
  if (!c.object) return;
  if (c.body) {
    if (!c.body->rb) return;
    c.object->setWorldTransform(c.body->ObjectPose() * c.localToBody);
  } else {
    c.object->setWorldTransform(c.PoseFromTransform());
    dynamics.updateSingleAabb(c.object.get());
    btVector3 lo, hi;
    c.object->getCollisionShape()->getAabb(c.object->getWorldTransform(), lo, hi);
    // Sleeping bodies don't notice a collider pushed into them, so dynamic bodies overlapping its
    // new box are woken.
    WakeCallback wake;
    broadphase.aabbTest(lo, hi, wake);
    return;
  }
  dynamics.updateSingleAabb(c.object.get());
}

// Solid children move with the compound, but a trigger on a body is an object of its own and has
// to be carried along by hand.
void WorldState::PlaceRidingTriggers() {
  for (BodyState* b : bodies) {
    if (!b->inDynamicsWorld) continue;
    for (ColliderState* c : b->attached)
      if (c->object) {
        c->object->setWorldTransform(b->ObjectPose() * c->localToBody);
        dynamics.updateSingleAabb(c->object.get());
      }
  }
}

void WorldState::ClearCompound(BodyState& b) {
  // Bullet fills a removed slot with the last child; taking children from the end avoids that
  // swap.
  if (b.compound)
    while (b.compound->getNumChildShapes() > 0)
      b.compound->removeChildShapeByIndex(b.compound->getNumChildShapes() - 1);
  for (ColliderState* ch : b.children) ch->childIndex = -1;
  b.children.clear();
  b.compoundDirty = true;
}

// Leaves the body with an empty compound if the collider was one of its children, because the
// indices of the others would no longer match. A trigger has childIndex -1, so the compound keeps
// its children.
void WorldState::DetachFromBody(ColliderState& c) {
  BodyState* b = c.body;
  if (!b) return;
  // The compound is rebuilt from the remaining children at the next sync.
  if (c.childIndex >= 0) ClearCompound(*b);
  b->compoundDirty = true;
  RemoveOwnObject(c);
  std::erase(b->attached, &c);
  c.body = nullptr;
  c.childIndex = -1;
}

void WorldState::DropPairsOf(ColliderState& c) {
  for (auto it = pairs.begin(); it != pairs.end();) {
    if (it->first.a == &c || it->first.b == &c) {
      // Pairs that were touching are kept in parted, so the end of the contact isn't lost along
      // with the pair's entry.
      if (it->second.touchingBefore) parted.push_back({it->second.a, it->second.b, it->second.trigger});
      it = pairs.erase(it);
    } else {
      ++it;
    }
  }
}

// Existing pairs are not filtered again when a layer or the matrix changes; refreshing the proxy
// drops them and has them found anew. An object without a handle isn't in the broadphase.
void WorldState::RefreshProxy(btCollisionObject* o) {
  if (o && o->getBroadphaseHandle()) dynamics.refreshBroadphaseProxy(o);
}

// Finds the body the collider belongs to and moves it between bodies if that changed. The common
// case, the same body as before, returns without touching pairs or shapes.
void WorldState::Resolve(ColliderState& c) {
  RigidBody* rb = c.owner->object().GetComponentInParent<RigidBody>();
  BodyState* nb = rb ? rb->state() : nullptr;
  c.resolved = true;
  if (nb == c.body) return;
  DropPairsOf(c);
  DetachFromBody(c);
  RemoveOwnObject(c);
  c.body = nb;
  c.built = false;
  if (nb) {
    nb->attached.push_back(&c);
    nb->compoundDirty = true;
  }
}

// Resetting the pointer frees the old shape, so the caller must first clear the compound and
// remove the collider's own object. The built values record what the shape was made from, for the
// stale test in SyncCollider.
void WorldState::BuildColliderShape(ColliderState& c, const Vector3& scale) {
  c.shape.reset(c.owner->CreateShape(scale, c.body != nullptr));
  if (c.shape) {
    c.shape->setUserPointer(&c);
    c.shape->setUserIndex(kObjectTagMagic);
  }
  c.builtKey = c.owner->shapeKey();
  c.builtScale = scale;
  c.builtTrigger = c.owner->isTrigger;
  c.builtOnBody = c.body != nullptr;
  c.builtStandIn = c.owner->standIn && c.body != nullptr;
  // Set even when CreateShape returned null, so a collider without a usable shape isn't retried
  // until one of its inputs changes.
  c.built = true;
}

// Brings one collider up to date and marks its body's compound dirty where needed. The rebuild is
// left to SyncBody, so ten changed colliders on a body cost one rebuild.
void WorldState::SyncCollider(ColliderState& c) {
  if (c.world != this) return;
  Collider& col = *c.owner;
  if (!col.IsAlive() || !col.IsLive()) {
    Unregister(c);
    return;
  }
  // The object went to another scene: the collider follows it into that scene's physics world, or
  // stays unregistered if there is none.
  if (&col.scene() != &owner.scene()) {
    Unregister(c);
    if (PhysicsWorld* w = PhysicsSystem::WorldOf(col.scene())) w->state().Register(c);
    return;
  }
  const Transform& t = col.transform();
  const std::uint64_t version = t.poseVersion();
  const bool moved = version != c.syncedVersion;
  if (moved || !c.resolved) Resolve(c);
  const int layer = col.object().layer();
  const bool layerChanged = layer != c.layer;
  c.layer = layer;
  BodyState* b = c.body;
  if (b && b->world != this) {  // attached to a body that is not simulated
    RemoveOwnObject(c);
    c.syncedVersion = version;
    return;
  }
  const Vector3 scale = AbsScale(t.lossyScale());
  // Compares the shape with the inputs it was built from. Scale is checked only when the pose
  // version changed.
  const bool stale = !c.built || !(col.shapeKey() == c.builtKey) || col.isTrigger != c.builtTrigger ||
                     (b != nullptr) != c.builtOnBody || (col.standIn && b != nullptr) != c.builtStandIn ||
                     (moved && !(scale == c.builtScale));
  if (stale) {
    if (b && c.childIndex >= 0) ClearCompound(*b);  // it still points at the old shape
    DropPairsOf(c);
    RemoveOwnObject(c);
    BuildColliderShape(c, scale);
    if (!b || c.builtTrigger) AddOwnObject(c);
    if (b) b->compoundDirty = true;
  } else if (moved) {
    if (!b) {
      PlaceOwnObject(c);
    } else {
      const btTransform bodyPose = ToBt(b->owner->transform().position(), b->owner->transform().rotation());
      // Only the offset from the body counts. If a body at x = 10 and its collider at x = 11 both
      // move by 5, the offset stays 1 and nothing is rebuilt.
      const btTransform local = bodyPose.inverse() * c.PoseFromTransform();
      if (!SameTransform(local, c.localToBody)) {
        c.localToBody = local;
        if (!c.builtTrigger) b->compoundDirty = true;
      }
    }
  }
  // An object of its own needs its pairs filtered again. For a solid child it is the body's union
  // of layers that changes, and that is recomputed in RebuildCompound.
  if (layerChanged) {
    if (c.object) RefreshProxy(c.object.get());
    if (b && !c.builtTrigger) b->compoundDirty = true;
  }
  c.syncedVersion = version;
}

// Recollects the live solid children, then works out the inertia, then places the children in the
// centre of mass frame. The last step needs the frame from the one before, so the order is fixed.
void WorldState::RebuildCompound(BodyState& b) {
  RigidBody& o = *b.owner;
  btCompoundShape& cs = *b.compound;
  ClearCompound(b);
  const LayerMask oldLayers = b.layers;
  b.layers = LayerMask();
  b.hasStandIn = false;
  const btTransform bodyPose = ToBt(o.transform().position(), o.transform().rotation());
  const btTransform toBody = bodyPose.inverse();
  for (ColliderState* c : b.attached) {
    if (c->world != this || !c->built || !c->shape || c->builtTrigger || !c->owner->IsLive()) continue;
    c->localToBody = toBody * c->PoseFromTransform();
    b.children.push_back(c);
    b.layers = b.layers.With(c->layer);
    b.hasStandIn = b.hasStandIn || c->builtStandIn;
  }

  // Mass spread over the children by volume; inertia about the centre of mass in object axes.
  const float mass = std::max(o.mass, 1e-4f);
  const btVector3 com = ToBt(o.centerOfMass());
  btMatrix3x3 rot = btMatrix3x3::getIdentity();
  btVector3 moments;
  if (b.customInertia) {
    moments = ToBt(b.customMoments);
    rot.setRotation(ToBt(b.customRotation));
  } else if (std::all_of(b.children.begin(), b.children.end(),
                         [](const ColliderState* c) { return c->builtStandIn; })) {
    // A body with no children lands here too, since all_of is true for an empty list. The branch
    // below therefore has at least one child with volume, and total can't be zero.
    moments = btVector3(0.1f, 0.1f, 0.1f) * mass;  // a 0.5 m sphere's
  } else {
    // Stand-ins carry no mass.
    float total = 0;
    std::vector<float> volumes;
    for (ColliderState* c : b.children)
      volumes.push_back(c->builtStandIn ? 0.0f : std::max(ShapeVolume(*c->shape), 1e-9f)), total += volumes.back();
    btMatrix3x3 tensor(0, 0, 0, 0, 0, 0, 0, 0, 0);
    for (size_t i = 0; i < b.children.size(); ++i) {
      ColliderState* c = b.children[i];
      if (c->builtStandIn) continue;
      // With a mass of 10 and volumes 3 and 1, the children get 7.5 and 2.5.
      const float m = mass * volumes[i] / total;
      btVector3 local;
      c->shape->calculateLocalInertia(m, local);
      const btMatrix3x3& r = c->localToBody.getBasis();
      btMatrix3x3 diag(local.x(), 0, 0, 0, local.y(), 0, 0, 0, local.z());
      // The shape's moments are along its own axes; R * D * R^T turns them into the object's axes
      // so the children can be summed.
      tensor += r * diag * r.transpose();
      const btVector3 d = c->localToBody.getOrigin() - com;
      const float d2 = d.length2();
      // Parallel axis theorem: a child away from the centre of mass adds m * (d²I - d dᵀ). For m =
      // 2 and d = (1, 0, 0) that is 0 about x and 2 about y and z.
      tensor += btMatrix3x3(d2 - d.x() * d.x(), -d.x() * d.y(), -d.x() * d.z(), -d.y() * d.x(), d2 - d.y() * d.y(),
                            -d.y() * d.z(), -d.z() * d.x(), -d.z() * d.y(), d2 - d.z() * d.z()) *
                m;
    }
    // Bullet takes only three moments, so the tensor is turned to its principal axes: rot receives
    // the axes and the diagonal keeps the moments.
    tensor.diagonalize(rot, 1e-9f, 32);
    moments = btVector3(tensor[0][0], tensor[1][1], tensor[2][2]);
  }
  // Bullet reads a zero moment as an axis that can't turn, and a tiny one would spin wildly, so
  // each moment gets a floor relative to the mass.
  const float minMoment = 1e-6f * mass;
  moments.setValue(std::max(moments.x(), minMoment), std::max(moments.y(), minMoment),
                   std::max(moments.z(), minMoment));
  btQuaternion principal;
  rot.getRotation(principal);
  // Bullet's body origin is the centre of mass with the principal axes. Poses going to the rigid
  // body are therefore multiplied by this frame, and the children are shifted by its inverse.
  b.comFrame = btTransform(principal, com);
  b.principalMoments = FromBt(moments);
  b.principalRotation = FromBt(principal);
  b.builtCom = o.centerOfMass();

  const btTransform fromCom = b.comFrame.inverse();
  for (size_t i = 0; i < b.children.size(); ++i) {
    cs.addChildShape(fromCom * b.children[i]->localToBody, b.children[i]->shape.get());
    // Must equal the position in the compound; ColliderOf turns Bullet's child index back into a
    // collider through it.
    b.children[i]->childIndex = static_cast<int>(i);
  }
  for (ColliderState* c : b.attached)
    if (c->object) c->tag.body = &b;

  btCollisionShape* want = b.children.empty() ? static_cast<btCollisionShape*>(&b.empty) : &cs;
  // Broadphase pairs were chosen with the old shape and layer union, so a change in either takes
  // the body out and puts it back.
  const bool readd = b.inDynamicsWorld && (want != b.rb->getCollisionShape() || !(oldLayers == b.layers));
  if (readd) RemoveBodyFromDynamics(b);
  b.rb->setCollisionShape(want);
  const btTransform pose = bodyPose * b.comFrame;
  b.rb->setWorldTransform(pose);
  b.rb->setInterpolationWorldTransform(pose);
  b.rb->setCenterOfMassTransform(pose);
  b.builtMass = -1;  // inertia changed: push the mass properties again
  b.compoundDirty = false;
  // Runs while a body to be re-added is still out of the world, so that it goes back in with the
  // new mass and inertia.
  ApplyBodySettings(b);
  if (readd) AddBodyToDynamics(b);
}

// Compares the settings with the values last sent, so unchanged mass, kind and constraints cost
// nothing. Sleeping thresholds and gravity are sent on each call.
void WorldState::ApplyBodySettings(BodyState& b) {
  RigidBody& o = *b.owner;
  btRigidBody& rb = *b.rb;
  const float mass = std::max(o.mass, 1e-4f);
  if (o.isKinematic != b.builtKinematic || mass != b.builtMass) {
    const bool wasIn = b.inDynamicsWorld;
    const bool kindChanged = o.isKinematic != b.builtKinematic;
    if (wasIn && kindChanged) RemoveBodyFromDynamics(b);
    int flags = rb.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
    if (o.isKinematic) {
      rb.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
      rb.setMassProps(0, btVector3(0, 0, 0));
      rb.setLinearVelocity(btVector3(0, 0, 0));
      rb.setAngularVelocity(btVector3(0, 0, 0));
      // Forced, because the plain setter won't leave DISABLE_DEACTIVATION. The same holds on the
      // way back, where a body turned dynamic would otherwise never sleep again.
      rb.forceActivationState(DISABLE_DEACTIVATION);
    } else {
      rb.setCollisionFlags(flags);
      rb.setMassProps(mass, ToBt(b.principalMoments));
      if (kindChanged) rb.forceActivationState(ACTIVE_TAG);
      rb.activate(true);
    }
    rb.updateInertiaTensor();
    b.builtKinematic = o.isKinematic;
    b.builtMass = mass;
    if (wasIn && kindChanged) AddBodyToDynamics(b);
  }
  if (o.constraints != b.builtConstraints) {
    const std::uint32_t k = o.constraints;
    // A factor of 0 cancels motion along that world axis, and 1 leaves it free.
    rb.setLinearFactor(btVector3(k & RigidbodyConstraints::kFreezePositionX ? 0.0f : 1.0f,
                                 k & RigidbodyConstraints::kFreezePositionY ? 0.0f : 1.0f,
                                 k & RigidbodyConstraints::kFreezePositionZ ? 0.0f : 1.0f));
    rb.setAngularFactor(btVector3(k & RigidbodyConstraints::kFreezeRotationX ? 0.0f : 1.0f,
                                  k & RigidbodyConstraints::kFreezeRotationY ? 0.0f : 1.0f,
                                  k & RigidbodyConstraints::kFreezeRotationZ ? 0.0f : 1.0f));
    b.builtConstraints = k;
  }
  // Continuous bodies are redone at each sync because the sizes depend on the current shape, which
  // may have been rebuilt.
  if (o.collisionDetection != b.builtCcd || o.collisionDetection == CollisionDetection::Continuous) {
    if (o.collisionDetection == CollisionDetection::Continuous && rb.getCollisionShape()) {
      btVector3 lo, hi;
      rb.getCollisionShape()->getAabb(btTransform::getIdentity(), lo, hi);
      const btVector3 d = hi - lo;
      // Half the thinnest side, at least 0.01. A 1 x 2 x 0.4 box gives 0.2: sweeping starts once a
      // step moves it over 0.1, with a sphere of radius 0.16 that fits inside the box.
      const float smallest = std::max(0.01f, std::min(d.x(), std::min(d.y(), d.z())) * 0.5f);
      rb.setCcdMotionThreshold(smallest * 0.5f);
      rb.setCcdSweptSphereRadius(smallest * 0.8f);
    } else {
      // A zero threshold turns Bullet's motion sweep off.
      rb.setCcdMotionThreshold(0);
      rb.setCcdSweptSphereRadius(0);
    }
    b.builtCcd = o.collisionDetection;
  }
  rb.setSleepingThresholds(o.sleepLinearVelocity, o.sleepAngularVelocity);
  rb.setGravity(o.useGravity && !o.isKinematic ? ToBt(owner.gravity) : btVector3(0, 0, 0));
}

// Expects the attached colliders to be synced already, since it builds the compound from their
// shapes. The body is added to the dynamics world last, once its shape and mass are set.
void WorldState::SyncBody(BodyState& b) {
  if (b.world != this) return;
  RigidBody& o = *b.owner;
  if (!o.IsAlive() || !o.IsLive()) {
    Unregister(b);
    return;
  }
  if (&o.scene() != &owner.scene()) {
    Unregister(b);
    if (PhysicsWorld* w = PhysicsSystem::WorldOf(o.scene())) w->state().Register(b);
    return;
  }
  if (!(o.centerOfMass() == b.builtCom)) b.compoundDirty = true;
  if (b.compoundDirty) RebuildCompound(b);
  ApplyBodySettings(b);
  AddBodyToDynamics(b);

  const Transform& t = o.transform();
  const std::uint64_t version = t.poseVersion();
  // A kinematic body isn't jumped to its new pose; the start and target are stored for the step to
  // move between. If only a position was requested, the rotation comes from the transform, and the
  // other way round.
  if (o.isKinematic) {
    Vector3 p = b.hasMoveTarget ? b.movePosition : t.position();
    Quaternion q = b.hasMoveRotation ? b.moveRotation : t.rotation();
    b.kinematicStart = b.rb->getWorldTransform();
    b.kinematicTarget = ToBt(p, q) * b.comFrame;
  } else if (version != b.syncedVersion) {
    // The transform was written since the last sync, so the dynamic body is teleported there and
    // woken, and its triggers are moved with it.
    const btTransform pose = ToBt(t.position(), t.rotation()) * b.comFrame;
    b.rb->setWorldTransform(pose);
    b.rb->setInterpolationWorldTransform(pose);
    b.rb->activate(true);
    for (ColliderState* c : b.attached) PlaceOwnObject(*c);
    o.previousPose_ = o.currentPose_ = Pose{t.position(), t.rotation()};  // no blending across a teleport
  }
  b.syncedVersion = version;
}

// Colliders go before bodies because SyncCollider marks the compounds that SyncBody then rebuilds
// in the same pass.
void WorldState::Sync() {
  if (matrixChanged) {
    matrixChanged = false;
    // The layer matrix is consulted when pairs are formed, so after a change each object's pairs
    // have to be found again.
    for (BodyState* b : bodies)
      if (b->inDynamicsWorld) RefreshProxy(b->rb.get());
    for (ColliderState* c : colliders)
      if (c->object) RefreshProxy(c->object.get());
  }
  // Copies: a sync may register or unregister. Their storage is kept between steps, so a step
  // allocates nothing; taken out while in use, so a sync reached from a removal hook has its own.
  std::vector<ColliderState*> cs = std::move(syncColliders);
  cs.assign(colliders.begin(), colliders.end());
  for (ColliderState* c : cs) SyncCollider(*c);
  syncColliders = std::move(cs);
  std::vector<BodyState*> bs = std::move(syncBodies);
  bs.assign(bodies.begin(), bodies.end());
  for (BodyState* b : bs) SyncBody(*b);
  syncBodies = std::move(bs);
  const Runtime& rt = owner.scene().runtime();
  syncedStep = steps;
  syncedFrame = rt.time().frameCount();
}

// Works from a list of ids and looks each one up just before its call. A hook removed by an
// earlier one is skipped, and one added meanwhile waits for the next run.
void WorldState::RunHooks(StepPhase phase, float dt) {
  std::vector<int> ids;
  for (const Hook& h : hooks)
    if (h.step && h.phase == phase) ids.push_back(h.id);
  for (int id : ids) {
    auto it = std::find_if(hooks.begin(), hooks.end(), [id](const Hook& h) { return h.id == id; });
    if (it == hooks.end()) continue;
    PhysicsWorld::StepHook hook = it->step;  // the hook may remove itself
    hook(owner, dt);
  }
}

}  // namespace detail
}  // namespace engine
