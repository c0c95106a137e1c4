/*
 * Sends gameplay events to the analytics service and writes a log line for each of them. Every
 * event method looks the service up afresh through Service() and hands it to Send, which drops the
 * event when there is none; the logging runs either way. Events about the character, vehicle or
 * level take no id from the caller but read it from the key-value store, so the store must be up
 * to date before the call.
 */
#include "game/services/analytics_event_trigger.h"

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/run/runtime.h"
#include "engine/services/analytics_system.h"
#include "game/flow/player_data.h"

namespace game {

using engine::AnalyticsParameter;
using engine::AnalyticsService;

namespace {

void Send(AnalyticsService* service, std::string_view name, std::vector<AnalyticsParameter> parameters) {
  if (service) service->LogEvent(name, parameters);
}

}  // namespace

// Null when the runtime has no analytics system or the system has no analytics service; Send
// accepts both cases.
AnalyticsService* AnalyticsEventTrigger::Service() const {
  engine::AnalyticsSystem* system = engine::AnalyticsSystem::Of(runtime());
  return system ? system->analytics() : nullptr;
}

void AnalyticsEventTrigger::ButtonEvent(std::string_view buttonName) {
  Send(Service(), "Button_Pressed", {{"ButtonName", std::string(buttonName)}});
  engine::Log::Info("ButtonPressed{0}", buttonName);
}

void AnalyticsEventTrigger::CharacterEvent() {
  const int character = Read(runtime().store(), keys::kCharacter);
  // The id goes out as text with a prefix: a stored 3 is sent as "Character 3".
  Send(Service(), "Character_Selected", {{"ItemID", "Character " + std::to_string(character)}});
  engine::Log::Info("Character {0}Oyuna Girildi", character);
}

void AnalyticsEventTrigger::VehicleEvent() {
  const int car = Read(runtime().store(), keys::kCarId);
  // Unlike the character id, this one is sent as an integer, not as text.
  Send(Service(), "Vehicle_Selected", {{"ItemID", static_cast<long long>(car)}});
  engine::Log::Info("Car {0}Oyuna Girildi", car);
}

void AnalyticsEventTrigger::IAPEvent(std::string_view iapType, std::string_view value) {
  Send(Service(), "IAP_Bought", {{"IAPType", std::string(iapType)}, {"Value", std::string(value)}});
  engine::Log::Info("IAPPressed{0}{1}", iapType, value);
}

void AnalyticsEventTrigger::GameplayButtonEvent(std::string_view buttonName) {
  // Taken from kTruckId, not from the kCarId that VehicleEvent reads; a stored 5 is sent as "Moto
  // 5" under "CarID".
  const std::string moto = "Moto " + std::to_string(Read(runtime().store(), keys::kTruckId));
  Send(Service(), "Gameplay_Buttons", {{"ButtonName", std::string(buttonName)}, {"CarID", moto}});
  engine::Log::Info("CustomizeBought{0}{1}", buttonName, moto);
}

void AnalyticsEventTrigger::LevelStartEvent() {
  const int level = Read(runtime().store(), keys::kCurrentLevel);
  const int mode = Read(runtime().store(), keys::kCareerMod);
  Send(Service(), AnalyticsService::kEventLevelStart,
       {{AnalyticsService::kParameterLevel, std::to_string(level)}, {"level_mode", std::to_string(mode)}});
  engine::Log::Info("{0} =Level Start Event", level);
  engine::Log::Info("{0}Career info Event", mode);
}

void AnalyticsEventTrigger::LevelEndEvents(bool success) {
  // Read at the moment of the call, so report the end before storing the next level, or the event
  // carries the new level's number.
  const int level = Read(runtime().store(), keys::kCurrentLevel);
  const int mode = Read(runtime().store(), keys::kCareerMod);
  const char* outcome = success ? "True" : "False";
  Send(Service(), AnalyticsService::kEventLevelEnd,
       {{AnalyticsService::kParameterLevel, std::to_string(level)},
        {"level_mode", std::to_string(mode)},
        {AnalyticsService::kParameterSuccess, std::string(outcome)}});
  engine::Log::Info("{0} =Level End Event ={1}", level, outcome);
}

}  // namespace game
