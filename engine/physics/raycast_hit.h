#pragma once
// Results of the physics queries (see PhysicsWorld).
#include "engine/core/vector3.h"

namespace engine {

class Collider;
class RigidBody;
class Transform;

// Whether a query reports trigger colliders.
enum class QueryTriggers { Collide, Ignore };

struct RaycastHit {
  Collider* collider = nullptr;
  Vector3 point;                   // world position of the hit (m)
  Vector3 normal;                  // surface normal at the hit, unit, facing the ray
  float distance = 0;              // from the ray origin to the hit (m); for a sphere cast, how far the sphere moved
  RigidBody* rigidbody = nullptr;  // body the collider is attached to; null for a static collider
  int triangleIndex = -1;          // mesh colliders: the triangle hit; otherwise -1

  Transform* transform() const;  // the collider's object's transform
};

}  // namespace engine
