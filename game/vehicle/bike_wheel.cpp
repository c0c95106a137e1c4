/*
 * Adds up a spin angle from the wheel's rpm each late frame and turns the visible model by it, and
 * shifts the model along with the wheel when damage moves it.
 */
#include "game/vehicle/bike_wheel.h"

#include "engine/physics/wheel_collider.h"
#include "engine/run/time.h"
#include "engine/scene/transform.h"
#include "game/vehicle/vehicle_controller.h"

namespace game {

void BikeWheel::OnLateFrame() {
  VehicleController* vehicle = Vehicle.get();
  engine::WheelCollider* collider = WheelCollider();
  // While the vehicle is unseen the angle stands still, so the model later turns on from where it
  // stopped.
  if (!vehicle || !collider || !vehicle->VehicleIsVisible()) return;
  collider->GetWorldPose(Position, Rotation);
  // rpm x 360 / 60 = degrees per second, as the car's wheels turn theirs.
  CurrentRotateAngle += RPM() * time().deltaTime() * 6.0f;
  if (engine::Transform* view = WheelView.get())
    view->SetLocalRotation(engine::Quaternion::AngleAxis(CurrentRotateAngle, engine::Vector3::Right()));
}

void BikeWheel::MoveObject(const engine::Vector3& damageVelocity) {
  Wheel::MoveObject(damageVelocity);
  if (engine::Transform* view = WheelView.get()) view->SetLocalPosition(view->localPosition() + damageVelocity);
}

}  // namespace game
