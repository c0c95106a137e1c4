/*
 * Keeps the camera behind its target: each late frame works out the resting place from the
 * target's heading and moves part of the way there, while Snap goes all the way.
 */
#include "content/vehicles/chase_camera.h"

#include <cmath>

#include "engine/core/math.h"
#include "engine/run/time.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "game/vehicle/car_controller.h"

namespace content {

void ChaseCamera::OnStart() {
  Snap();
}

void ChaseCamera::Snap() {
  Place(1.0f);
}

void ChaseCamera::OnLateFrame() {
  const float dt = time().deltaTime();
  // The exponential keeps the easing independent of frame rate: with Follow = 4, a 1/60 s frame
  // covers about 6.4% of the gap.
  Place(engine::math::Clamp01(1.0f - std::exp(-Follow * dt)));
}

void ChaseCamera::Place(float blend) {
  if (!Target)
    if (auto* car = scene().FindFirst<game::CarController>()) Target = &car->transform();
  const engine::Transform* target = Target.get();
  if (!target) return;
  // Heading only: a car on its roof or in a roll does not flip the view.
  engine::Vector3 forward = target->forward();
  forward.y = 0.0f;
  forward = forward.sqrMagnitude() > 1e-4f ? forward.normalized() : engine::Vector3::Forward();
  const engine::Vector3 p = target->position();
  // Forward turned a quarter turn in the ground plane: (0, 0, 1) gives (1, 0, 0).
  const engine::Vector3 right{forward.z, 0.0f, -forward.x};
  const engine::Vector3 goal = p - forward * Distance + right * Side + engine::Vector3(0, Height, 0);
  engine::Transform& self = transform();
  const engine::Vector3 at = self.position() + (goal - self.position()) * blend;
  self.SetPosition(at);
  self.LookAt(p + forward * LookAhead + engine::Vector3(0, LookHeight, 0));
}

}  // namespace content
