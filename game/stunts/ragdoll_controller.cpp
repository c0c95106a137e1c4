/*
 * Lists the tagged rag-doll objects through a named call that is registered on waking and
 * scheduled on start; each run rebuilds the list, so a repeat adds no duplicates.
 */
#include "game/stunts/ragdoll_controller.h"

#include "engine/run/runtime.h"
#include "engine/scene/scene_object.h"
#include "game/stunts/ragdoll_off_on.h"

namespace game {

void RagdollController::AwakeSingleton() {
  RegisterCall("CheckRagdollObjects", [this] { CheckRagdollObjects(); });
}

void RagdollController::OnStart() {
  ScheduleCall("CheckRagdollObjects", kCheckDelay);
}

void RagdollController::CheckRagdollObjects() {
  RagdollObjects.clear();
  for (engine::SceneObject* o : runtime().FindAllWithTag(RagdollOffOn::kTag)) RagdollObjects.push_back(o);
}

}  // namespace game
