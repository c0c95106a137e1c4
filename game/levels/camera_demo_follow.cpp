/*
 * Eases its own object toward a target position and a set pitch and yaw, covering part of the
 * remaining gap on each step. OnStep does all the movement and stands still without a target or
 * with isFollowingPlayer off.
 */
#include "game/levels/camera_demo_follow.h"

#include <algorithm>

#include "engine/core/quaternion.h"
#include "engine/run/runtime.h"
#include "engine/run/time.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace game {

namespace {
float Toward(float from, float to, float fraction) {
  // The clamp keeps a long step from overshooting: at rate 8, a 0.02 s step covers 0.16 of the
  // gap, while 0.2 s would give 1.6 and is cut to 1, landing on the target.
  return from + (to - from) * std::clamp(fraction, 0.0f, 1.0f);
}
}  // namespace

void CameraDemoFollow::OnCreate() {
  // Starting at the wanted angles avoids a turn at the beginning; later changes to xRot or yRot
  // are eased in.
  currXRot_ = xRot;
  currYRot_ = yRot;
  if (!targetToFollow)
    if (engine::SceneObject* runner = scene().FindByName("PlayerRunner")) targetToFollow = &runner->transform();
}

void CameraDemoFollow::FollowTarget(engine::Transform* target) {
  targetToFollow = target;
}

void CameraDemoFollow::OnStep() {
  if (!targetToFollow || !isFollowingPlayer) return;
  const float t = runtime().time().deltaTime();
  const engine::Vector3 target = targetToFollow->position();
  engine::Vector3 p = transform().position();
  p.x = lockX ? xOffset : Toward(p.x, target.x + xOffset, xSmooth * t);
  p.y = Toward(p.y, target.y + yOffset, ySmooth * t);
  p.z = Toward(p.z, target.z + zOffset, zSmooth * t);
  transform().SetPosition(p);
  currXRot_ = Toward(currXRot_, xRot, 3 * t);
  currYRot_ = Toward(currYRot_, yRot, 3 * t);
  transform().SetRotation(engine::Quaternion::Euler(currXRot_, currYRot_, 0));
}

}  // namespace game
