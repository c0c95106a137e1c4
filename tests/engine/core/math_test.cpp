/*
 * Fixes the exact edge behaviour of the scalar math helpers: ties, saturation, wrapping, clamping,
 * tolerances and easing. Most tests run a table of inputs through one or more pure functions and
 * trace the failing row. The damping tests differ: they feed position and velocity from one call
 * into the next, so their steps depend on order. Exact comparison is used where a result must land
 * on a given value, near comparison where rounding is expected.
 */
#include "engine/core/math.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

namespace engine::math {
namespace {

TEST(Math, ConstantsHaveTheirGameValues) {
  EXPECT_EQ(kEpsilon, 1.401298e-45f);
  EXPECT_GT(kEpsilon, 0.0f);
  // kEpsilon is the smallest subnormal float. Half of it is a tie between 0 and kEpsilon, and ties
  // go to the even value, 0.
  EXPECT_EQ(kEpsilon / 2.0f, 0.0f);
  EXPECT_TRUE(std::isinf(kInfinity) && kInfinity > 0.0f);
  EXPECT_FLOAT_EQ(90.0f * kDeg2Rad, kPi / 2.0f);
  EXPECT_FLOAT_EQ(kPi * kRad2Deg, 180.0f);
}

TEST(Math, RoundingToIntTable) {
  struct Case {
    float v;
    int round, floor, ceil, trunc;
  };
  // Ties round to the even neighbour, so 2.5 gives 2 but 3.5 gives 4. The negative rows tell floor
  // from truncation: -1.2 floors to -2 and truncates to -1.
  const Case cases[] = {
      {2.5f, 2, 2, 3, 2}, {3.5f, 4, 3, 4, 3},      {-2.5f, -2, -3, -2, -2}, {-3.5f, -4, -4, -3, -3},
      {0.5f, 0, 0, 1, 0}, {1.5f, 2, 1, 2, 1},      {-0.5f, 0, -1, 0, 0},    {2.4f, 2, 2, 3, 2},
      {2.6f, 3, 2, 3, 2}, {-1.2f, -1, -2, -1, -1}, {7.0f, 7, 7, 7, 7},      {-0.0f, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.v);
    EXPECT_EQ(RoundToInt(c.v), c.round);
    EXPECT_EQ(FloorToInt(c.v), c.floor);
    EXPECT_EQ(CeilToInt(c.v), c.ceil);
    EXPECT_EQ(TruncToInt(c.v), c.trunc);
  }
}

TEST(Math, IntConversionsSaturateInsteadOfOverflowing) {
  // A plain cast of an out-of-range float to int is undefined in C++, so the limits have to be
  // handled before converting. NaN has no nearer limit and gives 0.
  EXPECT_EQ(RoundToInt(1e20f), INT_MAX);
  EXPECT_EQ(FloorToInt(-1e20f), INT_MIN);
  EXPECT_EQ(CeilToInt(kInfinity), INT_MAX);
  EXPECT_EQ(TruncToInt(std::nanf("")), 0);
}

TEST(Math, RepeatIntWrapsIntoInclusiveRange) {
  struct Case {
    int value, min, max, expected;
  };
  // Both ends belong to the range, so [0, 2] has length 3 and -4 wraps to -4 + 6 = 2. The last row
  // spans 2^32 values, a length that does not fit in an int.
  const Case cases[] = {
      {-1, 0, 2, 2},    {3, 0, 2, 0}, {5, 0, 2, 2},       {-4, 0, 2, 2},
      {1, 0, 2, 1},     {8, 5, 7, 5}, {4, 5, 7, 7},       {7, 5, 7, 7},
      {-6, -5, -3, -3}, {9, 4, 4, 4}, {INT_MIN, 0, 2, 1}, {INT_MAX, INT_MIN, INT_MAX, INT_MAX},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value << " in [" << c.min << ", " << c.max << "]");
    EXPECT_EQ(RepeatInt(c.value, c.min, c.max), c.expected);
  }
  EXPECT_EQ(RepeatInt(3, 5, 2), 5) << "an empty range falls back to min";
}

TEST(Math, RepeatAndPingPong) {
  struct Case {
    float t, length, repeat, pingPong;
  };
  // The two differ at t == length: Repeat(2, 2) is back at 0 while PingPong(2, 2) is at its peak,
  // 2. PingPong has a period of twice the length, so -0.5 with length 3 is the same as 5.5, which
  // is 0.5 on the way down.
  const Case cases[] = {
      {0.0f, 2.0f, 0.0f, 0.0f}, {1.0f, 2.0f, 1.0f, 1.0f}, {2.0f, 2.0f, 0.0f, 2.0f},  {3.0f, 2.0f, 1.0f, 1.0f},
      {4.0f, 2.0f, 0.0f, 0.0f}, {5.5f, 2.0f, 1.5f, 1.5f}, {-1.0f, 2.0f, 1.0f, 1.0f}, {-0.5f, 3.0f, 2.5f, 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "t " << c.t << " length " << c.length);
    EXPECT_FLOAT_EQ(Repeat(c.t, c.length), c.repeat);
    EXPECT_FLOAT_EQ(PingPong(c.t, c.length), c.pingPong);
  }
  EXPECT_EQ(Repeat(5.0f, 0.0f), 0.0f);
}

TEST(Math, InverseLerpClampsAndRunsBackwards) {
  struct Case {
    float a, b, value, expected;
  };
  // With a > b the fraction still runs from a to b: (2.5 - 10) / (0 - 10) = 0.75. Equal ends would
  // divide by zero and give 0 for any value.
  const Case cases[] = {
      {0, 10, 5, 0.5f},  {0, 10, -3, 0.0f}, {0, 10, 20, 1.0f}, {10, 0, 2.5f, 0.75f},
      {10, 0, 12, 0.0f}, {10, 0, -5, 1.0f}, {3, 3, 3, 0.0f},   {3, 3, 100, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << ".." << c.b << " at " << c.value);
    EXPECT_FLOAT_EQ(InverseLerp(c.a, c.b, c.value), c.expected);
  }
}

TEST(Math, LerpClampsUnlessUnclamped) {
  EXPECT_FLOAT_EQ(Lerp(2, 12, 0.25f), 4.5f);
  EXPECT_EQ(Lerp(2, 12, 2.0f), 12.0f);
  EXPECT_EQ(Lerp(2, 12, -1.0f), 2.0f);
  EXPECT_FLOAT_EQ(LerpUnclamped(2, 12, 2.0f), 22.0f);
  EXPECT_FLOAT_EQ(LerpUnclamped(2, 12, -1.0f), -8.0f);
}

TEST(Math, ApproximatelyIsRelativeWithATinyFloorAtZero) {
  struct Case {
    float a, b;
    bool expected;
  };
  // Near 1e6 a gap of 0.5 passes and 2 fails, so the tolerance grows with the inputs. The absolute
  // floor matters only next to zero: 1e-44 passes, 1e-43 does not.
  const Case cases[] = {
      {1.0f, 1.0f + 1e-7f, true},  {1.0f, 1.00001f, false},
      {1e6f, 1e6f + 0.5f, true},   {1e6f, 1e6f + 2.0f, false},
      {-1e6f, -1e6f - 0.5f, true}, {0.0f, 0.0f, true},
      {0.0f, 1e-44f, true},        {0.0f, 1e-43f, false},
      {1e-30f, 2e-30f, false},     {1e-30f, 1e-30f * (1 + 5e-7f), true},
      {1.0f, -1.0f, false},        {1e20f, 1.00000001e20f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << " ~ " << c.b);
    EXPECT_EQ(Approximately(c.a, c.b), c.expected);
    // Swapping the arguments must not change the answer.
    EXPECT_EQ(Approximately(c.b, c.a), c.expected);
  }
}

TEST(Math, SignTreatsZeroAsPositive) {
  EXPECT_EQ(Sign(0.0f), 1.0f);
  EXPECT_EQ(Sign(-0.0f), 1.0f);
  EXPECT_EQ(Sign(3.0f), 1.0f);
  EXPECT_EQ(Sign(-1e-30f), -1.0f);
}

TEST(Math, MoveTowardsStepsAndLandsExactly) {
  struct Case {
    float from, to, step;
    int steps;  // steps to arrive
  };
  const Case cases[] = {{0.0f, 0.3f, 0.1f, 3}, {1.0f, -1.0f, 0.7f, 3}, {5.0f, 5.0f, 1.0f, 0}, {0.0f, 1e-3f, 10.0f, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
    float v = c.from;
    int n = 0;
    // The exact comparison ends the loop only if the last step returns the target itself; the cap
    // of 100 turns a miss into a failure instead of a hang.
    while (v != c.to && n < 100) {
      const float next = MoveTowards(v, c.to, c.step);
      EXPECT_LE(Abs(next - v), c.step * 1.0001f);
      v = next;
      ++n;
    }
    EXPECT_EQ(v, c.to);
    // Summing a rounded step such as 0.1f may fall just short of the target and cost one more
    // step.
    EXPECT_NEAR(n, c.steps, 1);
  }
}

TEST(Math, AnglesGoTheShortWayRound) {
  struct Case {
    float current, target, delta;
  };
  // From 350 to 10 the raw difference is -340, and adding a full turn gives 20. A half turn is
  // reported as +180 in either direction, so -180 is not a result.
  const Case cases[] = {{10, 350, -20}, {350, 10, 20},  {0, 180, 180}, {0, 540, 180},
                        {0, -180, 180}, {1080, 90, 90}, {-45, 45, 90}, {170, -170, 20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.current << " -> " << c.target);
    EXPECT_NEAR(DeltaAngle(c.current, c.target), c.delta, 1e-4f);
  }
  EXPECT_NEAR(MoveTowardsAngle(350, 10, 5), 355, 1e-4f);
  // The step of 30 exceeds the 20 degrees left, so the result is 10 and not the equivalent 370.
  EXPECT_EQ(MoveTowardsAngle(350, 10, 30), 10.0f) << "lands on the target as given";
  EXPECT_NEAR(MoveTowardsAngle(10, 350, 5), 5, 1e-4f);
}

TEST(Math, SmoothStepEasesBetweenFromAndTo) {
  EXPECT_EQ(SmoothStep(2, 10, 0), 2.0f);
  EXPECT_EQ(SmoothStep(2, 10, 1), 10.0f);
  EXPECT_FLOAT_EQ(SmoothStep(2, 10, 0.5f), 6.0f);
  // t * t * (3 - 2t) at 0.25 is 0.0625 * 2.5 = 0.15625, times 10.
  EXPECT_FLOAT_EQ(SmoothStep(0, 10, 0.25f), 1.5625f);
  EXPECT_EQ(SmoothStep(2, 10, 3.0f), 10.0f);
  EXPECT_EQ(SmoothStep(2, 10, -3.0f), 2.0f);
}

TEST(Math, SmoothDampApproachesWithoutOvershoot) {
  float x = 0.0f, velocity = 0.0f;
  float previous = x;
  for (int i = 0; i < 300; ++i) {
    // velocity is updated by the call and must be handed back unchanged on the next step, starting
    // from 0 for a spring at rest.
    x = SmoothDamp(x, 10.0f, velocity, 0.3f, 0.02f);
    ASSERT_GE(x, previous) << "step " << i;
    ASSERT_LE(x, 10.0f) << "step " << i;
    previous = x;
  }
  EXPECT_NEAR(x, 10.0f, 1e-3f);
  EXPECT_NEAR(velocity, 0.0f, 1e-2f);

  // About smoothTime to cover most of the way: a critically damped spring is ~60% there after it.
  float y = 0.0f, v = 0.0f;
  // 15 steps of 0.02 s make 0.3 s, exactly one smoothTime.
  for (int i = 0; i < 15; ++i) y = SmoothDamp(y, 1.0f, v, 0.3f, 0.02f);
  EXPECT_GT(y, 0.4f);
  EXPECT_LT(y, 0.8f);
}

TEST(Math, SmoothDampRespectsMaxSpeed) {
  float x = 0.0f, velocity = 0.0f;
  for (int i = 0; i < 50; ++i) x = SmoothDamp(x, 100.0f, velocity, 0.1f, 0.02f, 2.0f);
  // One second at no more than 2 units/s.
  EXPECT_LE(x, 2.05f);
  // The lower bound shows that x really travels near the cap instead of stalling.
  EXPECT_GT(x, 1.5f);
}

}  // namespace
}  // namespace engine::math
