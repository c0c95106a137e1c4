/*
 * Binds the destroy action to a name at creation, which OnStart then schedules.
 */
#include "game/core/destroy_after.h"

#include "engine/scene/scene.h"

namespace game {

void DestroyAfter::OnCreate() {
  RegisterCall("Destroy", [this] { scene().Destroy(object()); });
}

void DestroyAfter::OnStart() {
  ScheduleCall("Destroy", Seconds);
}

}  // namespace game
