/*
 * Polls the player's car each frame and passes its name to the banner when it differs from the
 * last car seen.
 */
#include "game/flow/car_name_banner.h"

#include <string>

#include "engine/scene/scene_object.h"
#include "game/flow/timed_text.h"
#include "game/player/game_controller.h"
#include "game/vehicle/car_controller.h"

namespace game {

void CarNameBanner::OnFrame() {
  GameController* game = GameController::Instance(runtime());
  CarController* car = game ? game->PlayerCar1() : nullptr;
  // With no car, shown_ is kept, so getting the same one back announces nothing.
  if (!car || car == shown_.get()) return;
  shown_ = car;
  if (!haveFirst_) {
    haveFirst_ = true;
    return;
  }
  // Cars are templates: "Coupe(Clone)" is the Coupe.
  std::string name = car->object().name();
  // Cuts everything from the first marker on, so repeated markers go too.
  if (const size_t clone = name.find("(Clone)"); clone != std::string::npos) name.erase(clone);
  if (TimedText* banner = Banner.get()) banner->Show(name);
}

}  // namespace game
