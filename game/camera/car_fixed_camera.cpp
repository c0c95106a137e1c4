/*
 * Picks its target once at start, then turns toward it every frame; while there is no target, the
 * frame step does nothing.
 */
#include "game/camera/car_fixed_camera.h"

#include "engine/core/math.h"
#include "engine/run/runtime.h"
#include "engine/run/time.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "game/stunts/player_car.h"

namespace game {

void CarFixedCamera::OnStart() {
  if (TargetObject) return;
  if (engine::SceneObject* player = runtime().FindWithTag(kPlayerTag)) TargetObject = &player->transform();
}

void CarFixedCamera::OnFrame() {
  const engine::Transform* target = TargetObject.get();
  if (!target || !Enabled || RotationSpeed <= 0) return;
  const engine::Vector3 toTarget = target->position() - transform().position();
  // Closer than 0.1 mm there is no usable direction to look in.
  if (toTarget.sqrMagnitude() < 1e-8f) return;
  const engine::Quaternion look = engine::Quaternion::LookRotation(toTarget, engine::Vector3::Up());
  // At 6 per second a 1/60 s frame covers 0.1 of the remaining turn; the clamp stops long frames
  // from overshooting.
  const float k = engine::math::Clamp01(time().deltaTime() * RotationSpeed);
  transform().SetRotation(engine::Quaternion::Slerp(transform().rotation(), look, k));
}

}  // namespace game
