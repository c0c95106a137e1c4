/*
 * Keeps three cameras on one line through a target, turned by yaw and pitch angles. Dragging feeds
 * a velocity, the velocity feeds the angles, and the angles give one rotation that places all
 * three cameras. The velocity outlives the frame and fades, so the view coasts after the button is
 * released.
 */
#include "game/garage/drag_mouse_orbit.h"

#include <algorithm>

#include "engine/core/quaternion.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigid_body.h"
#include "engine/run/runtime.h"
#include "engine/run/time.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace game {

// Only one turn is taken off: 370 becomes 10, and 730 becomes 370 before the clamp.
float DragMouseOrbit::ClampAngle(float angle, float min, float max) {
  if (angle < -360) angle += 360;
  if (angle > 360) angle -= 360;
  return std::clamp(angle, min, max);
}

void DragMouseOrbit::OnStart() {
  const engine::Vector3 euler = transform().eulerAngles();
  // Yaw and pitch begin at the placed rotation, so the first late frame turns on from there and
  // not from 0.
  rotationYAxis_ = euler.y;
  rotationXAxis_ = euler.x;
  if (auto* body = GetComponent<engine::RigidBody>()) body->constraints = engine::RigidbodyConstraints::kFreezeRotation;
}

void DragMouseOrbit::OnLateFrame() {
  const engine::Transform* around = target.get();
  if (!around) return;
  const engine::Input* input = runtime().GetSystem<engine::Input>();
  auto axis = [input](const char* name) { return input ? input->GetAxis(name) : 0.0f; };
  if (input && input->GetMouseButton(0)) {
    // With the default speed, a distance of 4 and an axis value of 0.5 this adds 120 * 0.5 * 4 *
    // 0.02 = 4.8 degrees per frame. Yaw grows with distance; pitch does not.
    velocityX_ += xSpeed * axis("Mouse X") * camera1Distance * 0.02f;
    velocityY_ += ySpeed * axis("Mouse Y") * 0.02f;
  }
  rotationYAxis_ += velocityX_;
  rotationXAxis_ = ClampAngle(rotationXAxis_ - velocityY_, yMinLimit, yMaxLimit);
  const engine::Quaternion q = engine::Quaternion::Euler(rotationXAxis_, rotationYAxis_, 0);

  camera1Distance = std::clamp(camera1Distance - 5 * axis("Mouse ScrollWheel"), distanceMin, distanceMax);
  const engine::Vector3 centre = around->position();
  // The orbited car's own body is no obstacle: the line starts inside it.
  const engine::Vector3 toCamera = transform().position() - centre;
  if (engine::PhysicsWorld* world = engine::Physics::Of(*this); world && toCamera.magnitude() > 1e-4f) {
    const engine::RigidBody* own = around->object().GetComponentInParent<engine::RigidBody>();
    if (auto hit = world->Raycast(centre, toCamera.normalized(), toCamera.magnitude(), engine::kDefaultRaycastLayers,
                                  engine::QueryTriggers::Ignore, own))
      camera1Distance -= hit->distance;
  }

  // The offset lies on the rotation's negative z axis, so each camera's own +z points at the
  // centre.
  transform().SetPositionAndRotation(centre + q * engine::Vector3(0, 0, -camera1Distance), q);
  if (engine::Transform* c2 = camera2.get())
    c2->SetPositionAndRotation(centre + q * engine::Vector3(0, 0, -camera2Distance), q);
  if (engine::Transform* c3 = camera3.get())
    c3->SetPositionAndRotation(centre + q * engine::Vector3(0, 0, -camera3Distance), q);

  // At 60 frames per second and smoothTime 2 about 3.3 % goes each frame. The upper limit makes a
  // frame longer than 0.5 s stop the spin instead of reversing it.
  const float decay = std::clamp(time().deltaTime() * smoothTime, 0.0f, 1.0f);
  velocityX_ += (0 - velocityX_) * decay;
  velocityY_ += (0 - velocityY_) * decay;
}

}  // namespace game
