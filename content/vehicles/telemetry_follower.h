#pragma once
// Keeps a run's telemetry on the player's car: after a restart, a scene load or a change of car, the
// new car gets a VehicleTelemetry writing on into the same file, and the car left behind stops
// writing. Lives on an object that survives scene loads.
#include <filesystem>
#include <fstream>
#include <memory>

#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace game {
class CarController;
class VehicleTelemetry;
}  // namespace game

namespace content {

class TelemetryFollower : public engine::Component {
 public:
  int Every = 1;                          // physics steps per row
  std::shared_ptr<std::ofstream> Output;  // the run's one file
  std::filesystem::path Path;             // its name, for the error when it cannot be written

  // Starts with `telemetry`, already on the first car.
  void Follow(game::VehicleTelemetry& telemetry);
  game::VehicleTelemetry* Current() const { return current_.get(); }

  void OnStep() override;

 private:
  // The car the player drives: the game controller's, else the active scene's first car.
  game::CarController* PlayerCar() const;

  engine::Ref<game::VehicleTelemetry> current_;
};

}  // namespace content
