/*
 * Spawns the saved car once, on creation, and ends without a car when the choice or its template
 * is unusable.
 */
#include "game/player/scene_vehicle_loader.h"

#include "engine/core/log.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "game/player/vehicle_loader.h"

namespace game {

void SceneVehicleLoader::OnCreate() {
  // A level with its own player car keeps it, and the saved choice is not even read.
  if (scene().FindWithTag("Player")) return;
  const int index = SelectedCarIndex(runtime(), static_cast<int>(Vehicle.size()), "SceneVehicleLoader");
  // SelectedCarIndex has already logged the empty list.
  if (index < 0) return;
  const engine::Template& car = Vehicle[static_cast<size_t>(index)];
  if (!car) {
    engine::Log::Error("SceneVehicleLoader: car template {0} is missing", index);
    return;
  }
  const engine::Transform* at = SpawnPoint.get();
  if (!at) {
    engine::Log::Warning("SceneVehicleLoader: no SpawnPoint; the car starts at {0}", object().name());
    at = &transform();
  }
  activeCar_ = scene().Instantiate(car, at->position(), at->rotation());
}

}  // namespace game
