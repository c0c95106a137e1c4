#pragma once
// One view of the player's camera rig: where the camera holder sits relative to the pitch pivot
// (scaled between two authored poses by the size of the vehicle), how the rig turns, and how the
// field of view, shake and G-force lag behave in it.
#include <string>

#include "engine/core/quaternion.h"
#include "engine/core/vector2.h"
#include "engine/core/vector3.h"
#include "engine/scene/ref.h"

namespace engine {
class Transform;
}

namespace game {

class CameraPreset {
 public:
  std::string PresetName;             // label of the view
  bool IsFirstPerson = false;         // view from the car's FirstPersonCameraPos
  bool CheckObstacles = false;        // pull the camera in front of blocking surfaces
  float LookingBackLimitAngle = 170;  // first person: largest yaw either side (deg)
  float LookingBackXOffset = 0.15f;   // first person: sideways shift of the yaw pivot at the limit (m)
  engine::Ref<engine::Transform> MinCameraLocalPosition;  // pose marker for the smallest vehicle; consumed by Init
  engine::Ref<engine::Transform> MaxCameraLocalPosition;  // pose marker for the largest vehicle; consumed by Init
  float MinTargetVehicleSize = 5;                         // vehicle size that gets the minimum pose (m)
  float MaxTargetVehicleSize = 40;                  // vehicle size that gets the maximum pose (m); above the minimum
  float VelocityMultiplier = 0;                     // forward shift of the rig root at full speed factor (m); 0: off
  bool EnableGForceOffset = false;                  // the camera lags under acceleration and braking
  float AccelerationGForceMultiplier = 20;          // lag per m/s of speed gain (m)
  float BrakeGForceMultiplier = 10;                 // lag per m/s of speed loss (m)
  float GForceLerp = 0.01f;                         // smoothing fraction of the speed change per physics step (0..1)
  bool EnableRotation = false;                      // follow the car's orientation, look-around on; off: world axes
  bool OnlyYRotation = false;                       // follow the car's heading only (level horizon)
  float MinVerticalAngle = -15;                     // lowest manual pitch (deg)
  float MaxVerticalAngle = 40;                      // highest manual pitch (deg)
  float SetRotationSpeed = 5;                       // rate of every rotation smoothing (1/s)
  float AdditionalRotationMultiplier = 0.5f;        // share of the drift angle the view swings by below 90 deg
  float StandardFOV = 60;                           // field of view at rest (deg)
  float BoostFOV = 75;                              // field of view at full boost (deg)
  float SpeedFOVOffset = 30;                        // field of view added at full speed factor (deg)
  float ChangeFovSpeed = 5;                         // rate of the field-of-view change (1/s)
  float SplitScreenFOVMultiplayer = 0.66f;          // split-screen field-of-view factor; not applied yet
  bool EnableShake = true;                          // speed shake on
  engine::Vector2 ShakeCameraRadius{0.08f, 0.08f};  // largest shake offset in x and y (m)
  float ShakeSpeed = 1;                             // shake offset speed at full shake (m/s)
  float MinSpeedForStartShake = 15;                 // car speed at which shaking starts (m/s)
  float MaxSpeedForMaxShake = 60;                   // car speed of full shake (m/s)

  // Reads the pose markers into the derived poses and destroys the markers' objects.
  void Init();

  // The camera holder's local pose for a vehicle of `targetSize` (m): zero/identity in first person.
  engine::Vector3 GetLocalPosition(float targetSize) const;
  engine::Quaternion GetLocalRotation(float targetSize) const;

  // Field of view this view aims for at `speed` (m/s) with `boost` (0..1).
  float TargetFOV(float speed, float boost) const;
  // Speed factor of the field of view and the forward shift: 0 at rest, 1 from 100 m/s on.
  static float SpeedFactor(float speed);
  // Drift swing of the view (deg) for a travel angle `velocityAngle` (deg).
  float DriftYaw(float velocityAngle) const;

  engine::Vector3 GetMinLocalPosition;
  engine::Vector3 GetMaxLocalPosition;
  engine::Quaternion GetMinLocalRotation = engine::Quaternion::Identity();
  engine::Quaternion GetMaxLocalRotation = engine::Quaternion::Identity();

 private:
  float SizeFraction(float targetSize) const;
};

}  // namespace game
