#pragma once
// RigidBody: puts its object (and the colliders on it and its descendants, down to the next body)
// under physics. Dynamic bodies move by forces, gravity and contacts and write their pose back to
// the Transform after every step; kinematic bodies follow their Transform (or MovePosition /
// MoveRotation) and push dynamic bodies without being pushed.
//
// Transform sync: moving a body's Transform from game code between steps teleports it (velocity is
// kept). A kinematic body always moves to its Transform's pose at the next step, with the velocity
// that motion implies, so it pushes what it meets.
//
// Settings are public fields and take effect at the next step. Velocity writes and sleeping act at
// once; forces and impulses of every mode are applied in the next step (velocity() shows them after
// it). A velocity written or a force added inside an OnStep callback acts in that same step (the
// world steps after the callbacks).
//
// Damping (drag, angularDrag) is per second: each step v *= 1 / (1 + drag * dt) (likewise the angular
// velocity), so drag 1 roughly halves the speed in 0.7 s with no other forces.
#include <cstdint>
#include <memory>

#include "engine/core/matrix4x4.h"
#include "engine/core/quaternion.h"
#include "engine/core/vector3.h"
#include "engine/scene/component.h"

class btRigidBody;

namespace engine {

class PhysicsWorld;

namespace detail {
struct BodyState;
struct WorldState;
}  // namespace detail

enum class ForceMode {
  Force,           // N, applied over the step (Δv = F / m · dt)
  Acceleration,    // m/s², applied over the step, whatever the mass
  Impulse,         // N s, at once (Δv = J / m)
  VelocityChange,  // m/s, at once, whatever the mass
};

// Bits for RigidBody::constraints. Axes are world axes.
struct RigidbodyConstraints {
  static constexpr std::uint32_t kNone = 0;
  static constexpr std::uint32_t kFreezePositionX = 1u << 1;
  static constexpr std::uint32_t kFreezePositionY = 1u << 2;
  static constexpr std::uint32_t kFreezePositionZ = 1u << 3;
  static constexpr std::uint32_t kFreezeRotationX = 1u << 4;
  static constexpr std::uint32_t kFreezeRotationY = 1u << 5;
  static constexpr std::uint32_t kFreezeRotationZ = 1u << 6;
  static constexpr std::uint32_t kFreezePosition = kFreezePositionX | kFreezePositionY | kFreezePositionZ;
  static constexpr std::uint32_t kFreezeRotation = kFreezeRotationX | kFreezeRotationY | kFreezeRotationZ;
  static constexpr std::uint32_t kFreezeAll = kFreezePosition | kFreezeRotation;
};

enum class CollisionDetection {
  Discrete,    // contacts found at step poses only
  Continuous,  // fast bodies are swept between steps so they cannot pass through thin geometry
};

struct Pose {
  Vector3 position;
  Quaternion rotation = Quaternion::Identity();
};

class RigidBody : public Component {
 public:
  float mass = 1.0f;          // kg; at least 1e-4
  float drag = 0.0f;          // linear damping (1/s), see above
  float angularDrag = 0.05f;  // angular damping (1/s)
  bool useGravity = true;
  bool isKinematic = false;
  std::uint32_t constraints = RigidbodyConstraints::kNone;
  float maxAngularVelocity = 50.0f;  // rad/s; faster spins are clamped after each step
  // Below both speeds for 2 s of steps the body falls asleep (m/s, rad/s).
  float sleepLinearVelocity = 0.1f;
  float sleepAngularVelocity = 0.1f;
  CollisionDetection collisionDetection = CollisionDetection::Discrete;

  RigidBody();
  ~RigidBody() override;

  // ---- Pose ----
  // The body's pose (its object's origin and rotation) as physics has it.
  Vector3 position() const;
  Quaternion rotation() const;
  // Teleport: sets the Transform and the body at once; velocities are kept.
  void SetPosition(const Vector3& p);
  void SetRotation(const Quaternion& q);
  // Kinematic bodies: move there during the next step, pushing what is in the way. On a dynamic
  // body these teleport.
  void MovePosition(const Vector3& p);
  void MoveRotation(const Quaternion& q);
  // Pose before and after the last step, and a blend for rendering between steps (alpha 0..1 from
  // the previous to the current pose).
  const Pose& previousPose() const { return previousPose_; }
  const Pose& currentPose() const { return currentPose_; }
  Pose interpolatedPose(float alpha) const;

  // ---- Velocity (world space; linear is that of the centre of mass) ----
  Vector3 velocity() const;
  void SetVelocity(const Vector3& v);
  Vector3 angularVelocity() const;  // rad/s about the centre of mass
  void SetAngularVelocity(const Vector3& w);
  // Velocity of the body's material at a world point.
  Vector3 GetPointVelocity(const Vector3& worldPoint) const;
  Vector3 GetRelativePointVelocity(const Vector3& localPoint) const;

  // ---- Forces ----
  void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
  void AddRelativeForce(const Vector3& localForce, ForceMode mode = ForceMode::Force);
  // Force mode units as for AddForce, per radian: N m, rad/s², N m s, rad/s.
  void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
  void AddRelativeTorque(const Vector3& localTorque, ForceMode mode = ForceMode::Force);
  void AddForceAtPosition(const Vector3& force, const Vector3& worldPoint, ForceMode mode = ForceMode::Force);
  // Pushes away from `centre` along (body centre of mass - centre), with the force falling off
  // linearly to 0 at `radius` (radius 0: no falloff, any distance); `upwardsModifier` lowers the
  // centre by that many metres so the push lifts. Nothing happens beyond the radius.
  void AddExplosionForce(float force, const Vector3& centre, float radius, float upwardsModifier = 0.0f,
                         ForceMode mode = ForceMode::Force);

  // ---- Mass distribution ----
  // Local centre of mass (object space, m). Default: the object's origin.
  Vector3 centerOfMass() const { return centerOfMass_; }
  void SetCenterOfMass(const Vector3& local);
  Vector3 worldCenterOfMass() const;
  // Principal moments (kg m²) and the rotation of the principal axes in object space; computed from
  // the colliders (mass spread by volume) unless set.
  Vector3 inertiaTensor() const;
  Quaternion inertiaTensorRotation() const;
  void SetInertiaTensor(const Vector3& principalMoments, const Quaternion& axes = Quaternion::Identity());
  void ResetInertiaTensor();
  // Inertia tensor in world axes about the centre of mass (upper-left 3x3; the rest is identity).
  Matrix4x4 worldInertiaTensor() const;

  // ---- Sleeping ----
  bool IsSleeping() const;
  void WakeUp();
  void Sleep();

  // ---- World ----
  // The world this body is in; null while disabled or without a PhysicsSystem.
  PhysicsWorld* world() const;
  bool isInWorld() const { return world() != nullptr; }

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // Bullet glue only.
  detail::BodyState* state() const { return state_.get(); }

 private:
  friend class PhysicsWorld;
  friend struct detail::BodyState;
  friend struct detail::WorldState;

  std::unique_ptr<detail::BodyState> state_;
  Vector3 centerOfMass_;
  Pose previousPose_, currentPose_;
};

}  // namespace engine
