/*
 * Stores the zone's number on the race starter when the player's car enters; the starter is looked
 * up by name at each entry, so the zone entered last decides the value.
 */
#include "game/stunts/car_area_selector.h"

#include "engine/core/log.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene_object.h"
#include "game/stunts/player_car.h"

namespace game {

void CarAreaSelector::OnTriggerEnter(engine::Collider& other) {
  if (!IsPlayerCar(other)) return;
  engine::SceneObject* canvas = runtime().FindByName("GameCanvas");
  RaceStarter* starter = canvas ? canvas->GetComponent<RaceStarter>() : nullptr;
  if (!starter) {
    if (!warned_) engine::Log::Warning("[{0}] CarAreaSelector: no RaceStarter on GameCanvas", object().name());
    warned_ = true;
    return;
  }
  starter->CarValue = Myvalue;
}

}  // namespace game
