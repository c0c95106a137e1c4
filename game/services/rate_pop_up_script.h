#pragma once
// Asks the rating-prompt service for its prompt where the scene places these: RatePopUpScript asks on
// its first frame (shown only when the service's conditions are met) and can force it or count an
// event; RateUsGame is the plain variant. Both log the player's answer.
#include "engine/scene/component.h"

namespace engine {
enum class RatingAnswer;
}

namespace game {

class RatePopUpScript : public engine::Component {
 public:
  void IncreaseCustomEvents();
  void ForceShowPopup();
  void PopupClosedMethod(engine::RatingAnswer answer);

  void OnStart() override;
};

class RateUsGame : public engine::Component {
 public:
  void PopupClosedMethod();
  void AddEvent();

  void OnStart() override;
};

}  // namespace game
