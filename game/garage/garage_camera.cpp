/*
 * Moves the camera toward currentTarget_ a little each frame and turns it to the target. OnStart
 * and SwitchTarget only choose the destination; OnFrame does the moving.
 */
#include "game/garage/garage_camera.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/run/time.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace game {

void GarageCamera::OnStart() {
  if (static_cast<int>(points.size()) <= kStartViewpoint) {
    engine::Log::Error("[{0}] GarageCamera needs at least {1} points, has {2}; the camera stays put", object().name(),
                       kStartViewpoint + 1, points.size());
    tooFewPoints_ = true;
    return;
  }
  // Stays the destination if the fourth point is an empty reference, since SwitchTarget then
  // refuses it.
  currentTarget_ = points[0];
  SwitchTarget(kStartViewpoint);
}

void GarageCamera::SwitchTarget(int id) {
  if (tooFewPoints_) return;
  if (id < 0 || id >= static_cast<int>(points.size()) || !points[static_cast<size_t>(id)]) {
    engine::Log::Error("[{0}] GarageCamera has no point {1}", object().name(), id);
    return;
  }
  currentTarget_ = points[static_cast<size_t>(id)];
}

void GarageCamera::OnFrame() {
  if (const engine::Transform* to = currentTarget_.get()) {
    // Limited to 1 so that a very long frame lands on the viewpoint instead of passing it.
    const float k = std::clamp(smoothTime * time().deltaTime(), 0.0f, 1.0f);
    transform().SetPosition(engine::Vector3::Lerp(transform().position(), to->position(), k));
  }
  // Done after the move, so the aim is taken from the new position.
  if (const engine::Transform* look = target.get()) transform().LookAt(look->position());
}

}  // namespace game
