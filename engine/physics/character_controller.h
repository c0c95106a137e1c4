#pragma once
// CharacterController: an upright capsule moved by game code (Move, SimpleMove) instead of by forces.
// Its object has no RigidBody. It is also a collider of its world: bodies hit it like a static
// wall (they cannot push it), queries find it, and contacts with bodies reach its object.
//
// How a move works (our own sweep-and-slide over Bullet convex sweeps, not Bullet's kinematic
// character, whose stepping and sliding misbehave):
//   1. out of overlaps: static and kinematic colliders that moved into the capsule push it out;
//   2. up: when grounded and moving sideways, the capsule is first lifted by stepOffset (plus the
//      skin), so that ledges up to stepOffset high and ramps are walked onto;
//   3. sideways: the horizontal motion is swept and, on each hit, slid along the obstacle's
//      horizontal tangent (walls never lift the capsule);
//   4. down: the lift plus any downward motion; landing on a surface at most slopeLimit steep
//      grounds the capsule. A steeper surface is slid down instead, and if the lift is what put the
//      capsule onto it, the move is redone without the lift, so steep slopes are refused.
// Where the capsule meets an edge the contact normal is slanted whatever the faces are, so short
// rays tell edges from faces: on an edge the surface beyond it decides whether it holds, and a lifted
// move may only land on edges up to stepOffset above where the capsule stood (a round capsule would
// otherwise roll up any ledge it can partly reach over). Ramps are climbed through the lift, so a
// walkable slope is climbed at any speed where one step's rise stays under stepOffset (15 m/s on a
// 45 degree slope at 50 Hz).
//
// The capsule keeps skinWidth between its core and everything else: its surface rests on what it
// touches. Sweeps cover the whole motion, so it cannot pass through thin walls at any speed. Colliders
// on layers the world's collision matrix separates from the controller's object layer are ignored,
// and so are triggers. Dynamic bodies block it; walking into one gives it a light push (pushForce
// along the motion, at the contact). It does not ride moving bodies and does not fire triggers.
#include <cstdint>

#include "engine/physics/collider.h"

namespace engine {

// Bits of CharacterController::collisionFlags(): where the last move touched something.
struct CollisionFlags {
  static constexpr std::uint32_t kNone = 0;
  static constexpr std::uint32_t kSides = 1u << 0;
  static constexpr std::uint32_t kAbove = 1u << 1;
  static constexpr std::uint32_t kBelow = 1u << 2;
};

class CharacterController : public Collider {
 public:
  float radius = 0.5f;       // m, scaled by the larger of the object's x and z scale
  float height = 2.0f;       // m, caps included, scaled by the object's y scale; at least 2 * radius
  Vector3 center;            // m, capsule centre from the object's origin, world axes (scaled)
  float stepOffset = 0.3f;   // m, highest ledge walked onto
  float slopeLimit = 45.0f;  // degrees, steepest ground that holds the capsule
  float skinWidth = 0.02f;   // m, gap kept between the capsule core and the world (at most radius / 4)
  float pushForce = 100.0f;  // N, given to a dynamic body the controller walks into

  // Moves by `motion` (m, world space) as far as the world lets it; returns CollisionFlags bits.
  std::uint32_t Move(const Vector3& motion);
  // Walks at `horizontalVelocity` (m/s; y is ignored) for the current callback's deltaTime, falling
  // under the world's gravity when not grounded. Call once per frame or per step. True when grounded.
  bool SimpleMove(const Vector3& horizontalVelocity);

  bool isGrounded() const { return (flags_ & CollisionFlags::kBelow) != 0; }
  std::uint32_t collisionFlags() const { return flags_; }
  // Velocity of the last move (m/s): distance moved over the callback's deltaTime.
  Vector3 velocity() const { return velocity_; }
  // Normal of the ground under the capsule after the last move (up when not grounded).
  Vector3 groundNormal() const { return groundNormal_; }

  void OnEnable() override;

 private:
  btCollisionShape* CreateShape(const Vector3& scale, bool onBody) const override;
  detail::ShapeKey shapeKey() const override;
  Vector3 shapeOffset() const override;
  bool axisAligned() const override { return true; }
  bool movedByGameCode() const override { return true; }

  std::uint32_t flags_ = CollisionFlags::kNone;
  Vector3 velocity_;
  Vector3 groundNormal_ = Vector3::Up();
  float fallSpeed_ = 0.0f;  // m/s, SimpleMove's vertical speed (negative falling)
  bool warnedInactive_ = false;
};

}  // namespace engine
