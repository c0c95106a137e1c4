#pragma once
// The needle gauges of the 3D cockpit: speed and engine revolutions. The dashboard is itself a part
// with health; once broken its needles stay where they were.
#include "engine/scene/ref.h"
#include "game/damage/damageable_object.h"

namespace engine {
class Transform;
}

namespace game {

class CarController;

class DashboardInsideCar : public DamageableObject {
 public:
  engine::Ref<engine::Transform> SpeedArrow;  // turned about its forward axis
  float MaxSpeed = 280.0f;                    // speed at the end of the dial (m/s, as the car reports it)
  float MinSpeedAngle = 30.0f;                // needle angle at standstill (degrees)
  float MaxSpeedAngle = 240.0f;               // needle angle at MaxSpeed (degrees)
  engine::Ref<engine::Transform> RPMArrow;    // turned about its forward axis
  float MinRPMAngle = 30.0f;                  // needle angle at 0 rpm (degrees)
  float MaxRPMAngle = 240.0f;                 // needle angle at the engine's MaxRPM (degrees)

  // Finds the car above; without one, logs and removes its own object.
  void OnStart() override;
  void OnFrame() override;
  // Both needles drop back to their minimum angles.
  void OnDisable() override;

  CarController* Car() const { return car_.get(); }
  // minAngle + (maxAngle - minAngle) x clamp01(value / fullScale); minAngle when fullScale is 0.
  static float NeedleAngle(float minAngle, float maxAngle, float value, float fullScale);

 private:
  void SetNeedles(float speedAngle, float rpmAngle);

  engine::Ref<CarController> car_;
};

}  // namespace game
