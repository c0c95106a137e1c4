#pragma once
// The free coin gift: watch a rewarded advert, get 2000 coins in the scene's coin wallet. The coins
// are paid when the advert service reports the reward (the player watched to the end), never for an
// advert that failed or was closed early; with no advert ready nothing happens.
#include "engine/scene/component.h"

namespace game {

class FreeReward : public engine::Component {
 public:
  static constexpr int kGift = 2000;  // coins

  // Whether an advert is ready (the gift's button is shown only then). Returns whether it showed.
  bool Reward();
  bool IsAvailable() const;
};

}  // namespace game
