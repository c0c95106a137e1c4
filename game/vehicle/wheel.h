#pragma once
// One wheel of a vehicle, on a scene object that also carries the engine's WheelCollider, below the
// vehicle. Three kinds of data: settings (the public fields, checked when the wheel is created and
// again by ApplySettings after a re-tune),
// the car's command for the coming step (motor torque, steer angle, brake; WheelCommand) and the
// wheel's own state. Every physics step it measures slip and suspension travel, asks the ground
// registry for the surface under it, hands the collider that surface's grip (scaled down while the
// wheel spins or locks) and rolling resistance, eases the brake toward the command, pushes the body
// with an anti-roll force and keeps a tyre temperature. The tuned friction curves are never
// rewritten. Every frame it places, spins, steers and tilts the visible wheel. Damage wobbles the
// visible wheel; a dead wheel comes off as a loose physical object until the car is restored.
#include <utility>
#include <vector>

#include "engine/core/quaternion.h"
#include "engine/core/vector3.h"
#include "engine/physics/wheel_hit.h"
#include "engine/scene/ref.h"
#include "game/damage/moveable_do.h"
#include "game/vehicle/ground_config.h"
#include "game/vehicle/ground_detection.h"

namespace engine {
class MeshCollider;
class WheelCollider;
}  // namespace engine

namespace game {

class VehicleController;

// What the car asks of a wheel for the coming step.
struct WheelCommand {
  float motorTorque = 0.0f;  // N m, positive drives forward; 0 on a wheel the engine does not drive
  float steerAngle = 0.0f;   // deg, the car's angle times SteerPercent
  float brakeTorque = 0.0f;  // N m asked of the brake (pedal share x MaxBrakeTorque, or the handbrake)
};

class Wheel : public MoveableDO {
 public:
  static constexpr float TemperatureChangeSpeed = 0.1f;  // temperature units per second
  static constexpr float kBrakeSpeed = 2.0f;             // rate the applied brake rises toward the command (1/s)

  float SteerPercent = 0.0f;    // share of the car's steer angle; negative steers the other way; 0 never steers
  bool DriveWheel = false;      // receives engine torque
  float MaxBrakeTorque = 0.0f;  // at full brake and under the handbrake (N m)
  bool HandBrakeWheel = false;  // the handbrake acts on this wheel
  engine::Ref<engine::Transform> WheelView;  // the visible wheel (required)
  engine::Ref<engine::Transform> WheelHub;   // follows position, steering and tilt, does not spin
  float MaxVisualDamageAngle = 5.0f;         // wobble per full health of damage (deg)
  float AntiRollBar = 0.0f;                  // anti-roll stiffness: push = body mass x 3 x this x travel difference (N)
  engine::Ref<Wheel> AntiRollWheel;          // the other wheel of the axle
  float MaxSuspensionWheelAngle = 0.0f;      // tilt range of the visible wheel with suspension travel (deg)
  bool DependentSuspension = false;          // solid axle: tilt from the height difference of the axle's wheels

  bool StopEmitFX = false;   // suppresses the ground effects of this wheel
  engine::Vector3 Position;  // world pose from the collider, refreshed every step and frame
  engine::Quaternion Rotation;

  void OnCreate() override;
  // Takes up settings changed on a live wheel (a re-tuned car): checks them again, as OnCreate does.
  void ApplySettings();
  // Moves the suspension mount's rest place (m, in the parent's space); a wheel that damage has
  // pushed keeps the push.
  void MoveMount(const engine::Vector3& restPosition);
  void OnStep() final;
  // The after-frame visual update; two-wheelers replace it.
  void OnLateFrame() override;

  void SetDamage(float damage) override;
  void DoDeath() override;
  void RestoreObject() override;

  // ---- Commands from the car ----
  // Motor torque and steer angle reach the collider at once; the brake eases on over the steps.
  const WheelCommand& Command() const { return command_; }
  void SetMotorTorque(float motorTorque, bool forceSetTroque = false);
  void SetSteerAngle(float steerAngle);
  void SetHandBrake(bool handBrake);
  // brakeTorque is a fraction of MaxBrakeTorque, 0..1.
  void SetBrakeTorque(float brakeTorque);

  // ---- Read-only state ----
  float RPM() const;     // signed, + rolling forward
  float Radius() const;  // m
  bool IsGrounded() const;
  bool HasForwardSlip() const;
  bool HasSideSlip() const;
  float CurrentMaxSlip() const {
    return CurrentForwardSlip() > CurrentSidewaysSlip() ? CurrentForwardSlip() : CurrentSidewaysSlip();
  }
  engine::WheelHit GetHit() const { return hit_; }
  bool IsSteeringWheel() const;
  const GroundConfig& DefaultGroundConfig();

  float CurrentForwardSlip() const { return currentForwardSlip_; }
  float CurrentSidewaysSlip() const { return currentSidewaysSlip_; }
  float ForwardSlipNormalized() const { return forwardSlipNormalized_; }
  float SidewaysSlipNormalized() const { return sidewaysSlipNormalized_; }
  float SlipNormalized() const { return slipNormalized_; }
  float SuspensionPos() const { return suspensionPos_; }  // 0 fully extended .. 1 fully compressed
  float PrevSuspensionPos() const { return prevSuspensionPos_; }
  float SuspensionPosDiff() const { return suspensionPosDiff_; }
  float WheelTemperature() const { return wheelTemperature_; }  // 0..1
  engine::Vector3 HitPoint() const { return hitPoint_; }
  engine::Vector3 LocalPositionOnAwake() const { return localPositionOnAwake_; }
  engine::Vector3 LocalPosition() const { return localPosition_; }
  float GroundStiffness() const { return groundStiffness_; }
  float CurrentBrakeTorque() const { return command_.brakeTorque; }
  // What the surface under the wheel gives the collider this step: grip scales on the tuned curves.
  float ForwardGrip() const { return groundStiffness_; }
  float SidewaysGrip() const { return groundStiffness_ * SidewaysStiffnessFactor(forwardSlipNormalized_); }
  const GroundConfig& CurrentGroundConfig() const { return *currentGroundConfig_; }
  // A different record also takes over its grip and rolling resistance.
  void SetCurrentGroundConfig(const GroundConfig& config);
  engine::WheelCollider* WheelCollider() const { return wheelCollider_.get(); }
  const std::vector<engine::Ref<engine::Transform>>& ViewChilds() const { return viewChilds_; }
  engine::Transform* InitialParent() const { return initialParent_.get(); }

  // ---- The arithmetic, for tests ----
  // Sideways grip share for a forward slip (x peak): full up to 1, falling to 30 % at 2 and beyond.
  static float SidewaysStiffnessFactor(float forwardSlipNormalized);
  // Applied brake torque after one step: rises toward a higher command, drops at once to a lower one.
  static float EaseBrakeTorque(float present, float commanded, float dt);
  // Compression 0..1 of a wheel whose centre sits at localY below a mount at centerY.
  static float SuspensionPosition(float localY, float centerY, float suspensionDistance);
  // Tilt of the visible wheel (deg).
  static float SuspensionTilt(bool dependent, bool hasAntiRollWheel, float suspensionPos, float otherSuspensionPos,
                              float localX, float otherLocalX, float maxAngle);

 protected:
  void OnResetAction();

  engine::Ref<VehicleController> Vehicle;
  float CurrentRotateAngle = 0.0f;  // accumulated spin of the visible wheel (deg), not wrapped

 private:
  void ClearSlips();
  void ApplyGround();
  void ApplyBrake(float dt);
  void ApplyAntiRoll();
  float ReadSuspensionPos() const;
  void ReadPose();
  engine::MeshCollider* ViewMeshCollider() const;

  engine::Ref<engine::WheelCollider> wheelCollider_;
  engine::WheelHit hit_;
  float currentForwardSlip_ = 0.0f;
  float currentSidewaysSlip_ = 0.0f;
  float forwardSlipNormalized_ = 0.0f;
  float sidewaysSlipNormalized_ = 0.0f;
  float slipNormalized_ = 0.0f;
  float suspensionPos_ = 0.0f;
  float prevSuspensionPos_ = 0.0f;
  float suspensionPosDiff_ = 0.0f;
  float wheelTemperature_ = 0.0f;
  engine::Vector3 hitPoint_;
  engine::Vector3 localPositionOnAwake_;
  engine::Vector3 localPosition_;
  std::vector<engine::Ref<engine::Transform>> viewChilds_;
  std::vector<std::pair<engine::Ref<engine::Transform>, engine::Quaternion>> initialChildRotations_;
  engine::Ref<engine::Transform> initialParent_;
  WheelCommand command_;
  float groundStiffness_ = 0.0f;
  float groundRollingResistance_ = 0.0f;
  const GroundConfig* currentGroundConfig_ = &GroundDetection::BlankConfig();
};

}  // namespace game
