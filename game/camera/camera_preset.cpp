/*
 * Holds the arithmetic behind a view. Init reads the two marker objects into a minimum and a
 * maximum pose and destroys them; the pose getters then blend between these by the size of the car
 * and its trailer.
 */
#include "game/camera/camera_preset.h"

#include "engine/core/math.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace game {

namespace {
void DestroyMarker(engine::Ref<engine::Transform>& marker) {
  if (engine::Transform* t = marker.get()) t->scene().Destroy(t->object());
  marker.Reset();
}
}  // namespace

void CameraPreset::Init() {
  if (IsFirstPerson) {
    DestroyMarker(MinCameraLocalPosition);
    DestroyMarker(MaxCameraLocalPosition);
    return;
  }
  // Run this once per preset: on a second run the markers are gone, and the branch for a missing
  // maximum would overwrite the stored maximum pose with the minimum one.
  if (engine::Transform* min = MinCameraLocalPosition.get()) {
    GetMinLocalPosition = min->localPosition();
    GetMinLocalRotation = min->localRotation();
    DestroyMarker(MinCameraLocalPosition);
  }
  engine::Transform* max = MaxCameraLocalPosition.get();
  if (!max) {
    GetMaxLocalPosition = GetMinLocalPosition;
    GetMaxLocalRotation = GetMinLocalRotation;
    return;
  }
  GetMaxLocalPosition = max->localPosition();
  GetMaxLocalRotation = max->localRotation();
  DestroyMarker(MaxCameraLocalPosition);
}

float CameraPreset::SizeFraction(float targetSize) const {
  const float range = MaxTargetVehicleSize - MinTargetVehicleSize;
  if (range <= 0) return 0;  // a degenerate range keeps the minimum pose rather than dividing by zero
  const float size = engine::math::Clamp(targetSize, MinTargetVehicleSize, MaxTargetVehicleSize);
  // For a range of 4 to 12, size 6 gives 0.25; sizes outside the range take the nearer end.
  return engine::math::Clamp01((size - MinTargetVehicleSize) / range);
}

engine::Vector3 CameraPreset::GetLocalPosition(float targetSize) const {
  if (IsFirstPerson) return engine::Vector3::Zero();
  return engine::Vector3::Lerp(GetMinLocalPosition, GetMaxLocalPosition, SizeFraction(targetSize));
}

engine::Quaternion CameraPreset::GetLocalRotation(float targetSize) const {
  if (IsFirstPerson) return engine::Quaternion::Identity();
  return engine::Quaternion::Lerp(GetMinLocalRotation, GetMaxLocalRotation, SizeFraction(targetSize));
}

float CameraPreset::SpeedFactor(float speed) {
  return engine::math::Clamp01(speed / 100.0f);
}

float CameraPreset::TargetFOV(float speed, float boost) const {
  // With 60 standard, 80 boosted and a speed offset of 10, half boost at speed 50 gives 60 + 10 +
  // 5 = 75.
  return StandardFOV + (BoostFOV - StandardFOV) * engine::math::Clamp01(boost) + SpeedFOVOffset * SpeedFactor(speed);
}

float CameraPreset::DriftYaw(float velocityAngle) const {
  const float v = velocityAngle;
  const float m = AdditionalRotationMultiplier;
  // Up to 90 deg the angle is just scaled; from there to 180 it blends back to the full angle.
  // With a multiplier of 0.5, 60 gives 30, 135 gives 101.25 and 180 gives 180.
  return v * m + (v - v * m) * engine::math::Clamp01((engine::math::Abs(v) - 90.0f) / 90.0f);
}

}  // namespace game
