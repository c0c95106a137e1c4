#pragma once
// A zone in the level that may give passing computer drivers a boost: a car entering it draws once
// and boosts while inside when the draw falls below BoostProbability. The zone's object carries a
// trigger collider; the drivers do the rest.
#include "engine/scene/component.h"

namespace game {

class AITrigger : public engine::Component {
 public:
  float BoostProbability = 0.0f;  // chance (0..1) that a computer car entering boosts while inside

  bool Boost() const { return BoostProbability > 0.0f; }
};

}  // namespace game
