/*
 * Drives the rating prompt through a local service: a component asks for the prompt, the test
 * presses one of its buttons, and the log shows the answer that came back. The runtime owns the
 * service through its rating system, and the tests reach it by a raw pointer.
 */
#include "game/services/rate_pop_up_script.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/run/runtime.h"
#include "engine/services/local_rating_service.h"
#include "engine/ui/button.h"

namespace game {
namespace {

struct Rig {
  Rig() {
    auto owned = std::make_unique<engine::LocalRatingService>(rt);
    // Taken before the move below, which leaves owned empty.
    service = owned.get();
    rt.AddSystem(std::make_unique<engine::RatingSystem>(std::move(owned)));
  }
  engine::Runtime rt;
  engine::LocalRatingService* service = nullptr;
};

TEST(RatePopUpScriptTest, AForcedPromptOnTheFirstLaunchLogsTheAnswer) {
  Rig r;
  engine::LogCapture log;
  auto& script = r.rt.activeScene().CreateObject("Rate").AddComponent<RatePopUpScript>();
  r.rt.Frame(1 / 60.0f);
  EXPECT_FALSE(r.service->isShowing()) << "conditions not met: nothing shows";
  EXPECT_TRUE(log.Texts(engine::LogLevel::Info).empty());
  script.ForceShowPopup();
  ASSERT_TRUE(r.service->isShowing());
  r.service->laterButton()->Press();
  EXPECT_EQ(log.Texts(engine::LogLevel::Info),
            std::vector<std::string>{"Popup Closed-> ButtonPresed: NotNow -> Resume Game"});
}

TEST(RatePopUpScriptTest, CountedEventsBringThePromptOnceTheConditionsHold) {
  Rig r;
  r.service->minLaunches = 1;
  // The two AddEvent calls supply this minimum; the prompt is looked for after a second component
  // has had its first frame.
  r.service->minCustomEvents = 2;
  auto& game = r.rt.activeScene().CreateObject("RateUs").AddComponent<RateUsGame>();
  r.rt.Frame(1 / 60.0f);
  EXPECT_FALSE(r.service->isShowing());
  game.AddEvent();
  game.AddEvent();
  // Opened after the events, so the message found below comes from the second component's prompt.
  engine::LogCapture log;
  r.rt.activeScene().CreateObject("RateAgain").AddComponent<RateUsGame>();
  r.rt.Frame(1 / 60.0f);
  ASSERT_TRUE(r.service->isShowing());
  r.service->starButton(5)->Press();
  EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "Popup Closed -> Resume Game"));
}

}  // namespace
}  // namespace game
