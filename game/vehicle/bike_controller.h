#pragma once
// The two-wheeler: a car that keeps itself upright by setting its roll rate toward a target lean
// (from the travel angle while the front wheel is down, from the steering in the air), shifts its
// centre of mass toward a front or rear marker when the rider leans forward or back, gains pitch
// and yaw rate in the air, pushes itself slowly backwards in reverse and detects a crash (a hard
// jolt, or rolling backwards fast on the ground) after which the controls are blocked until reset.
// Wheels[0] is the front wheel, Wheels[1] the rear one.
#include "engine/core/curve.h"
#include "engine/core/quaternion.h"
#include "engine/core/vector3.h"
#include "engine/run/event.h"
#include "engine/scene/ref.h"
#include "game/vehicle/car_controller.h"

namespace game {

struct BikeConfig {
  engine::Curve SpeedRollAngle;                  // maximum lean (deg) against speed (m/s); required
  engine::Curve RollAngualrLimit;                // roll rate (rad/s) against lean error (deg); required
  float WheelOffsetInMaxRoll = 0.1f;             // m sideways shift of both wheel objects at 90 deg of lean
  float MaxHeightDiffWheelsForChangeCom = 1.0f;  // m front-minus-rear height where the COM shift has faded
  float MaxPitchAngularInAir = 2.0f;             // rad/s gained per second of full pitch input in the air
  float MaxYawAngularInAir = 2.0f;               // rad/s gained per second of full steering with the front wheel up
  float MaxReverseSpeedForCrash = 5.0f;          // m/s rolling backwards on the ground that counts as a crash
  float MaxSqrGForceForCrash = 100.0f;           // (m/s)² change of velocity within one step that counts as a crash
  float TargetReverseSpeed = 3.0f;               // m/s backwards at full reverse pedal
};

class BikeController : public CarController {
 public:
  static constexpr float kReversePush = 5.0f;  // m/s² toward the reverse target speed

  BikeConfig Bike;
  engine::Ref<engine::Transform> Handlebar;         // turned with the steer angle
  engine::Ref<engine::Transform> FrontFork;         // follows the front suspension
  engine::Ref<engine::Transform> RearForkParent;    // swing-arm pivot; made at creation when unset
  engine::Ref<engine::Transform> RearFork;          // swing arm
  engine::Ref<engine::Transform> FrontComPosition;  // centre of mass while leaning forward
  engine::Ref<engine::Transform> RearComPosition;   // centre of mass while leaning back
  engine::Event<> OnCrashAction;                    // once per crash

  void OnCreate() override;
  void OnStep() override;
  void OnLateFrame() override;
  void ResetVehicle() override;

  bool InCrash() const { return inCrash_; }
  Wheel* FrontWheel() const;
  Wheel* RearWheel() const;

  // ---- The arithmetic, for tests ----
  // Signed lean (deg) of `up` from the ground normal `n`: + when (n x up) . forward >= 0.
  static float PresentLean(const engine::Vector3& n, const engine::Vector3& up, const engine::Vector3& forward);
  // Target lean (deg): with the front wheel down, full lean from 5 deg of travel angle; in the air,
  // against the steering.
  static float TargetLean(float maxLean, bool frontGrounded, float velocityAngle, float horizontal);
  // The step's velocity change (bike axes) or a grounded backward speed says it crashed.
  static bool IsCrash(const BikeConfig& bike, const engine::Vector3& previous, const engine::Vector3& present,
                      bool grounded);

 private:
  void SetCom(const engine::Transform* marker);

  bool inCrash_ = false;
  engine::Vector3 prevVelocity_;
  bool measured_ = false;  // prevVelocity_ is a step's own, not the zero of creation or a reset
  float additionalPitchAngular_ = 0.0f;
  float additionalYawAngular_ = 0.0f;
  engine::Quaternion handlebarAwakeRotation_;
  engine::Vector3 frontForkAwakePosition_;
  engine::Quaternion rearForkAwakeLockRotation_;
};

}  // namespace game
