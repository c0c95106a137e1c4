/*
 * Shared base of the vehicles: it measures the body once at creation, then on each step refreshes
 * speed, slide angle and ground contact from the rigid body and wheels. Derived classes call
 * OnCreate and OnStep first and build on those values. Resetting puts the vehicle upright near the
 * ground below it, or hands it to the scene bounds when there is no ground. Visibility and the
 * sound component are looked up on demand and cached.
 */
#include "game/vehicle/vehicle_controller.h"

#include <array>
#include <optional>
#include <string>

#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/core/quaternion.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/mesh_renderer.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "game/core/settings.h"
#include "game/feedback/vehicle_sfx.h"
#include "game/vehicle/scene_bounds.h"
#include "game/vehicle/wheel.h"

namespace game {

float VehicleController::ComputeVelocityAngle(const engine::Vector3& localVelocity) {
  const engine::Vector3 v(localVelocity.x, 0.0f, localVelocity.z);
  if (v.sqrMagnitude() <= 0.01f) return 0.0f;
  return engine::Vector3::SignedAngle(engine::Vector3::Forward(), v, engine::Vector3::Up());
}

// Under 1 m/s the vehicle counts as standing. Moving exactly sideways, at 90 degrees, counts as
// backward.
int VehicleController::DirectionOf(float currentSpeed, float velocityAngle) {
  if (currentSpeed < 1.0f) return 0;
  return engine::math::Abs(velocityAngle) >= 90.0f ? -1 : 1;
}

void VehicleController::OnCreate() {
  rb_ = GetComponent<engine::RigidBody>();
  // Missing pieces are gathered first so that one error names them all; only a missing body
  // disables the component.
  std::string missing;
  auto note = [&missing](const char* piece) {
    if (!missing.empty()) missing += ", ";
    missing += piece;
  };
  if (!COM) note("COM");
  if (!rb_) note("RigidBody");
  // The position is local to COM's parent, so COM belongs directly under the vehicle's root.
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

// Must be called with the vehicle unrotated, as OnCreate does: only the box's centre is converted
// to local space, while its size is kept as measured in the world. With nothing drawable, size_
// stays unset and no trigger is made, which OnCreate reports.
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
    // Starts from the first real box; a default box would pull its own position into the union.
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
  // The longest side stands for the whole vehicle: 2 x 1.5 x 4.5 m gives 4.5.
  size_ = engine::math::Max(size.x, engine::math::Max(size.y, size.z));

  // AI drivers see other vehicles through this trigger.
  engine::SceneObject& detector = scene().CreateObject("Collider for AI detection", &transform());
  // With no offset or rotation of its own, the child shares the vehicle's axes, so the local
  // bounds can be used unchanged for the trigger.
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
  // Saved before the new angle is computed, so the pair spans exactly one step and its difference
  // is the slide's change.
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

// The answer can be as old as the check interval. One visible view is enough; with no views the
// vehicle counts as not visible.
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

// Returns nothing when there is no physics world or no suitable hit within the search depth. Up to
// eight hits are examined, and the highest one without a rigid body wins, so the result does not
// depend on their order.
std::optional<engine::Vector3> VehicleController::GroundBelow() const {
  engine::PhysicsWorld* world = engine::Physics::Of(*this);
  if (!world) return std::nullopt;
  // From a little above the origin, so a car lying on its roof still finds the ground it lies on.
  const engine::Vector3 from = transform().position() + engine::Vector3::Up() * 1.0f;
  std::array<engine::RaycastHit, 8> hits;
  const int count = world->RaycastAll(from, engine::Vector3::Down(), kGroundSearchDepth, hits,
                                      engine::kDefaultRaycastLayers, engine::QueryTriggers::Ignore);
  std::optional<engine::Vector3> ground;
  for (int i = 0; i < count; ++i) {
    const engine::RaycastHit& hit = hits[static_cast<size_t>(i)];
    // Only the world counts: not this car, its loose panels or another car it landed on.
    if (hit.rigidbody) continue;
    if (!ground || hit.point.y > ground->y) ground = hit.point;
  }
  return ground;
}

void VehicleController::ResetVehicle() {
  BeforeResetVehicleAction.SafeInvoke();
  // Only the heading survives the reset; pitch and roll are dropped, which turns a car on its roof
  // back onto its wheels.
  const float heading = transform().rotation().eulerAngles().y;
  // A car reset high in the air is put down just above the ground under it, so it lands.
  const std::optional<engine::Vector3> ground = GroundBelow();
  if (!ground) {
    // Nothing below: off the world's edge. The scene's bounds know where it last stood.
    if (SceneBounds* bounds = SceneBounds::Of(*this); bounds && bounds->Recover(*this)) {
      // The after-action is raised on this early exit too, so listeners get it for each
      // before-action.
      AfterResetVehicleAction.SafeInvoke();
      return;
    }
  }
  engine::Vector3 base = transform().position();
  // Suppose a lift of 1 m and ground at height 0: a car at 5 m is placed at 1 m, while one at 0.4
  // m is raised to 1.4 m.
  if (ground && base.y - ground->y > kResetLift) base.y = ground->y;
  const engine::Vector3 position = base + engine::Vector3::Up() * kResetLift;
  const engine::Quaternion upright = engine::Quaternion::AngleAxis(heading, engine::Vector3::Up());
  if (engine::RigidBody* rb = rb_.get()) {
    // Without this the vehicle would carry its old motion and spin into the new pose.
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

game::VehicleSFX* VehicleController::VehicleSFX() {
  // A failed search is not remembered, so it is repeated on the next call, and callers must expect
  // null.
  if (!vehicleSFX_) vehicleSFX_ = GetComponentInChildren<game::VehicleSFX>(false);
  return vehicleSFX_.get();
}

}  // namespace game
