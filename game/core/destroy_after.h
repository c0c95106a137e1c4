#pragma once
// Destroys its object `Seconds` of game time after it is added: for things that outlive whatever
// showed them (a picture after the zone that showed it is gone, a splash).
#include "engine/scene/component.h"

namespace game {

class DestroyAfter : public engine::Component {
 public:
  float Seconds = 1;  // s of game time, counted from the first frame

  void OnCreate() override;
  void OnStart() override;
};

}  // namespace game
