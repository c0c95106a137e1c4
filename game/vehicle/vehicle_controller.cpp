#include "game/vehicle/vehicle_controller.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/core/quaternion.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/mesh_renderer.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "game/core/settings.h"
#include "game/vehicle/wheel.h"

namespace game {

float VehicleController::ComputeVelocityAngle(const engine::Vector3& localVelocity) {
  const engine::Vector3 v(localVelocity.x, 0.0f, localVelocity.z);
  if (v.sqrMagnitude() <= 0.01f) return 0.0f;
  return engine::Vector3::SignedAngle(engine::Vector3::Forward(), v, engine::Vector3::Up());
}

int VehicleController::DirectionOf(float currentSpeed, float velocityAngle) {
  if (currentSpeed < 1.0f) return 0;
  return engine::math::Abs(velocityAngle) >= 90.0f ? -1 : 1;
}

void VehicleController::OnCreate() {
  rb_ = GetComponent<engine::RigidBody>();
  std::string missing;
  auto note = [&missing](const char* piece) {
    if (!missing.empty()) missing += ", ";
    missing += piece;
  };
  if (!COM) note("COM");
  if (!rb_) note("RigidBody");
  if (rb_ && COM) rb_->SetCenterOfMass(COM->localPosition());

  // Measured unrotated, so the renderers' world boxes line up with the vehicle's axes.
  const engine::Quaternion rotation = transform().rotation();
  transform().SetRotation(engine::Quaternion::Identity());
  MeasureBounds();
  transform().SetRotation(rotation);
  if (size_ <= 0.0f) note("mesh renderer");

  if (!missing.empty()) engine::Log::Error("[{0}] VehicleController without {1}", object().name(), missing);
  // Nothing to simulate without a body.
  if (!rb_) SetEnabled(false);
}

void VehicleController::MeasureBounds() {
  const bool fillBaseViews = BaseViews.empty();
  engine::MeshRenderer* largest = nullptr;
  float largestSqrSize = 0.0f;
  bool any = false;
  engine::Bounds box;
  for (engine::MeshRenderer* renderer : GetComponentsInChildren<engine::MeshRenderer>()) {
    engine::Bounds b;
    // A renderer with nothing to draw has no box to add.
    if (!renderer->GetWorldBounds(b)) continue;
    if (!any) box = b;
    any = true;
    box.Encapsulate(b);
    const float sqrSize = b.size().sqrMagnitude();
    if (fillBaseViews && (!largest || sqrSize > largestSqrSize)) {
      largest = renderer;
      largestSqrSize = sqrSize;
    }
  }
  if (!any) return;

  box.center = transform().InverseTransformPoint(box.center);
  bounds_ = box;
  const engine::Vector3 size = box.size();
  size_ = engine::math::Max(size.x, engine::math::Max(size.y, size.z));

  // AI drivers see other vehicles through this trigger.
  engine::SceneObject& detector = scene().CreateObject("Collider for AI detection", &transform());
  detector.transform().SetLocalPosition(engine::Vector3::Zero());
  detector.transform().SetLocalRotation(engine::Quaternion::Identity());
  detector.SetLayer(B::GameSettings(runtime()).LayerForAiDetection);
  auto& trigger = detector.AddComponent<engine::BoxCollider>();
  trigger.isTrigger = true;
  trigger.size = bounds_.size();
  trigger.center = bounds_.center;

  if (fillBaseViews && largest) BaseViews = {engine::Ref<engine::MeshRenderer>(largest)};
}

void VehicleController::OnStep() {
  engine::RigidBody* rb = rb_.get();
  if (!rb) return;
  const engine::Vector3 velocity = rb->velocity();
  currentSpeed_ = velocity.magnitude();
  prevVelocityAngle_ = velocityAngle_;
  velocityAngle_ = ComputeVelocityAngle(transform().InverseTransformDirection(velocity));

  // Every wheel is asked; none is skipped.
  bool grounded = false;
  for (const engine::Ref<Wheel>& wheel : Wheels)
    if (wheel && wheel->IsGrounded()) grounded = true;
  vehicleIsGrounded_ = grounded;
}

float VehicleController::SpeedInHour() {
  return C::ToSpeedInHour(currentSpeed_, B::GameSettings(runtime()).EnumMeasurementSystem);
}

bool VehicleController::VehicleIsVisible() {
  const float now = time().time();
  if (now - lastCheckVisibleTime_ > kVisibilityCheckInterval) {
    vehicleIsVisible_ = false;
    for (const engine::Ref<engine::MeshRenderer>& view : BaseViews)
      if (view && view->isVisible()) {
        vehicleIsVisible_ = true;
        break;
      }
    lastCheckVisibleTime_ = now;
  }
  return vehicleIsVisible_;
}

void VehicleController::OnContactBegin(const engine::Collision& collision) {
  CollisionAction.SafeInvoke(*this, collision);
}

void VehicleController::OnContactStay(const engine::Collision& collision) {
  CollisionStayAction.SafeInvoke(*this, collision);
}

void VehicleController::ResetVehicle() {
  BeforeResetVehicleAction.SafeInvoke();
  const float heading = transform().rotation().eulerAngles().y;
  const engine::Vector3 position = transform().position() + engine::Vector3::Up() * kResetLift;
  const engine::Quaternion upright = engine::Quaternion::AngleAxis(heading, engine::Vector3::Up());
  if (engine::RigidBody* rb = rb_.get()) {
    rb->SetVelocity(engine::Vector3::Zero());
    rb->SetAngularVelocity(engine::Vector3::Zero());
    rb->SetPosition(position);
    rb->SetRotation(upright);
  } else {
    transform().SetPositionAndRotation(position, upright);
  }
  AfterResetVehicleAction.SafeInvoke();
}

void VehicleController::RestoreVehicle() {
  IVehicleDamageRestore* damage = GetComponent<IVehicleDamageRestore>();
  if (!damage) {
    engine::Log::Error("VehicleDamageController component not found");
    return;
  }
  damage->RestoreCar();
}

}  // namespace game
