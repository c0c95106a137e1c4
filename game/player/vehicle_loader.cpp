/*
 * Turns the saved garage index into one active car among those already placed in the level.
 * ShowSelected does the choosing for both OnStart, which also moves the car, and UpdateCar, which
 * does not. SelectedCarIndex is shared with SceneVehicleLoader, and `who` names the caller in its
 * error.
 */
#include "game/player/vehicle_loader.h"

#include "engine/core/log.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/storage/key_value_store.h"
#include "game/flow/player_data.h"

namespace game {

int SelectedCarIndex(engine::Runtime& runtime, int count, const char* who) {
  if (count <= 0) {
    engine::Log::Error("{0}: no cars to choose from", who);
    return -1;
  }
  return ReadIndex(runtime.store(), keys::kCarId, count);
}

engine::SceneObject* VehicleLoader::ShowSelected() {
  // All cars are hidden before the choice is read, so an empty list or a missing entry leaves none
  // of them showing.
  for (const engine::Ref<engine::SceneObject>& v : vehicles)
    if (engine::SceneObject* o = v.get()) o->SetActive(false);
  const int index = SelectedCarIndex(runtime(), static_cast<int>(vehicles.size()), "VehicleLoader");
  if (index < 0) return nullptr;
  engine::SceneObject* car = vehicles[static_cast<size_t>(index)].get();
  // The index is in range here, but the car that entry refers to may be gone.
  if (!car) {
    engine::Log::Error("VehicleLoader: car {0} of the list is missing", index);
    return nullptr;
  }
  car->SetActive(true);
  return car;
}

void VehicleLoader::OnStart() {
  mycar_ = ShowSelected();
  engine::SceneObject* car = mycar_.get();
  if (!car) return;
  if (engine::SceneObject* start = scene().FindByName(kStartPointName)) {
    car->transform().SetPositionAndRotation(start->transform().position(), start->transform().rotation());
  } else {
    engine::Log::Warning("VehicleLoader: no {0} in the scene; {1} stays where it was placed", kStartPointName,
                         car->name());
  }
}

void VehicleLoader::UpdateCar() {
  ShowSelected();
}

}  // namespace game
