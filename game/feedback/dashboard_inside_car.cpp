/*
 * Turns the two cockpit needles to match the car's speed and engine revolutions. OnStart finds the
 * car, OnFrame maps both readings to angles through NeedleAngle, and SetNeedles applies them;
 * disabling uses the same path to rest the needles.
 */
#include "game/feedback/dashboard_inside_car.h"

#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/core/quaternion.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "game/vehicle/car_controller.h"

namespace game {

// Angles 30 to 240 with value 140 of 280 give 135. The clamp stops a needle at the end of its
// dial, and the zero check avoids dividing by an empty scale.
float DashboardInsideCar::NeedleAngle(float minAngle, float maxAngle, float value, float fullScale) {
  const float r = fullScale == 0.0f ? 0.0f : engine::math::Clamp01(value / fullScale);
  return minAngle + (maxAngle - minAngle) * r;
}

void DashboardInsideCar::OnStart() {
  car_ = GetComponentInParent<CarController>();
  if (!car_) {
    engine::Log::Error("Car in parent not found");
    scene().Destroy(object());
  }
}

void DashboardInsideCar::OnFrame() {
  const CarController* car = car_.get();
  // Returning before SetNeedles is what freezes the needles once the dashboard is dead.
  if (!car || IsDead()) return;
  SetNeedles(NeedleAngle(MinSpeedAngle, MaxSpeedAngle, car->CurrentSpeed(), MaxSpeed),
             NeedleAngle(MinRPMAngle, MaxRPMAngle, car->EngineRPM(), car->MaxRPM()));
}

void DashboardInsideCar::OnDisable() {
  SetNeedles(MinSpeedAngle, MinRPMAngle);
}

void DashboardInsideCar::SetNeedles(float speedAngle, float rpmAngle) {
  if (engine::Transform* arrow = SpeedArrow.get())
    arrow->SetLocalRotation(engine::Quaternion::AngleAxis(speedAngle, engine::Vector3::Forward()));
  if (engine::Transform* arrow = RPMArrow.get())
    arrow->SetLocalRotation(engine::Quaternion::AngleAxis(rpmAngle, engine::Vector3::Forward()));
}

}  // namespace game
