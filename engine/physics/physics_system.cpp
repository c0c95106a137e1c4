/*
 * Owns one physics world per scene and passes the runtime's callbacks on to them. A fixed step
 * advances every world; a frame then shows poses blended between steps, and the end of the frame
 * puts the stepped poses back. Worlds are found by the address of their scene, so an entry has to
 * go when its scene unloads.
 */
#include "engine/physics/physics_system.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_world.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene.h"

namespace engine {

// Defined here, where PhysicsWorld is a complete type; the header only declares it, and the
// unique_ptr in each entry needs its destructor.
PhysicsSystem::PhysicsSystem() = default;
PhysicsSystem::~PhysicsSystem() = default;

namespace {

// Lives in the runtime's services, so the warning is given once per runtime and not once per
// scene.
struct MissingSystemWarning {
  bool said = false;
};

}  // namespace

PhysicsWorld* PhysicsSystem::WorldOf(Scene& scene) {
  PhysicsSystem* system = scene.runtime().GetSystem<PhysicsSystem>();
  if (!system) {
    bool& warned = scene.runtime().Services().Own<MissingSystemWarning>().said;
    if (!warned) {
      warned = true;
      Log::Warning("no PhysicsSystem in the runtime: bodies and colliders stay out of physics");
    }
    return nullptr;
  }
  return &system->World(scene);
}

PhysicsWorld* PhysicsSystem::FindWorld(const Scene& scene) const {
  for (const Entry& e : worlds_)
    if (e.scene == &scene) return e.world.get();
  return nullptr;
}

PhysicsWorld& PhysicsSystem::World(Scene& scene) {
  if (PhysicsWorld* w = FindWorld(scene)) return *w;
  worlds_.push_back({&scene, std::make_unique<PhysicsWorld>(scene)});
  // The world sits on the heap, so this reference stays valid when worlds_ grows.
  return *worlds_.back().world;
}

void PhysicsSystem::OnStep(Runtime&, float fixedDeltaTime) {
  // A callback may create the world of another scene: index, not iterators.
  for (size_t i = 0; i < worlds_.size(); ++i) worlds_[i].world->Step(fixedDeltaTime);
}

void PhysicsSystem::OnFrame(Runtime& runtime, float) {
  // The frame's game time lies between the last step and the next one: drawing one step behind
  // lets that share be a blend of two known poses.
  const Time& t = runtime.time();
  // With a step of 0.02 s, game time 1.01 s and the last step at 1.00 s, alpha is 0.5. A step
  // length of zero gives 1, the latest pose.
  const double step = t.fixedDeltaTime;
  const float alpha = step > 0 ? static_cast<float>((t.timeAsDouble() - t.fixedTimeAsDouble()) / step) : 1.0f;
  for (size_t i = 0; i < worlds_.size(); ++i) worlds_[i].world->ShowBlendedPoses(math::Clamp01(alpha));
}

void PhysicsSystem::OnEndFrame(Runtime&) {
  for (size_t i = 0; i < worlds_.size(); ++i) worlds_[i].world->RestoreSteppedPoses();
}

void PhysicsSystem::OnSceneUnloading(Runtime&, Scene& scene) {
  auto it = std::find_if(worlds_.begin(), worlds_.end(), [&](const Entry& e) { return e.scene == &scene; });
  if (it == worlds_.end()) return;
  // The entry leaves the list before the world is destroyed, so anything that looks the scene up
  // during the destruction finds no half-destroyed world.
  std::unique_ptr<PhysicsWorld> world = std::move(it->world);
  worlds_.erase(it);
  world.reset();
}

PhysicsWorld* Physics::Of(Scene& scene) {
  return PhysicsSystem::WorldOf(scene);
}
PhysicsWorld* Physics::Of(const Component& component) {
  return PhysicsSystem::WorldOf(component.scene());
}

}  // namespace engine
