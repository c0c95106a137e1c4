#pragma once
// Short way from game code to the scene's physics world:
//   if (PhysicsWorld* w = Physics::Of(*this))
//     if (auto hit = w->Raycast(origin, Vector3::Down(), 10.0f)) ...
#include "engine/physics/physics_world.h"

namespace engine {

class Component;

class Physics {
 public:
  // The scene's world, created on first use. Null (with one error line per runtime) when the
  // runtime has no PhysicsSystem.
  static PhysicsWorld* Of(Scene& scene);
  static PhysicsWorld* Of(const Component& component);
};

}  // namespace engine
