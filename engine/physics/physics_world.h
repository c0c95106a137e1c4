#pragma once
// One physics world per scene: its bodies, colliders, collision matrix, stepping, contact and
// trigger dispatch, and queries. Created by the PhysicsSystem; components reach theirs with
// Physics::Of(scene()) (physics.h).
//
// A step (PhysicsSystem::OnStep, inside the loop's fixed step after the components' OnStep):
//   1. sync: new / removed / changed colliders and bodies are rebuilt; bodies and static colliders
//      whose Transform was moved by game code are teleported; kinematic bodies get their targets;
//   2. BeforeStep hooks;
//   3. Bullet steps `subSteps` times (each fixedDeltaTime / subSteps long);
//   4. dynamic bodies write their pose back to their Transform;
//   5. AfterStep hooks;
//   6. contact and trigger callbacks, from a snapshot of this step's pairs.
//
// Contacts: OnContactBegin in the first step a collider pair touches, OnContactStay in every later
// step it still touches (not in the first), OnContactEnd in the step after it separates or one side
// is disabled or destroyed. Triggers: OnTriggerEnter when a trigger and another collider start to
// overlap, OnTriggerExit when they stop or one is disabled (a destroyed collider raises no exit; check
// your Refs). Both sides receive each callback: every live component on the collider's body's object
// and, for a collider on a child of its body, on the collider's own object too. A callback is skipped
// when either collider stopped being live earlier in the dispatch.
//
// Queries see the poses of the last step plus what was moved or changed since: the first query after a
// step, and the first in each frame, syncs pending changes first. Moves made between two queries of
// the same step or frame are seen after SyncTransforms().
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "engine/core/vector3.h"
#include "engine/physics/layers.h"
#include "engine/physics/raycast_hit.h"

namespace engine {

class Scene;
class Collider;
class RigidBody;

namespace detail {
struct WorldState;
struct WheelGroup;
}  // namespace detail

enum class StepPhase {
  BeforeStep,  // after the sync, before Bullet steps: joints and wheels apply their forces here
  AfterStep,   // after the pose write-back, before contact callbacks: joints check for breaks here
};

class PhysicsWorld {
 public:
  // Gravity (m/s²).
  Vector3 gravity{0.0f, -9.81f, 0.0f};
  // Bullet steps per fixed step. Measured with a 0.2 m box dropped at 30 m/s onto a floor at 50 Hz:
  // 1 step lets it pass even a 1 m floor; 2 steps catch it 0.26 m deep in a thick floor (it passes
  // floors thinner than ~0.3 m); 4 steps: 0.15 m. Bodies set to CollisionDetection::Continuous are
  // caught within 0.02 m at any step count. 2 steps (100 Hz) is the compromise for phones: cars are
  // big, small fast debris should be Continuous.
  int subSteps = 2;
  // Solver iterations per Bullet step.
  int solverIterations = 10;
  // Moving bodies are drawn at the blend of their last two step poses, so they glide when the frame
  // rate and the step rate differ (about one step behind the physics).
  bool interpolate = true;

  explicit PhysicsWorld(Scene& scene);
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  Scene& scene() const { return scene_; }

  // ---- Collision matrix (this world's) ----
  void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
  bool GetIgnoreLayerCollision(int layerA, int layerB) const;
  const CollisionMatrix& collisionMatrix() const;

  // ---- Stepping ----
  // One fixed step of `dt` seconds, with callbacks. Called by the PhysicsSystem.
  void Step(float dt);
  // Applies pending collider, body and Transform changes without stepping (queries call it).
  void SyncTransforms();
  std::int64_t stepCount() const;

  // Drawing between steps, called by the PhysicsSystem once per frame: after the frame callbacks,
  // each moving body's Transform shows the blend `alpha` (0..1) from its previous to its last step
  // pose; at the end of the frame the step poses come back, unless game code moved the body in
  // between (then its move stands). After-frame callbacks (cameras) and rendering see the blend;
  // steps, frame callbacks and code between frames see step poses.
  void ShowBlendedPoses(float alpha);
  void RestoreSteppedPoses();

  using StepHook = std::function<void(PhysicsWorld&, float dt)>;
  // Hooks run in the order added; the id removes one (also from inside a hook).
  int AddStepHook(StepPhase phase, StepHook hook);
  // Called just before a body leaves the world for good (disabled, destroyed, world closing), so
  // constraints on it can be removed first.
  using BodyHook = std::function<void(RigidBody&)>;
  int AddBodyRemovedHook(BodyHook hook);
  void RemoveHook(int id);

  // ---- Queries ----
  // A ray that starts inside a collider does not hit that collider. `ignore` (optional) skips the
  // colliders of one body, e.g. the caster's own.
  std::optional<RaycastHit> Raycast(const Vector3& origin, const Vector3& direction, float maxDistance,
                                    LayerMask mask = kDefaultRaycastLayers,
                                    QueryTriggers triggers = QueryTriggers::Collide, const RigidBody* ignore = nullptr);
  // Every collider along the ray (one hit each), unsorted, into `buffer`; returns how many were
  // written (hits beyond the buffer's size are dropped).
  int RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance, std::span<RaycastHit> buffer,
                 LayerMask mask = kDefaultRaycastLayers, QueryTriggers triggers = QueryTriggers::Collide,
                 const RigidBody* ignore = nullptr);
  // Nearest hit on the segment from `from` to `to`.
  std::optional<RaycastHit> Linecast(const Vector3& from, const Vector3& to, LayerMask mask = kDefaultRaycastLayers,
                                     QueryTriggers triggers = QueryTriggers::Collide);
  // A sphere swept along the ray: the nearest collider it touches. Colliders the sphere overlaps at
  // its start are not reported. RaycastHit::distance is how far the sphere's centre moved.
  std::optional<RaycastHit> SphereCast(const Vector3& origin, float radius, const Vector3& direction, float maxDistance,
                                       LayerMask mask = kDefaultRaycastLayers,
                                       QueryTriggers triggers = QueryTriggers::Collide,
                                       const RigidBody* ignore = nullptr);
  // Colliders overlapping the sphere, each once.
  std::vector<Collider*> OverlapSphere(const Vector3& centre, float radius, LayerMask mask = kDefaultRaycastLayers,
                                       QueryTriggers triggers = QueryTriggers::Collide);
  bool CheckSphere(const Vector3& centre, float radius, LayerMask mask = kDefaultRaycastLayers,
                   QueryTriggers triggers = QueryTriggers::Collide);

  // Bullet glue only.
  detail::WorldState& state() const { return *state_; }
  // Wheel colliders only: the group of this world's wheels (engine/physics/wheel_collider.cpp).
  std::shared_ptr<detail::WheelGroup>& wheelGroup() { return wheelGroup_; }

 private:
  Scene& scene_;
  std::unique_ptr<detail::WorldState> state_;
  std::shared_ptr<detail::WheelGroup> wheelGroup_;
};

}  // namespace engine
