#pragma once
// One colour swatch of the colour panel: its colour, its id (its position in the panel's list) and
// its price in coins.
#include "engine/core/color.h"
#include "engine/scene/component.h"

namespace game {

class ColorInformer : public engine::Component {
 public:
  engine::Color baseColor{1, 1, 1, 1};  // 0..1 per channel
  int id = 0;                           // its position in the panel's list
  int Price = 0;                        // coins
};

}  // namespace game
