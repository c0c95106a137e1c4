/*
 * Calls the event methods of AnalyticsEventTrigger and compares what a recording analytics service
 * receives with the expected name, parameters and log lines. The fixture installs the recorders in
 * the runtime and then creates the trigger; ids, level and mode reach the events through the
 * key-value store. A second runtime without any service shows that events are still logged there.
 */
#include "game/services/analytics_event_trigger.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/log.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "game/flow/player_data.h"
#include "tests/game/services/recording_analytics.h"

namespace game {
namespace {

using Value = std::variant<std::string, long long>;
using engine::AnalyticsService;

class AnalyticsEventTriggerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::tie(analytics, attribution) = testing::InstallRecorders(rt);
    trigger = &rt.activeScene().CreateObject("Analytics").AddComponent<AnalyticsEventTrigger>();
  }
  engine::LogCapture log;
  engine::Runtime rt;
  testing::RecordingAnalytics* analytics = nullptr;
  testing::RecordingAttribution* attribution = nullptr;
  AnalyticsEventTrigger* trigger = nullptr;
};

TEST_F(AnalyticsEventTriggerTest, EveryEventCarriesItsContractNamesAndItsLogLine) {
  // Four different numbers, so an event that reads the wrong key shows a wrong value.
  Write(rt.store(), keys::kCharacter, 4);
  Write(rt.store(), keys::kCarId, 7);
  Write(rt.store(), keys::kCurrentLevel, 2);
  Write(rt.store(), keys::kCareerMod, 1);
  struct Case {
    std::function<void(AnalyticsEventTrigger&)> call;
    std::string event;
    // The type counts in the comparison, not just the text: the vehicle id is expected as the
    // integer 7, while the level is expected as the string "2".
    std::map<std::string, Value> parameters;
    // The texts are pinned exactly, including pieces joined without a space: "IAPPressed", "NoAds"
    // and "1" make "IAPPressedNoAds1".
    std::vector<std::string> logLines;
  };
  const Case cases[] = {
      {[](auto& t) { t.ButtonEvent("Garage"); }, "Button_Pressed", {{"ButtonName", "Garage"}}, {"ButtonPressedGarage"}},
      {[](auto& t) { t.CharacterEvent(); },
       "Character_Selected",
       {{"ItemID", "Character 4"}},
       {"Character 4Oyuna Girildi"}},
      {[](auto& t) { t.VehicleEvent(); }, "Vehicle_Selected", {{"ItemID", 7LL}}, {"Car 7Oyuna Girildi"}},
      {[](auto& t) { t.IAPEvent("NoAds", "1"); },
       "IAP_Bought",
       {{"IAPType", "NoAds"}, {"Value", "1"}},
       {"IAPPressedNoAds1"}},
      {[](auto& t) { t.GameplayButtonEvent("Horn"); },
       "Gameplay_Buttons",
       {{"ButtonName", "Horn"}, {"CarID", "Moto 0"}},
       {"CustomizeBoughtHornMoto 0"}},
      {[](auto& t) { t.LevelStartEvent(); },
       AnalyticsService::kEventLevelStart,
       {{AnalyticsService::kParameterLevel, "2"}, {"level_mode", "1"}},
       {"2 =Level Start Event", "1Career info Event"}},
      {[](auto& t) { t.LevelEndEvents(true); },
       AnalyticsService::kEventLevelEnd,
       {{AnalyticsService::kParameterLevel, "2"}, {"level_mode", "1"}, {AnalyticsService::kParameterSuccess, "True"}},
       {"2 =Level End Event =True"}},
      {[](auto& t) { t.LevelEndEvents(false); },
       AnalyticsService::kEventLevelEnd,
       {{AnalyticsService::kParameterLevel, "2"}, {"level_mode", "1"}, {AnalyticsService::kParameterSuccess, "False"}},
       {"2 =Level End Event =False"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.event);
    // Cleared so that the count of one belongs to this call alone. The log is not cleared, which
    // works because no two cases expect the same line.
    analytics->events.clear();
    c.call(*trigger);
    ASSERT_EQ(analytics->events.size(), 1u);
    EXPECT_EQ(analytics->events[0].name, c.event);
    EXPECT_EQ(analytics->events[0].parameters, c.parameters);
    for (const std::string& line : c.logLines) EXPECT_TRUE(log.Contains(engine::LogLevel::Info, line)) << line;
  }
  // Checked once after all cases: none of these events may also go to the attribution service.
  EXPECT_TRUE(attribution->events.empty());
}

TEST_F(AnalyticsEventTriggerTest, ALevelStartReportsTheLevelStoredAtTheMomentOfTheCall) {
  // Stored after SetUp created the trigger, so a level remembered at creation would not match.
  Write(rt.store(), keys::kCurrentLevel, 3);
  trigger->LevelStartEvent();
  ASSERT_EQ(analytics->events.size(), 1u);
  EXPECT_EQ(analytics->events[0].parameters[AnalyticsService::kParameterLevel], Value("3"));
}

TEST_F(AnalyticsEventTriggerTest, TheSceneHasOneTriggerAndWithoutAServiceEventsAreOnlyLogged) {
  rt.activeScene().CreateObject("Second").AddComponent<AnalyticsEventTrigger>();
  rt.Frame(1 / 60.0f);
  // The first trigger stays the instance even after a second one has been created and run for a
  // frame.
  EXPECT_EQ(AnalyticsEventTrigger::Instance(rt), trigger);

  engine::Runtime bare;
  auto& lone = bare.activeScene().CreateObject("Analytics").AddComponent<AnalyticsEventTrigger>();
  lone.ButtonEvent("Play");
  // The fixture's log also sees messages raised under the other runtime, since the capture is not
  // bound to one.
  EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "ButtonPressedPlay"));
}

}  // namespace
}  // namespace game
