/*
 * Exercises the scoring rule without a runtime. Add builds up the score of a stunt, StepFactor
 * raises its multiplier, and Idle ends the stunt, hands back the result once and updates the best.
 */
#include "game/stunts/stunt_score.h"

#include <gtest/gtest.h>

namespace game {
namespace {

// A stunt of `evaluations` equal amounts with `steps` multiplier steps, then one idle evaluation.
struct Case {
  const char* what;
  int evaluations;
  float amount;
  // Added to a starting multiplier of 1, so 2 steps mean 3x.
  int steps;
  int best;
  int result;
  bool newBest;
};

TEST(StuntScore, ResultIsScoreTimesMultiplierTruncatedAndOnlyAboveTheBestIsNew) {
  // First row: 125 × 0.5 = 62.5, times 3 is 187.5, truncated to 187. A best of 187 is not beaten
  // by that, one of 186 is. A lone 0.99 truncates to 0, which is no new best over 0.
  const Case cases[] = {
      {"2.5 s jump at speed 50, 50 steps/s, 3x", 125, 0.5f, 2, 0, 187, true},
      {"equal to the best is not a new best", 125, 0.5f, 2, 187, 187, false},
      {"one below the result", 125, 0.5f, 2, 186, 187, true},
      {"speed 0 scores nothing", 200, 0.0f, 3, 0, 0, false},
      {"a single step", 1, 0.99f, 0, 0, 0, false},
      {"under a second: multiplier 1", 59, 1.0f, 0, 10, 59, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StuntScore s;
    s.SetBest(c.best);
    // Add returns true for the call that opens a stunt and false while it goes on.
    for (int i = 0; i < c.evaluations; ++i) EXPECT_EQ(s.Add(c.amount), i == 0);
    for (int i = 0; i < c.steps; ++i) s.StepFactor();
    EXPECT_FLOAT_EQ(s.Factor(), 1.0f + static_cast<float>(c.steps));
    const auto ending = s.Idle();
    ASSERT_TRUE(ending.has_value());
    EXPECT_EQ(ending->result, c.result);
    EXPECT_EQ(ending->newBest, c.newBest);
    EXPECT_EQ(ending->previousBest, c.best);
    EXPECT_EQ(s.Best(), c.newBest ? c.result : c.best);
    EXPECT_EQ(s.Score(), 0.0f);
    EXPECT_EQ(s.Factor(), 1.0f);
  }
}

TEST(StuntScore, AStuntIsEvaluatedOnceAndALandingOfOneStepStartsAFreshStunt) {
  StuntScore s;
  s.Add(10);
  s.StepFactor();
  ASSERT_TRUE(s.Idle().has_value());
  EXPECT_TRUE(s.Saved());
  EXPECT_FALSE(s.Idle().has_value()) << "a second idle evaluation has nothing to evaluate";
  // The earlier 10 points and the 2x multiplier must not carry over: the score is 1 and the factor
  // 1 after this call.
  EXPECT_TRUE(s.Add(1)) << "taking off again starts a new stunt";
  EXPECT_EQ(s.Factor(), 1.0f);
  EXPECT_EQ(s.Score(), 1.0f);
  EXPECT_FALSE(s.Saved());
}

TEST(StuntScore, TheMultiplierDoesNotGrowOutsideAStunt) {
  StuntScore s;
  // No Add has opened a stunt, so the step is ignored.
  s.StepFactor();
  EXPECT_EQ(s.Factor(), 1.0f);
}

}  // namespace
}  // namespace game
