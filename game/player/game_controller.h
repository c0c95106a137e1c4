#pragma once
// The scene's play controller: on its first frame it gathers the scene's cars, spawns one from the
// vehicle settings when there is none, and binds the player object to the chosen car. It also
// cycles the player through the cars, restarts the scene and changes the time scale (development
// shortcuts and the mobile buttons).
#include <vector>

#include "engine/scene/ref.h"
#include "game/core/singleton.h"

namespace engine {
class Text;
class Transform;
}  // namespace engine

namespace game {

class CarController;
class InitializePlayer;
class VehicleController;

class GameController : public Singleton<GameController> {
 public:
  static constexpr float kMinTimeScale = 0.1f;
  static constexpr float kMaxTimeScale = 2.0f;

  // The player object's text of this name serves as TimeScaleText when the scene sets none.
  static constexpr const char* kTimeScaleTextName = "TimeScaleText";

  engine::Ref<engine::Text> TimeScaleText;                     // shown while the time scale is not 1; optional
  std::vector<engine::Ref<engine::Transform>> StartPositions;  // where a spawned car goes; empty: the "Respawn" objects
  std::vector<engine::Ref<CarController>> AllCars;  // cars the player cycles through; completed on the first frame
  bool m_SplitScreen = false;                       // kept for scenes that set it; split screen is always off

  // Always false. Safe to ask with or without a GameController in the scene (the dashboard asks on
  // every bind).
  static bool SplitScreen() { return false; }

  InitializePlayer* Player1() const { return player1_.get(); }
  CarController* PlayerCar1() const { return playerCar1_.get(); }
  // Before the first frame: the car the player starts in (otherwise the first car found).
  void SetPlayerCar1(CarController* car);
  const std::vector<engine::Ref<VehicleController>>& AllVehicles() const { return allVehicles_; }

  // Also keeps the screen awake while the scene plays.
  void OnStart() override;
  // Lets the screen sleep again (the menus).
  void OnDestroy() override;

  // Binds the player to the car after PlayerCar1 in AllCars, wrapping round.
  void SetNextCar();
  // Reloads the active scene by its build index.
  void RestartScene();
  // Time scale += delta, kept in [kMinTimeScale, kMaxTimeScale].
  void ChangeTimeScale(float delta);

 private:
  // Binds `player` (the scene's player object, made from the platform's template when missing) to
  // `car`. None when the binding failed: the player object has destroyed itself then.
  engine::Ref<InitializePlayer> BindPlayer(InitializePlayer* player, CarController* car);
  void PruneCars();
  // The player's own time-scale text, when the scene gave none; hidden until the scale changes.
  void AdoptPlayerTimeScaleText();
  CarController* SpawnCar();

  engine::Ref<InitializePlayer> player1_;
  engine::Ref<CarController> playerCar1_;
  std::vector<engine::Ref<VehicleController>> allVehicles_;
  bool keepsScreenAwake_ = false;
};

}  // namespace game
