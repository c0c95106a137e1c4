// The drivers' arithmetic: speed factor by turn angle, throttle with its standstill cases, the
// overtaking side and the offset's step.
#include "game/ai/ai_rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace game::ai {
namespace {

// The table fits the distance from the look angle divided by that angle, capped at 1: 45 gives 15
// / 30 = 0.5, and 120 gives 90 / 30 = 3, so 1. Sharper turns than the look angle thus raise the
// factor again.
TEST(AIRules, SpeedFactorFallsToZeroAtTheLookAngleAndComesBack) {
  struct Case {
    float angle, factor;
  };
  // With a look angle of 30 degrees.
  for (const Case& c : {Case{0, 1}, Case{15, 0.5f}, Case{30, 0}, Case{45, 0.5f}, Case{60, 1}, Case{120, 1}})
    EXPECT_NEAR(SpeedFactor(c.angle, 30), c.factor, 1e-5f) << c.angle;
  // Target speed between MinSpeed 6 and a limit of 40, as the race driver forms it.
  EXPECT_NEAR(6 + SpeedFactor(15, 30) * (40 - 6), 23.0f, 1e-4f);
}

TEST(AIRules, ThrottleIsFiniteAndInRangeEvenAtStandstill) {
  struct Case {
    const char* what;
    float allowed, v, expected;
  };
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  // The moving cases follow allowed / v - 1, capped at 1: 20 / 16 - 1 = 0.25 and 10 / 40 - 1 =
  // -0.75. That ratio breaks down at v = 0, and at 1e-7 with nothing allowed it would say full
  // brake, so those cases need their own answers. Speeds that are not finite give no pedal.
  const Case cases[] = {
      {"at rest with room to go: full throttle", 20, 0, 1},
      {"at rest with nothing allowed: no pedal (it would reverse)", 0, 0, 0},
      {"barely rolling with nothing allowed", 0, 1e-7f, 0},
      {"moving, nothing allowed: full brake", 0, 5, -1},
      {"at the allowed speed: coast", 20, 20, 0},
      {"a little slow: part throttle", 20, 16, 0.25f},
      {"far too fast: full brake", 10, 40, -0.75f},
      {"much too fast is capped", 1, 100, -0.99f},
      {"infinite speed", 10, inf, 0},
      {"NaN speed", 10, nan, 0},
      {"NaN allowed", nan, 5, 0},
  };
  for (const Case& c : cases) {
    const float u = Throttle(c.allowed, c.v);
    EXPECT_TRUE(std::isfinite(u)) << c.what;
    EXPECT_GE(u, -1.0f) << c.what;
    EXPECT_LE(u, 1.0f) << c.what;
    EXPECT_NEAR(u, c.expected, 1e-4f) << c.what;
  }
}

TEST(AIRules, SteeringAngleIsSignedToTheRightAndClamped) {
  // The angle is measured from +z toward +x, so equal x and z give 45 and a point on the left is
  // negative.
  EXPECT_NEAR(FlatSignedAngle({1, 5, 1}), 45.0f, 1e-4f) << "height is dropped";
  EXPECT_NEAR(FlatSignedAngle({-1, 0, 0}), -90.0f, 1e-4f);
  EXPECT_EQ(FlatSignedAngle({0, 3, 0}), 0.0f) << "a point straight above has no direction";
  // The angle is divided by the car's largest steering angle and scaled: 10 / 25 * 2 = 0.8. The
  // next case gives -3.2, which is clamped to -1.
  EXPECT_NEAR(Steer(10, 25, 2), 0.8f, 1e-5f);
  EXPECT_EQ(Steer(-40, 25, 2), -1.0f);
  EXPECT_EQ(Steer(10, 0, 2), 0.0f) << "a car that cannot steer gets no NaN";
}

TEST(AIRules, OvertakingSideFollowsWhatTheProbesSaw) {
  struct Case {
    const char* what;
    ProbeView view;
    float o;
    float expected;
  };
  const float left = 3, right = 4;
  // In the order the cases use them: left corner, right corner and centre hits, the two corner
  // distances, then whether the left and right sides are blocked.
  ProbeView both{true, true, false, 5, 9, false, false};
  ProbeView bothRightNearer{true, true, false, 9, 5, false, false};
  // Offsets are signed, with right positive, so the left target is -3 and the right one 4. With a
  // corner hit the car goes to the other side of the obstacle, and with two hits it goes away from
  // the nearer one.
  const Case cases[] = {
      {"both corners, left nearer: right", both, 0, right},
      {"both corners, right nearer: left", bothRightNearer, 0, -left},
      {"left corner only: right", {true, false, false, 6, 0, false, false}, -1, right},
      {"right corner only: left", {false, true, false, 0, 6, false, false}, 1, -left},
      {"centre only, already right: keep right", {false, false, true, 0, 0, false, false}, 0.5f, right},
      {"centre only, on the line: left", {false, false, true, 0, 0, false, false}, 0, -left},
      {"clear, right of the line, left side clear: back to the line", {}, 2, 0},
      {"clear, left of the line, right side clear: back to the line", {}, -2, 0},
      {"clear, left of the line, right side blocked: stay", {false, false, false, 0, 0, false, true}, -2, -2},
      {"clear, right of the line, left side blocked: stay", {false, false, false, 0, 0, true, false}, 2, 2},
  };
  for (const Case& c : cases) EXPECT_EQ(OvertakeTarget(c.view, c.o, left, right, 5, false), c.expected) << c.what;
  // Aiming at its own progress point, the driver tosses a coin for the side.
  EXPECT_EQ(OvertakeTarget(both, 0, left, right, 0, true), right);
  // The probes are the same as in the first table row, where the nearer left corner sends the car
  // right. Here the last argument alone picks the side, so the distances no longer count.
  EXPECT_EQ(OvertakeTarget(both, 0, left, right, 0, false), -left);
}

TEST(AIRules, OffsetStepsTowardItsTargetAndLandsOnIt) {
  // No body ahead: 0.2 x 3 m/s, 0.012 m per 0.02 s step.
  const float step = 0.2f * 3.0f * 0.02f;
  EXPECT_NEAR(StepToward(0, 4, step), 0.012f, 1e-6f);
  EXPECT_NEAR(StepToward(0, -4, step), -0.012f, 1e-6f);
  // Only 0.005 is left and a step is 0.012, so the offset lands exactly on 4 without overshooting.
  // Without this it would swing around the target for ever.
  EXPECT_EQ(StepToward(3.995f, 4, step), 4.0f);
  EXPECT_EQ(StepToward(1, 1, step), 1.0f);
  float o = 0;
  int steps = 0;
  while (o < 4 && steps < 10000) o = StepToward(o, 4, step), ++steps;
  // 4 / 0.012 is 333.3, so the last, shortened step is number 334. The bound of 10000 in the loop
  // only ends the test if the offset never arrives.
  EXPECT_EQ(steps, 334) << "4 m at 0.6 m/s takes 6.67 s";
}

}  // namespace
}  // namespace game::ai
