#pragma once
// An area marker: the player's car entering it writes `Myvalue` into the race starter on the scene
// object named "GameCanvas". A scene without that starter gets one warning and nothing else.
#include "engine/scene/component.h"

namespace game {

// The race start of a level; holds which area the player's car last entered.
class RaceStarter : public engine::Component {
 public:
  int CarValue = 0;  // the last area marker's value
};

class CarAreaSelector : public engine::Component {
 public:
  int Myvalue = 0;

  void OnTriggerEnter(engine::Collider& other) override;

 private:
  bool warned_ = false;
};

}  // namespace game
