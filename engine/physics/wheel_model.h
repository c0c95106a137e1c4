#pragma once
// The wheel as plain physics, free of the scene and the world: suspension, tyre forces and wheel
// spin for one physics step, given what the ground cast found and how fast the contact patch moves.
// WheelCollider does the cast, builds the input and applies the forces; tests drive this directly.
//
// Definitions (v_long, v_lat: velocity of the body's contact point over the ground along forwardDir
// and sidewaysDir; w: wheel spin, rad/s, positive rolling forward; r: radius; v_min = kMinSlipSpeed):
//   forwardSlip  = (w * r - v_long) / max(|v_long|, v_min)      slip ratio; > 0 when the tread runs
//                  faster than the ground (traction, force forward), -1 for a locked wheel sliding
//                  forward, 0 when rolling freely.
//   sidewaysSlip = atan(v_lat / max(|v_long|, v_min))           slip angle (rad); > 0 when the patch
//                  slides to the right (+sidewaysDir); the lateral force then points left.
// Combined slip: both slips are measured in units of their curve's extremumSlip, qx and qy, and the
// tyre works at q = |(qx, qy)| on each curve: F_long = N * fwd(q) * qx / q, F_lat = -N * side(q) * qy / q.
// So a locked or spinning wheel (large qx) has little lateral grip left, which is what lets a car
// drift on the handbrake.
//
// Rolling resistance: a torque rollingResistance x load x r against the spin, like a brake that never
// reverses it, so a free-rolling wheel hands the body a force of rollingResistance x load backwards.
//
// Sub-steps: the load and the patch velocity are held for the whole physics step; only slip ->
// friction -> spin is integrated `substeps` times (the spin semi-implicitly, so even one sub-step is
// stable), and the tyre force handed back is the mean over the sub-steps. When the spin stops
// changing the remaining sub-steps would repeat the same numbers and are summed in one go; when it
// relaxes geometrically towards its balance (each change a steady fraction of the last, as under a
// steady torque) the remaining sub-steps are summed in closed form: the spin's end value gives the
// felt force exactly (I dw = h (motor - brake - F r) per sub-step), the lateral force is taken at the
// spin's mean over them.
//
// Low-speed hold: slip ratios make every tyre creep as v -> 0 (the force shrinks with the sliding it
// should prevent). Below kHoldEngageSpeed patch speed the lateral force comes from an anchor instead:
// the sideways drift since the hold began is integrated and pushed back by a stiff damped spring
// (gains scaled by patchMass / dt^2 and patchMass / dt so they suit any mass and step), and the same
// along the rolling direction while the brake holds the wheel still. The anchor is an explicit
// spring: it rings step to step once patchMass is more than kRingingRatio times movedMass (a tall,
// narrow body - a trailer, a bike - rolls under a push at ground level and moves far less than its
// share), so such a patch is anchored as if it moved kHeldRatio times movedMass. The anchor force is
// capped by the friction ellipse (peak values x load) and, along the rolling direction, by what the
// brake can hold; beyond the caps the anchor slides. The hold lets go above kHoldReleaseSpeed.
// Above the hold, the lateral force never exceeds what would stop the sideways sliding of
// patchMass within the step, so fast tyre forces cannot overshoot at walking pace either.
#include "engine/core/vector3.h"
#include "engine/physics/wheel_friction_curve.h"

namespace engine {

// The suspension spring. The spring is relaxed at targetPosition of the travel, measured from full
// extension (0: relaxed with the wheel hanging, pushes at any compression; 1: relaxed fully
// compressed). Force = spring * (compression - targetPosition * travel) + damper * compressionRate,
// never negative: the suspension pushes, it never pulls the body down.
struct SuspensionSpring {
  float spring = 35000.0f;      // N/m
  float damper = 4500.0f;       // N*s/m
  float targetPosition = 0.5f;  // 0..1 of the travel
};

struct WheelModelSettings {
  float radius = 0.35f;             // m
  float mass = 20.0f;               // kg; spin inertia is 1/2 * mass * radius^2
  float suspensionDistance = 0.3f;  // m, the travel
  SuspensionSpring suspensionSpring;
  WheelFrictionCurve forwardFriction = WheelFrictionCurve::Forward();
  WheelFrictionCurve sidewaysFriction = WheelFrictionCurve::Sideways();
};

// What the ground cast and the body give the wheel this step.
struct WheelContact {
  float compression = 0.0f;      // m from full extension; may exceed the travel when bottomed out
  float compressionRate = 0.0f;  // m/s, positive while compressing
  float forwardSpeed = 0.0f;     // m/s, v_long (see above)
  float sidewaysSpeed = 0.0f;    // m/s, v_lat
  float patchMass = 0.0f;        // kg, the share of the body this wheel stops (body mass / wheels)
  // kg a push along the ground at the patch really moves, shared alike by the wheels: less than
  // patchMass where the push also turns the body. 0: not known, taken as patchMass.
  float movedMass = 0.0f;
  // The surface: scales on each friction curve (stiffness x grip), and the rolling resistance.
  float forwardGrip = 1.0f;        // >= 0
  float sidewaysGrip = 1.0f;       // >= 0
  float rollingResistance = 0.0f;  // resisting force per newton of load (about 0.015 on asphalt)
};

struct WheelDrive {
  float motorTorque = 0.0f;  // N*m, positive drives forward
  float brakeTorque = 0.0f;  // N*m, >= 0; opposes the spin and never reverses it
};

struct WheelForces {
  float suspension = 0.0f;    // N along the ground normal, >= 0; also the tyre load
  float forward = 0.0f;       // N along forwardDir, mean over the sub-steps
  float sideways = 0.0f;      // N along sidewaysDir
  float forwardSlip = 0.0f;   // at the last sub-step
  float sidewaysSlip = 0.0f;  // rad
};

// Wheel frame on the ground: the body's forward turned by the steer angle about the body's up, then
// laid into the ground plane.
struct WheelFrame {
  Vector3 forward;
  Vector3 sideways;
};
WheelFrame ComputeWheelFrame(const Vector3& bodyForward, const Vector3& bodyUp, float steerDegrees,
                             const Vector3& groundNormal);

float SuspensionForce(const SuspensionSpring& spring, float travel, float compression, float compressionRate);

class WheelModel {
 public:
  static constexpr float kMinSlipSpeed = 1.0f;      // m/s, v_min of the slip definitions
  static constexpr float kHoldEngageSpeed = 0.3f;   // m/s patch speed below which the hold engages
  static constexpr float kHoldReleaseSpeed = 0.6f;  // m/s patch speed above which it lets go
  static constexpr float kHoldStiffness = 0.2f;     // anchor spring = this * patchMass / dt^2
  static constexpr float kHoldDamping = 0.6f;       // anchor damper = this * patchMass / dt
  static constexpr float kLateralCancel = 0.8f;     // lateral force cap = this * patchMass * |v_lat| / dt
  static constexpr float kRingingRatio = 3.4f;      // patchMass / movedMass past which the anchor would ring
  static constexpr float kHeldRatio = 1.5f;         // ... and is then scaled by this * movedMass instead
  // The spin's remaining sub-steps are summed in closed form once it relaxes geometrically and the
  // drift of its ratio would move its end value by less than this fraction of |w| + 1 rad/s.
  static constexpr float kRelaxTolerance = 1e-3f;
  static constexpr float kRelaxRatioMax = 0.999f;  // slower relaxations are sub-stepped to the end

  // One physics step on the ground. substeps < 1 counts as 1.
  WheelForces StepGrounded(const WheelModelSettings& settings, const WheelContact& contact, const WheelDrive& drive,
                           float dt, int substeps);
  // One physics step in the air: motor and brake only.
  void StepAirborne(const WheelModelSettings& settings, const WheelDrive& drive, float dt);

  float angularVelocity() const { return omega_; }  // rad/s, positive rolling forward
  float rpm() const;
  float spinAngle() const { return spinAngle_; }  // degrees in [0, 360), for the visual wheel
  void SetAngularVelocity(float radiansPerSecond);
  bool lateralHold() const { return lateralHold_; }
  bool longitudinalHold() const { return longitudinalHold_; }
  // Forgets spin and holds (teleports, re-enabling).
  void Reset();

 private:
  void Spin(float dt);

  float omega_ = 0.0f;
  float spinAngle_ = 0.0f;
  float lateralDrift_ = 0.0f;       // m slid sideways since the lateral hold began
  float longitudinalDrift_ = 0.0f;  // m slid along forwardDir since the brake hold began
  bool lateralHold_ = false;
  bool longitudinalHold_ = false;
};

}  // namespace engine
