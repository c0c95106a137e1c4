#pragma once
// The scene's analytics events: what the player presses, picks, buys, and the starts and ends of
// levels. Event and parameter names are the contract with the dashboards that read them; each event
// also writes its log line. Without an analytics service the events are only logged.
#include <string_view>

#include "game/core/singleton.h"

namespace engine {
class AnalyticsService;
}

namespace game {

class AnalyticsEventTrigger : public Singleton<AnalyticsEventTrigger> {
 public:
  void ButtonEvent(std::string_view buttonName);
  void CharacterEvent();
  void VehicleEvent();
  void IAPEvent(std::string_view iapType, std::string_view value);
  void GameplayButtonEvent(std::string_view buttonName);
  // The stored "CurrentLevel" and "CareerMod" at the moment of the call.
  void LevelStartEvent();
  void LevelEndEvents(bool success);

 private:
  engine::AnalyticsService* Service() const;
};

}  // namespace game
