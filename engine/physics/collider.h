#pragma once
// Colliders: the shapes physics collides, triggers and queries with.
//
// A collider belongs to the nearest RigidBody on its own object or an ancestor
// (attachedRigidbody()); all colliders of one body form one compound shape that moves with it, each
// at its pose relative to the body (scale included). A collider with no body is static: it stays
// where its Transform puts it (moving it from game code is allowed and teleports it).
//
// Settings are public fields; a change (size, radius, center, isTrigger, ...) takes effect at the
// next physics step or query. Enabling, disabling, adding or destroying a collider takes effect the
// same way; disabling or destroying one ends its contacts and trigger overlaps.
//
// One material for every collider: friction 0.6, restitution 0 (no bounce).
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/bounds.h"
#include "engine/core/vector3.h"
#include "engine/scene/component.h"

class btCollisionShape;

namespace engine {

class RigidBody;
class PhysicsWorld;

namespace detail {
struct ColliderState;
struct WorldState;
// Compared step to step to spot setting changes that need a new shape.
struct ShapeKey {
  std::array<float, 8> values{};
  std::uint64_t revision = 0;
  bool operator==(const ShapeKey&) const = default;
};
}  // namespace detail

class Collider : public Component {
 public:
  static constexpr float kFriction = 0.6f;
  static constexpr float kRestitution = 0.0f;

  // A trigger reports overlaps (OnTriggerEnter / OnTriggerExit) and never pushes anything.
  bool isTrigger = false;
  // Stands in for its body against other bodies that have stand-ins: two such bodies touch only
  // through their stand-ins (a hull or two instead of every detailed piece, for crowds of cars), while
  // the world, bodies without stand-ins, triggers and queries meet only the detailed colliders. A
  // stand-in adds no mass. On a collider without a body it is an ordinary collider.
  bool standIn = false;

  ~Collider() override;

  // Nearest RigidBody on this object or an ancestor; null for a static collider.
  RigidBody* attachedRigidbody() const;
  // World-space box around the collider as physics last placed it (its current pose when not yet
  // in a world).
  Bounds bounds() const;
  int layer() const;
  const std::string& tag() const;
  // The world this collider is in; null while disabled or without a PhysicsSystem.
  PhysicsWorld* world() const;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // Bullet glue only.
  detail::ColliderState* state() const { return state_.get(); }

 protected:
  Collider();

 private:
  friend class PhysicsWorld;
  friend struct detail::ColliderState;
  friend struct detail::WorldState;

  // The shape in the collider's own space with `scale` (the object's lossy scale) applied, centred
  // on shapeOffset(). Null when the collider has nothing to collide with (an empty mesh).
  virtual btCollisionShape* CreateShape(const Vector3& scale, bool onBody) const = 0;
  virtual detail::ShapeKey shapeKey() const = 0;
  // Where the shape's origin sits in the object's local space (unscaled units).
  virtual Vector3 shapeOffset() const { return Vector3::Zero(); }
  // Terrains are axis-aligned and unscaled whatever their object's rotation and scale.
  virtual bool axisAligned() const { return false; }
  // A collider without a body that game code moves every step (the character controller): it meets
  // static triggers and stays awake, like a kinematic body.
  virtual bool movedByGameCode() const { return false; }

  std::unique_ptr<detail::ColliderState> state_;
};

}  // namespace engine
