#pragma once
// Offers the player a repaired car in return for watching a rewarded advert: the car (the first
// vehicle damage controller in the scene) is restored once the advert's reward is earned, and not
// when the advert fails or is closed early. Nothing in the game calls Restore on its own; a button
// or menu does.
#include <string>

#include "engine/scene/component.h"

namespace game {

class RestoreCar : public engine::Component {
 public:
  // Rewarded ad unit the restore is offered on; empty: the AdsManager's rewarded unit.
  std::string AdUnitId;

  // Shows the advert when one is ready for the unit; does nothing otherwise. Without an AdsManager
  // it logs an error.
  void Restore();

  // The unit Restore asks for (AdUnitId, or the AdsManager's when empty; empty without one).
  std::string ResolvedAdUnitId() const;
};

}  // namespace game
