#pragma once
// Failure by standing still: a car below 5 m/s for more than 12 s in a row (stuck in a ditch, on its
// roof, on its side) fails the level, unless it has reached the finish. Free mode never fails.
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace engine {
class SceneObject;
}

namespace game {

class LevelFailController : public engine::Component {
 public:
  float StuckSpeed = 5;                    // m/s; below this the car counts as standing
  float FailSeconds = 12;                  // s of game time standing before the level fails
  bool isFree = false;                     // free mode: no failure detection
  engine::Ref<engine::SceneObject> MyCar;  // the player's car: the vehicle loader's, else the bound one

  float isFail() const { return isFail_; }  // s the car has stood without interruption
  bool endGame() const { return endGame_; }

  void OnStart() override;
  void OnStep() override;

 private:
  engine::SceneObject* FindCar();

  float isFail_ = 0;
  bool endGame_ = false;
};

}  // namespace game
