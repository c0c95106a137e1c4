#pragma once
// A wheel of a vehicle: suspension, tyre friction and wheel spin acting on the RigidBody found on its
// object or an ancestor (looked up when the wheel is enabled). Game code drives it through
// motorTorque, brakeTorque, steerAngle and the surface's grip and rolling resistance, and reads rpm, the ground hit and
// the compression.
//
// Each physics step, after every component's OnStep (in the world's BeforeStep phase, so inputs set
// in OnStep act in the same step), a live wheel:
//   1. casts a ray from its mount (`center` on this object) along the body's down axis over
//      suspensionDistance + radius, ignoring its own body and triggers. A ray, not a sphere: one
//      query per wheel per step, and the contact is where the suspension axis meets the ground;
//   2. turns the compression (m from full extension) into the spring force, with the damper on the
//      speed at which the body's contact point approaches the ground along the normal (from the point
//      velocities, not from differencing casts, so cast noise on large shapes, mesh seams and
//      teleports do not kick the damper), never pulling. The force acts along the ground normal, so
//      a body rolled or pitched on its springs is not pushed sideways by them on a slope, and it is
//      the tyre load;
//   3. builds the wheel frame: the body's forward turned by steerAngle about the body's up, laid into
//      the ground plane (forwardDir), and sidewaysDir = Cross(normal, forwardDir) (to the right);
//   4. takes the contact-patch velocity from RigidBody::GetPointVelocity at the contact point, less the
//      ground body's own point velocity when the ground moves, and the mass a push along the ground
//      there really moves (the body's mass and inertia, shared by its wheels);
//   5-7. hands both to WheelModel (wheel_model.h: slip definitions and signs, combined friction,
//      sub-stepped spin, low-speed hold) and applies suspension + tyre force once, at the contact point
//      raised by forceAppPointDistance along the body's up; the ground body gets the reaction.
// In the air the wheel only spins (motor and brake). A disabled wheel exerts no force.
#include <memory>

#include "engine/core/quaternion.h"
#include "engine/core/vector3.h"
#include "engine/physics/wheel_friction_curve.h"
#include "engine/physics/wheel_hit.h"
#include "engine/physics/wheel_model.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace engine {

class RigidBody;
class PhysicsWorld;

namespace detail {
struct WheelGroup;
}

class WheelCollider : public Component {
 public:
  float radius = 0.35f;             // m
  float mass = 20.0f;               // kg; spin inertia 1/2 * mass * radius^2
  Vector3 center;                   // mount point in this object's local space (m)
  float suspensionDistance = 0.3f;  // m of travel below the mount
  SuspensionSpring suspensionSpring;
  float forceAppPointDistance = 0.0f;  // m above the contact point, along the body's up, where forces act
  WheelFrictionCurve forwardFriction = WheelFrictionCurve::Forward();
  WheelFrictionCurve sidewaysFriction = WheelFrictionCurve::Sideways();
  float motorTorque = 0.0f;  // N*m, positive drives forward
  float brakeTorque = 0.0f;  // N*m, >= 0
  float steerAngle = 0.0f;   // degrees about the body's up, positive turns towards +x (right)
  // The surface under the wheel, set by game code as it changes; the curves above stay as tuned.
  float forwardGrip = 1.0f;        // scale on forwardFriction, >= 0
  float sidewaysGrip = 1.0f;       // scale on sidewaysFriction, >= 0
  float rollingResistance = 0.0f;  // resisting force per newton of tyre load, >= 0

  WheelCollider();
  ~WheelCollider() override;

  // Spin in revolutions per minute, positive rolling forward.
  float rpm() const { return model_.rpm(); }
  // The cast found ground in the last physics step.
  bool isGrounded() const { return grounded_; }
  // The last step's contact; false (hit untouched) in the air.
  bool GetGroundHit(WheelHit& hit) const;
  // Pose for the visual wheel: the mount lowered by the uncompressed part of the travel (as of the last
  // step), rotated by body x steer x spin (spin about the axle, +x).
  void GetWorldPose(Vector3& position, Quaternion& rotation) const;
  RigidBody* attachedRigidbody() const { return body_.get(); }
  // How far the suspension is compressed (m, 0 = fully extended .. suspensionDistance); 0 in the air.
  float suspensionCompression() const;

  // Sub-steps of the tyre and spin integration per physics step (see wheel_model.h): stepsBelowThreshold
  // while the body's speed is below speedThreshold (m/s), stepsAboveThreshold from there. Applies to
  // every enabled wheel on the same body and is inherited by wheels enabled on it later.
  // Defaults: 10 m/s, 8, 4.
  void ConfigureVehicleSubsteps(float speedThreshold, int stepsBelowThreshold, int stepsAboveThreshold);

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend struct detail::WheelGroup;

  struct Substeps {
    float speedThreshold = 10.0f;  // m/s
    int below = 8;
    int above = 4;
  };

  void Register();
  void Unregister();
  RigidBody* ResolveBody();
  void CheckSettings();
  WheelModelSettings ModelSettings() const;
  void Step(PhysicsWorld& world, float dt, int wheelsOnBody);

  Ref<RigidBody> body_;
  std::weak_ptr<detail::WheelGroup> group_;  // owned by its world
  WheelModel model_;
  WheelHit hit_;
  Substeps substeps_;
  bool substepsConfigured_ = false;
  bool grounded_ = false;
  float compression_ = 0.0f;  // m, may exceed the travel when bottomed out
  bool warnedNoBody_ = false;
  bool warnedSettings_ = false;
};

}  // namespace engine
