/*
 * Checks when the local rating prompt may appear and what each answer does to later prompts. Every
 * Launch builds a new service on the same Runtime, so the counters pass from one to the next
 * through the Runtime's store, as they would between real runs. Tests raise launches and events,
 * ask for the prompt, press one of its buttons and read the answers that the callback collected.
 */
#include "engine/services/local_rating_service.h"

#include <gtest/gtest.h>

#include "engine/run/runtime.h"
#include "engine/storage/key_value_store.h"
#include "engine/ui/button.h"

namespace engine {
namespace {

class LocalRatingServiceTest : public ::testing::Test {
 protected:
  // A service of the `launch`-th run on the same store.
  LocalRatingService& Launch() {
    // Constructing the service is what counts as a launch. Fields set on the previous service are
    // gone afterwards, so thresholds have to be set after the last Launch.
    service = std::make_unique<LocalRatingService>(rt);
    return *service;
  }
  void Events(int n) {
    for (int i = 0; i < n; ++i) service->IncreaseCustomEvents();
  }

  Runtime rt;
  std::unique_ptr<LocalRatingService> service;
  std::vector<RatingAnswer> answers;
  RatingService::Closed record = [this](RatingAnswer a) { answers.push_back(a); };
};

TEST_F(LocalRatingServiceTest, ShowsOnlyOnceLaunchesAndEventsAreEnough) {
  struct Case {
    int launches;
    int events;
    bool shows;
  };
  // Both limits are inclusive and both must be met: 3 launches with 5 events show the prompt,
  // while 4 events, or 2 launches with 10 events, do not.
  for (const Case& c :
       {Case{1, 10, false}, Case{2, 10, false}, Case{3, 4, false}, Case{3, 5, true}, Case{4, 9, true}}) {
    rt.store().DeleteAll();
    for (int i = 0; i < c.launches; ++i) Launch();
    service->minLaunches = 3;
    service->minCustomEvents = 5;
    Events(c.events);
    EXPECT_EQ(service->ShowIfConditionsMet(record), c.shows) << c.launches << " launches, " << c.events << " events";
    EXPECT_EQ(service->isShowing(), c.shows);
    // Closes the prompt so that the next case doesn't start with one open.
    if (c.shows) service->laterButton()->Press();
  }
}

TEST_F(LocalRatingServiceTest, ForcedPromptShowsOnTheFirstLaunchAndReportsTheAnswer) {
  Launch();
  EXPECT_FALSE(service->ShowIfConditionsMet(record));
  ASSERT_TRUE(service->ForceShow(record));
  // The refused call leaves its callback unused, which is why a single answer is recorded below.
  EXPECT_FALSE(service->ForceShow(record)) << "one prompt at a time";
  service->laterButton()->Press();
  EXPECT_EQ(answers, std::vector<RatingAnswer>{RatingAnswer::kNotNow});
  EXPECT_STREQ(ToText(answers[0]), "NotNow");
}

TEST_F(LocalRatingServiceTest, LaterWaitsForNewEventsWhileRatingOrNeverEndsThePromptsForGood) {
  struct Case {
    const char* press;
    RatingAnswer answer;
    bool showsAgainAfterMoreEvents;
  };
  for (const Case& c : {Case{"later", RatingAnswer::kNotNow, true}, Case{"never", RatingAnswer::kNever, false},
                        Case{"star5", RatingAnswer::kRated, false}}) {
    rt.store().DeleteAll();
    answers.clear();
    // The thresholds keep their defaults here, so three launches and five events have to be enough
    // for them.
    for (int i = 0; i < 3; ++i) Launch();
    Events(5);
    ASSERT_TRUE(service->ShowIfConditionsMet(record));
    const std::string press = c.press;
    (press == "later"   ? service->laterButton()
     : press == "never" ? service->neverButton()
                        : service->starButton(5))
        ->Press();
    EXPECT_EQ(answers, std::vector<RatingAnswer>{c.answer}) << c.press;
    EXPECT_FALSE(service->ShowIfConditionsMet(record)) << c.press << ": not straight after an answer";
    Launch();  // the counters are in the store, so a new run goes on from them
    Events(5);
    // Five more events bring the prompt back after "later". After "never" or a rating the same
    // events change nothing, even for a new service, so that decision is in the store too.
    EXPECT_EQ(service->ShowIfConditionsMet(record), c.showsAgainAfterMoreEvents) << c.press;
  }
}

}  // namespace
}  // namespace engine
