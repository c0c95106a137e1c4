/*
 * Checks that AttributionLevelEvents sends a milestone when the scene's switch for it is on, its
 * career level is unlocked, and it has not been sent before; free mode needs no unlocked level.
 * What was sent is remembered by marker keys in the key-value store, not in the component. The
 * first test therefore runs several scene starts on one runtime, and their order matters because
 * each start sees the markers left by the earlier ones.
 */
#include "game/services/attribution_level_events.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "game/flow/player_data.h"
#include "tests/game/services/recording_analytics.h"

namespace game {
namespace {

// One scene start with these switches over a store prepared by `prepare`: the milestones sent.
std::vector<std::string> SceneStart(engine::Runtime& rt, bool free, bool one, bool five, bool ten) {
  auto& events = rt.activeScene().CreateObject("Milestones").AddComponent<AttributionLevelEvents>();
  // The switches must be set before the frame below, because the component acts on them during
  // that frame.
  events.isFreeMode = free;
  events.LevelOneFinish = one;
  events.LevelFiveFinish = five;
  events.LevelTenFinish = ten;
  rt.Frame(1 / 60.0f);
  // Removes the component and runs a frame, so the next start begins with a new one and only the
  // store carries over.
  rt.activeScene().Destroy(events.object());
  rt.Frame(1 / 60.0f);
  std::vector<std::string> sent;
  auto* attribution = engine::AnalyticsSystem::Of(rt)->attribution();
  // The cast relies on InstallRecorders having been called on this runtime; with another
  // attribution service in place it would be invalid.
  for (const auto& e : static_cast<testing::RecordingAttribution*>(attribution)->events) sent.push_back(e.name);
  // Emptied so that the next start returns only its own events.
  static_cast<testing::RecordingAttribution*>(attribution)->events.clear();
  return sent;
}

using Names = std::vector<std::string>;

TEST(AttributionLevelEvents, EachMilestoneIsSentOnceAndOnlyOnceItsLevelIsUnlocked) {
  engine::LogCapture log;
  engine::Runtime rt;
  auto [analytics, attribution] = testing::InstallRecorders(rt);
  EXPECT_EQ(SceneStart(rt, true, false, false, false), Names{"af_level_free_achieved"});
  EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "FreeModStartFirstTime"));
  EXPECT_EQ(Read(rt.store(), keys::kFreeModeFirst), kUnlocked);
  EXPECT_EQ(SceneStart(rt, true, false, false, false), Names{}) << "a second free-mode scene sends nothing";

  EXPECT_EQ(SceneStart(rt, false, true, true, true), Names{}) << "no career level unlocked yet";
  // Career level keys count from 0, so key 0 is level 1, key 4 is level 5 and key 9 is level 10.
  Write(rt.store(), CareerLevelKey(0), kUnlocked);
  Write(rt.store(), CareerLevelKey(4), kUnlocked);
  // Level 5 is unlocked but its switch is off, so it is neither sent nor marked. That is why the
  // next start, with the switch on, can still send it.
  EXPECT_EQ(SceneStart(rt, false, true, false, true), Names{"af_level_1_achieved"}) << "the scene's switches decide";
  EXPECT_EQ(SceneStart(rt, false, true, true, true), Names{"af_level_5_achieved"});
  Write(rt.store(), CareerLevelKey(9), kUnlocked);
  // All four switches are on, but free mode, level 1 and level 5 already have their markers, which
  // leaves only level 10.
  EXPECT_EQ(SceneStart(rt, true, true, true, true), Names{"af_level_10_achieved"});
  EXPECT_EQ(SceneStart(rt, true, true, true, true), Names{});
  EXPECT_TRUE(analytics->events.empty());
}

TEST(AttributionLevelEvents, TheValuesAndMarkersOfEachMilestone) {
  engine::Runtime rt;
  auto [analytics, attribution] = testing::InstallRecorders(rt);
  // All three levels are unlocked up front, so a single frame has to send every milestone.
  for (int level : {0, 4, 9}) Write(rt.store(), CareerLevelKey(level), kUnlocked);
  auto& events = rt.activeScene().CreateObject("Milestones").AddComponent<AttributionLevelEvents>();
  events.isFreeMode = events.LevelOneFinish = events.LevelFiveFinish = events.LevelTenFinish = true;
  rt.Frame(1 / 60.0f);
  using P = std::map<std::string, std::variant<std::string, long long>>;
  ASSERT_EQ(attribution->events.size(), 4u) << "the four checks are independent";
  // Listed in the order the events are sent: free mode first, then levels 1, 5 and 10.
  const char* values[] = {"FreeMode", "1", "5", "10"};
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(attribution->events[static_cast<size_t>(i)].parameters, (P{{"af_level", values[i]}}));
  for (const IntKey& marker : {keys::kFreeModeFirst, keys::kLevelOne, keys::kLevelFive, keys::kLevelTen})
    EXPECT_EQ(Read(rt.store(), marker), kUnlocked) << marker.name.str();
}

}  // namespace
}  // namespace game
