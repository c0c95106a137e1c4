/*
 * Sets up play for a scene and lets the player change cars, restart and alter the speed of time.
 * OnStart gathers start positions and cars, settles on one car, spawning it if necessary, and
 * binds the player object to it through BindPlayer. SetNextCar later reuses the same binding path
 * with another entry of AllCars. Cars and the player are held through Refs that can become empty,
 * so the car list is pruned before it is used.
 */
#include "game/player/game_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/template.h"
#include "engine/scene/transform.h"
#include "engine/ui/text.h"
#include "game/core/extensions.h"
#include "game/core/settings.h"
#include "game/feedback/popup_text.h"
#include "game/feedback/vehicle_sfx.h"
#include "game/player/initialize_player.h"
#include "game/player/player_controller.h"
#include "game/vehicle/car_controller.h"

namespace game {

void GameController::OnStart() {
  if (engine::Text* text = TimeScaleText.get()) text->object().SetActive(false);

  // Empty entries go first, so a list holding nothing but dead references still falls back to the
  // "Respawn" objects.
  std::erase_if(StartPositions, [](const engine::Ref<engine::Transform>& t) { return !t; });
  if (StartPositions.empty())
    for (engine::SceneObject* o : scene().FindAllWithTag("Respawn")) StartPositions.push_back(&o->transform());

  PruneCars();
  allVehicles_.clear();
  for (VehicleController* v : scene().FindAll<VehicleController>()) allVehicles_.push_back(v);
  // Cars already listed by the scene keep their place at the front, and the others are appended
  // once each. This order decides both the default car and the cycling order.
  for (CarController* car : scene().FindAll<CarController>())
    if (std::find(AllCars.begin(), AllCars.end(), engine::Ref<CarController>(car)) == AllCars.end())
      AllCars.push_back(car);

  // A car given through SetPlayerCar1 wins, then the first listed car, and only then a spawned
  // one.
  if (!playerCar1_ && !AllCars.empty()) playerCar1_ = AllCars.front();
  if (!playerCar1_) playerCar1_ = SpawnCar();
  if (!playerCar1_) {
    engine::Log::Error("[{0}] GameController: the scene has no car and the settings offer none to spawn",
                       object().name());
    return;
  }
  player1_ = BindPlayer(player1_.get(), playerCar1_.get());
  // Has to follow BindPlayer, because the text is searched for under the player object.
  AdoptPlayerTimeScaleText();
  // Steering by tilt or with a pad touches no screen: the device must not dim mid-drive.
  runtime().screen().sleepAllowed = false;
  keepsScreenAwake_ = true;
}

void GameController::OnDestroy() {
  // A second controller removed at creation never held the screen and must not free it.
  if (keepsScreenAwake_) runtime().screen().sleepAllowed = true;
}

void GameController::AdoptPlayerTimeScaleText() {
  if (TimeScaleText || !player1_) return;
  for (engine::Text* text : player1_->object().GetComponentsInChildren<engine::Text>(true)) {
    // The first text with the matching object name is taken, and the search stops there.
    if (text->object().name() != kTimeScaleTextName) continue;
    TimeScaleText = text;
    text->object().SetActive(false);
    return;
  }
}

void GameController::SetPlayerCar1(CarController* car) {
  // Only stores the choice. The binding is made by OnStart, so a call after that does not move the
  // player by itself.
  playerCar1_ = car;
}

void GameController::PruneCars() {
  std::erase_if(AllCars, [](const engine::Ref<CarController>& c) { return !c; });
}

// Tries the templates in order and returns the first whose object has a CarController, or null if
// none does. With no start position, the template is instantiated without an explicit pose.
CarController* GameController::SpawnCar() {
  for (const engine::Template& tmpl : B::GameSettings(runtime()).AvailableVehicles) {
    if (!tmpl) continue;
    engine::SceneObject* spawned = nullptr;
    engine::Transform* start = StartPositions.empty() ? nullptr : StartPositions.front().get();
    spawned = start ? scene().Instantiate(tmpl, start->position(), start->rotation()) : scene().Instantiate(tmpl);
    if (!spawned) continue;
    CarController* car = spawned->GetComponent<CarController>();
    if (!car) {
      // Not a car: the first car of the list is what the player gets.
      scene().Destroy(*spawned);
      continue;
    }
    // OnStart has already searched the scene by now, so the new car must be added to both lists
    // here.
    allVehicles_.push_back(car);
    AllCars.push_back(car);
    return car;
  }
  return nullptr;
}

// Passing the current player reuses its object for the new car. The car must not be null, since
// its name is read after a successful binding.
engine::Ref<InitializePlayer> GameController::BindPlayer(InitializePlayer* player, CarController* car) {
  if (!player) player = PlayerController::GetOrCreatePlayerController(runtime());
  if (!player) return {};
  engine::Ref<InitializePlayer> result = player;
  if (player->Initialize(car)) {
    const std::string& carName = car->object().name();
    player->object().SetName(engine::Format("PlayerController_{0}", carName));
    engine::Log::Info("Player for {0} is initialized", carName);
  }
  // A failed binding destroys the player object, and the Ref reads none from then on.
  return result;
}

void GameController::SetNextCar() {
  PruneCars();
  if (AllCars.empty()) return;
  // Done while playerCar1_ still names the old car; after the reassignment below, its sound
  // component could no longer be reached this way.
  if (playerCar1_)
    if (VehicleSFX* sfx = playerCar1_->VehicleSFX()) sfx->RemoveStudioListiner();
  int index = 1;
  if (playerCar1_) {
    const auto it = std::find(AllCars.begin(), AllCars.end(), playerCar1_);
    // The search gives the position after the current car, or 0 if that car is not listed. With
    // three cars and the player in the last, the index becomes 3 and wraps to 0.
    index = it == AllCars.end() ? 0 : static_cast<int>(it - AllCars.begin()) + 1;
  }
  index = MathExtentions::Repeat(index, 0, static_cast<int>(AllCars.size()) - 1);
  playerCar1_ = AllCars[static_cast<size_t>(index)];
  player1_ = BindPlayer(player1_.get(), playerCar1_.get());
}

void GameController::RestartScene() {
  runtime().LoadScene(scene().buildIndex());
}

void GameController::ChangeTimeScale(float delta) {
  engine::Time& t = runtime().time();
  // The lower limit keeps time from stopping: at 0.1 a further -0.1 leaves 0.1, and 1.95 plus 0.1
  // gives 2.
  const float scale = std::clamp(t.timeScale() + delta, kMinTimeScale, kMaxTimeScale);
  t.setTimeScale(scale);
  if (engine::Text* text = TimeScaleText.get()) {
    // Repeated steps of 0.1 gather rounding error, so a scale within 0.001 of 1 counts as normal
    // and hides the text.
    const bool shown = std::abs(scale - 1.0f) > 1e-3f;
    text->object().SetActive(shown);
    text->text = "Time scale: " + engine::FormatFixed(scale, 2);
    if (shown)
      if (PopupText* popup = text->GetComponent<PopupText>()) popup->Show();
  }
}

}  // namespace game
