/*
 * Checks Curve, which evaluates a value over time from sorted keys, and CurveTable, which samples
 * a curve over 0..1 for cheaper reading. The curve cases compare results with reference maths,
 * such as a known cubic or a Bezier worked out by hand, and then cover clamping and key editing.
 * The table cases take the curve itself as the reference, so they mean something only while the
 * curve cases pass. A table does not follow its curve by itself: Update has to be called after an
 * edit.
 */
#include "engine/core/curve.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "engine/core/log.h"

namespace engine {
namespace {

// f(t) = t^3 - 2t^2 + 0.5t + 1 and its slope: a Hermite segment with exact end values and slopes
// reproduces any cubic exactly.
float Cubic(float t) {
  return t * t * t - 2 * t * t + 0.5f * t + 1;
}
float CubicSlope(float t) {
  return 3 * t * t - 4 * t + 0.5f;
}

// The slope is the same on both sides of the key, so neighbouring segments join smoothly and both
// follow the same cubic.
Keyframe CubicKey(float t, WeightedMode mode = WeightedMode::None) {
  Keyframe k{t, Cubic(t), CubicSlope(t), CubicSlope(t)};
  k.weightedMode = mode;
  return k;
}

TEST(Curve, HermiteSegmentsReproduceACubic) {
  // The segments are 1 and 1.5 long. Tangents are slopes per unit of time, so an evaluation that
  // forgot to scale them by segment length would fail on the second one.
  const Curve curve({CubicKey(0), CubicKey(1), CubicKey(2.5f)});
  for (float t = 0.0f; t <= 2.5f; t += 0.05f) {
    SCOPED_TRACE(t);
    EXPECT_NEAR(curve.Evaluate(t), Cubic(t), 1e-5f);
  }
}

TEST(Curve, DefaultWeightsMatchTheUnweightedCurve) {
  // When both handles are a third of the segment long, time along the Bezier is linear in its
  // parameter, and the weighted form reduces to the plain Hermite one.
  const Curve plain({CubicKey(-1), CubicKey(0.5f), CubicKey(2)});
  const Curve weighted(
      {CubicKey(-1, WeightedMode::Both), CubicKey(0.5f, WeightedMode::Both), CubicKey(2, WeightedMode::Both)});
  for (float t = -1.0f; t <= 2.0f; t += 0.03f) {
    SCOPED_TRACE(t);
    EXPECT_NEAR(weighted.Evaluate(t), plain.Evaluate(t), 1e-5f);
  }
}

TEST(Curve, HeavierWeightReshapesTheSegmentButKeepsTheEnds) {
  Keyframe start{0, 0, 2, 2};
  const Keyframe end{1, 1, 0, 0};
  const Curve plain({start, end});
  start.weightedMode = WeightedMode::Out;
  start.outWeight = 0.8f;
  const Curve heavy({start, end});
  EXPECT_EQ(heavy.Evaluate(0), 0.0f);
  EXPECT_EQ(heavy.Evaluate(1), 1.0f);
  // The long handle keeps the initial steep slope for longer.
  EXPECT_GT(heavy.Evaluate(0.3f), plain.Evaluate(0.3f) + 0.02f);
  // The in weight of the first key is not used on this segment, whatever its mode says.
  start.weightedMode = WeightedMode::In;
  start.inWeight = 0.9f;
  // outWeight is still 0.8 from above, so matching the plain curve also shows that mode In leaves
  // the out weight unused.
  const Curve inOnly({start, end});
  EXPECT_NEAR(inOnly.Evaluate(0.3f), plain.Evaluate(0.3f), 1e-6f);
}

TEST(Curve, WeightedSegmentFollowsItsBezier) {
  struct Case {
    float outWeight, inWeight;
  };
  // Includes the extremes where x(s) is flat at an end and Newton alone stalls.
  const Case cases[] = {{0.8f, 0.7f}, {0.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}, {1.0f, 0.05f}, {0.5f, 0.2f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "weights " << c.outWeight << ", " << c.inWeight);
    // The fields are time, value, in tangent, out tangent, in weight, out weight and mode. Only
    // the out side of k0 and the in side of k1 shape this segment; the thirds just fill the sides
    // facing away.
    const Keyframe k0{2.0f, 1.0f, 0.0f, -1.5f, 1.0f / 3, c.outWeight, WeightedMode::Both};
    const Keyframe k1{4.0f, 3.0f, 4.0f, 0.0f, c.inWeight, 1.0f / 3, WeightedMode::Both};
    const Curve curve({k0, k1});
    const double dt = 2.0;
    // A handle reaches weight * dt along time, and its height is that reach times the tangent. For
    // weights 0.8 and 0.7 the inner points are at x = 3.6 and 2.6, so the handles cross, with y =
    // -1.4 and -2.6.
    const double x[4] = {2.0, 2.0 + c.outWeight * dt, 4.0 - c.inWeight * dt, 4.0};
    const double y[4] = {1.0, 1.0 + c.outWeight * dt * -1.5, 3.0 - c.inWeight * dt * 4.0, 3.0};
    // Walking s instead of time avoids solving x(s) = t here: bx is the time to ask for and by the
    // value to expect.
    for (double s = 0.02; s < 1.0; s += 0.02) {
      const double u = 1.0 - s;
      const double bx = u * u * u * x[0] + 3 * u * u * s * x[1] + 3 * u * s * s * x[2] + s * s * s * x[3];
      const double by = u * u * u * y[0] + 3 * u * u * s * y[1] + 3 * u * s * s * y[2] + s * s * s * y[3];
      EXPECT_NEAR(curve.Evaluate(static_cast<float>(bx)), by, 2e-4) << "s " << s;
    }
  }
}

TEST(Curve, BodyworkRestoreCurveOvershootsAndSettles) {
  // The damage restore animation: dips below 0, rises past 1, ends on exactly 1.
  const Curve restore({Keyframe{0, 0, -0.8f, -0.8f, 0.0f, 0.8f, WeightedMode::Both},
                       Keyframe{1, 1, -1.4f, -1.4f, 0.7f, -0.1f, WeightedMode::Both}});
  // The inner control points have y = -0.8 * 0.8 = -0.64 and 1 + 0.7 * 1.4 = 1.98, which pull the
  // curve below 0 and then above 1. The weight -0.1 is on the out side of the last key, where no
  // segment uses it.
  float lowest = 1, highest = 0;
  float previous = restore.Evaluate(0);
  for (float t = 0.0f; t <= 1.0f; t += 0.001f) {
    const float v = restore.Evaluate(t);
    // Neighbouring samples are 0.001 apart, so this limits the slope to about 10 and catches a
    // solver that jumps to a wrong root.
    EXPECT_LT(std::abs(v - previous), 0.01f) << "jump at " << t;
    previous = v;
    lowest = std::min(lowest, v);
    highest = std::max(highest, v);
  }
  EXPECT_LT(lowest, -0.01f);
  EXPECT_GT(highest, 1.01f);
  // The ends are asked for directly because the loop's t gathers rounding error and may not land
  // on 1.
  EXPECT_EQ(restore.Evaluate(1.0f), 1.0f);
  EXPECT_EQ(restore.Evaluate(0.0f), 0.0f);
}

TEST(Curve, ClampsOutsideTheKeys) {
  // The end slopes are not zero, so extending the line would show: at time 0 it would give 5 - 3 =
  // 2 instead of 5.
  const Curve curve({Keyframe{1, 5, 3, 3}, Keyframe{3, 7, -2, -2}});
  struct Case {
    float t, expected;
  };
  const Case cases[] = {{-100, 5}, {-0.5f, 5}, {0, 5}, {1, 5}, {3, 7}, {3.5f, 7}, {1e9f, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.t);
    EXPECT_EQ(curve.Evaluate(c.t), c.expected);
  }
  // NaN must give the first key's value and not spread into the result.
  EXPECT_EQ(curve.Evaluate(std::numeric_limits<float>::quiet_NaN()), 5.0f);
  const Curve fromZero = Curve::Linear(0, 2, 1, 4);
  EXPECT_EQ(fromZero.Evaluate(-0.25f), 2.0f) << "negative time clamps to the first key";
}

TEST(Curve, EmptyAndSingleKey) {
  EXPECT_EQ(Curve().Evaluate(0.5f), 0.0f);
  // The slope of 5 has no effect, as one key makes no segment.
  const Curve single({Keyframe{2, 9, 5, 5}});
  for (float t : {-10.0f, 2.0f, 2.5f, 100.0f}) EXPECT_EQ(single.Evaluate(t), 9.0f) << t;
}

TEST(Curve, FactoriesAndSteppedTangents) {
  const Curve line = Curve::Linear(0, 1, 4, 9);
  // The slope is (9 - 1) / 4 = 2, so time 1 gives 1 + 2 = 3 and time 3.5 gives 8.
  EXPECT_NEAR(line.Evaluate(1), 3.0f, 1e-5f);
  EXPECT_NEAR(line.Evaluate(3.5f), 8.0f, 1e-5f);
  const Curve flat = Curve::Constant(0, 1, 0.4f);
  EXPECT_NEAR(flat.Evaluate(0.6f), 0.4f, 1e-6f);
  const Curve ease = Curve::EaseInOut(0, 0, 1, 10);
  EXPECT_NEAR(ease.Evaluate(0.5f), 5.0f, 1e-5f);
  // A straight line would be at 1.0 here; the ease has to start slower.
  EXPECT_LT(ease.Evaluate(0.1f), 1.0f);
  const float inf = std::numeric_limits<float>::infinity();
  // An infinite tangent turns the segment into a step: it holds the left value right up to the
  // next key, which then applies at its own time.
  const Curve stepped({Keyframe{0, 1, 0, inf}, Keyframe{1, 2, 0, 0}});
  EXPECT_EQ(stepped.Evaluate(0.99f), 1.0f);
  EXPECT_EQ(stepped.Evaluate(1.0f), 2.0f);
}

TEST(Curve, KeysStaySortedAndUnique) {
  LogCapture cap;
  Curve curve({Keyframe{2, 20}, Keyframe{0, 0}, Keyframe{1, 10}, Keyframe{1, 11}});
  EXPECT_EQ(cap.Count(LogLevel::Warning), 1);
  ASSERT_EQ(curve.length(), 3);
  EXPECT_EQ(curve.key(1).value, 10.0f) << "the first key at a time wins";
  // AddKey returns the index where the key lands in time order, or -1 with a warning if that time
  // is taken. 1.5 goes between 1 and 2, at index 2.
  EXPECT_EQ(curve.AddKey(1.5f, 15), 2);
  EXPECT_EQ(curve.AddKey(-1, -10), 0);
  EXPECT_EQ(curve.AddKey(1.5f, 99), -1);
  EXPECT_EQ(cap.Count(LogLevel::Warning), 2);
  const std::vector<Keyframe> keys = curve.keys();
  ASSERT_EQ(keys.size(), 5u);
  for (size_t i = 1; i < keys.size(); ++i) EXPECT_LT(keys[i - 1].time, keys[i].time);

  // Moving a key can change its index: the key at -1 goes to time 5, becomes the last of five, and
  // the others shift down by one.
  EXPECT_EQ(curve.MoveKey(0, Keyframe{5, 50}), 4);
  EXPECT_EQ(curve.key(4).time, 5.0f);
  EXPECT_EQ(curve.MoveKey(0, Keyframe{5, 1}), -1) << "time clash leaves the curve as it was";
  EXPECT_EQ(curve.length(), 5);
  EXPECT_EQ(curve.key(0).time, 0.0f);
  curve.RemoveKey(0);
  EXPECT_EQ(curve.length(), 4);
  // Only four keys are left, so index 10 has to log a warning.
  curve.RemoveKey(10);
  EXPECT_TRUE(cap.Contains(LogLevel::Warning, "out of range"));
}

TEST(Curve, CopiesAreIndependent) {
  Curve original = Curve::Linear(0, 0, 1, 1);
  Curve copy = original;
  copy.AddKey(0.5f, 5.0f);
  std::vector<Keyframe> keys = original.keys();
  keys[0].value = 100;
  EXPECT_EQ(original.length(), 2);
  EXPECT_EQ(original.key(0).value, 0.0f);
  EXPECT_NEAR(original.Evaluate(0.5f), 0.5f, 1e-6f);
  EXPECT_NEAR(copy.Evaluate(0.5f), 5.0f, 1e-6f);
  // Evaluate has to stay const for a curve to be read through a pointer to const.
  const auto shared = std::make_shared<const Curve>(original);
  EXPECT_NEAR(shared->Evaluate(0.25f), 0.25f, 1e-6f);
}

TEST(Curve, SmoothTangentsFollowTheNeighbours) {
  Curve curve({Keyframe{0, 0}, Keyframe{1, 5}, Keyframe{3, 4}});
  curve.SmoothTangents(1);
  // An inner key takes the slope between its two neighbours, (4 - 0) / (3 - 0) = 4/3, not the mean
  // of the two segment slopes, which would be 2.25.
  EXPECT_FLOAT_EQ(curve.key(1).inTangent, 4.0f / 3.0f);
  EXPECT_FLOAT_EQ(curve.key(1).outTangent, 4.0f / 3.0f);
  curve.SmoothTangents(0);
  // An end key has one neighbour, so it takes the slope of its only segment, 5 / 1.
  EXPECT_FLOAT_EQ(curve.key(0).outTangent, 5.0f);
}

// ---- CurveTable ----

Keyframe Weighted(float t, float v, float slope, float inW, float outW) {
  Keyframe k{t, v, slope, slope, inW, outW};
  // Without this mode the weights passed in would be ignored.
  k.weightedMode = WeightedMode::Both;
  return k;
}

// Falloff shapes the cars use and the ones that stress a table: bends, a kink and a step inside the
// range, handles that turn the curve near-vertical, values far from 1.
struct TableCase {
  const char* name;
  Curve curve;
};

// The order matters: OnlyAFewCellsFallBackToTheCurve picks the inner key case by index 5, so new
// cases belong at the end.
std::vector<TableCase> TableCases() {
  // The inner key at 0.37 lies between grid samples (0.37 * 1023 = 378.51). Its slope is -3 on
  // both sides, so what changes abruptly there is the curvature.
  Keyframe kinkA{0, 1, 0, -0.5f}, kinkB{0.37f, 0.8f, -3, -3}, kinkC{1, 0, -1, -1};
  Keyframe stepA{0, 1}, stepB{0.6f, 0.2f}, stepC{1, 0};
  stepA.outTangent = std::numeric_limits<float>::infinity();
  return {
      {"default linear falloff", Curve::Linear(0, 1, 1, 0)},
      {"ease in and out", Curve::EaseInOut(0, 1, 1, 0)},
      {"weighted", Curve({Weighted(0, 1, -0.3f, 0.2f, 0.7f), Weighted(1, 0, -2.5f, 0.15f, 0.4f)})},
      {"weighted, handles across the whole segment", Curve({Weighted(0, 1, 0, 1, 1), Weighted(1, 0, 0, 1, 1)})},
      {"weighted, zero and out-of-range handles",
       Curve({Weighted(0, 0, -0.8f, 0, 0.8f), Weighted(1, 1, -1.4f, 0.7f, -0.1f)})},
      {"kink inside", Curve({kinkA, kinkB, kinkC})},
      {"step inside", Curve({stepA, stepB, stepC})},
      {"keys past both ends", Curve({CubicKey(-0.5f), CubicKey(0.5f), CubicKey(1.5f)})},
      {"starts late", Curve::Linear(0.25f, 1, 0.75f, 0)},
      {"large values", Curve::EaseInOut(0, 250, 1, -40)},
  };
}

TEST(CurveTable, FollowsTheCurveAcrossTheRange) {
  for (const TableCase& c : TableCases()) {
    SCOPED_TRACE(c.name);
    const CurveTable table(c.curve);
    float largest = 1.0f;
    // Starting from 1 keeps the tolerance absolute for small curves and scales it for large ones:
    // the case that starts at 250 may be off by 250 times kTolerance.
    for (int i = 0; i <= 1000; ++i) largest = std::max(largest, std::abs(c.curve.Evaluate(i / 1000.0f)));
    const float allowed = CurveTable::kTolerance * largest;
    // Far more points than samples, off the sample grid, plus the grid itself.
    float worst = 0.0f, worstAt = 0.0f;
    constexpr int kPoints = 400000;
    for (int i = 0; i <= kPoints; ++i) {
      for (float t : {static_cast<float>(i) / kPoints, static_cast<float>(i % 1024) / 1023.0f}) {
        const float e = std::abs(table.Evaluate(t) - c.curve.Evaluate(t));
        // Only the worst point is kept, so a bad table gives one failure with its position instead
        // of hundreds of thousands.
        if (e > worst) worst = e, worstAt = t;
      }
    }
    EXPECT_LE(worst, allowed) << "at " << worstAt;
    EXPECT_EQ(table.Evaluate(0.0f), c.curve.Evaluate(0.0f));
    EXPECT_EQ(table.Evaluate(1.0f), c.curve.Evaluate(1.0f));
    // The table holds the curve's value at 0, which need not be its first key's. With keys from
    // -0.5 on, the cubic gives 1 at 0, while the curve itself would hold 0.125.
    EXPECT_EQ(table.Evaluate(-3.0f), c.curve.Evaluate(0.0f)) << "held below 0";
    EXPECT_EQ(table.Evaluate(7.0f), c.curve.Evaluate(1.0f)) << "held above 1";
    EXPECT_EQ(table.Evaluate(std::numeric_limits<float>::quiet_NaN()), c.curve.Evaluate(0.0f));
  }
}

TEST(CurveTable, OnlyAFewCellsFallBackToTheCurve) {
  // The point of the table: smooth falloffs are read, not solved.
  EXPECT_EQ(CurveTable(Curve::Linear(0, 1, 1, 0)).exactCells(), 0);
  EXPECT_EQ(CurveTable(Curve::EaseInOut(0, 1, 1, 0)).exactCells(), 0);
  EXPECT_EQ(CurveTable(Curve({Weighted(0, 1, -0.3f, 0.2f, 0.7f), Weighted(1, 0, -2.5f, 0.15f, 0.4f)})).exactCells(), 0);
  // The cells near the inner key cannot be read from samples within tolerance, so a few may ask
  // the curve instead.
  EXPECT_LE(CurveTable(TableCases()[5].curve).exactCells(), 3) << "just around the inner key";
}

TEST(CurveTable, EmptyAndSingleKeyCurves) {
  const CurveTable empty;
  for (float t : {-1.0f, 0.0f, 0.3f, 1.0f, 2.0f}) EXPECT_EQ(empty.Evaluate(t), 0.0f) << t;
  const CurveTable single(Curve({Keyframe{0.4f, 0.7f}}));
  for (float t : {-1.0f, 0.0f, 0.3f, 0.4f, 0.9f, 1.0f}) EXPECT_EQ(single.Evaluate(t), 0.7f) << t;
}

TEST(CurveTable, ResamplesOnlyWhenTheKeysChange) {
  Curve curve = Curve::Linear(0, 1, 1, 0);
  CurveTable table(curve);
  EXPECT_FALSE(table.Update(curve));
  // Update compares the keys themselves, not which object they come from, and returns true only
  // when it had to sample again.
  EXPECT_FALSE(table.Update(Curve::Linear(0, 1, 1, 0))) << "another object with the same keys";
  EXPECT_NEAR(table.Evaluate(0.25f), 0.75f, 1e-6f);

  // Every way of editing the keys, each one noticed.
  struct Edit {
    const char* name;
    std::function<void(Curve&)> apply;
    float at, expected;
  };
  // The edits build on each other, so their order matters: RemoveKey takes out the key that AddKey
  // put in and MoveKey changed, which leaves the two flat keys at 0.5. The tangent edit keeps the
  // value at time 0, so there only the result of Update shows that it was noticed.
  const Edit edits[] = {
      {"SetKeys",
       [](Curve& c) {
         c.SetKeys({Keyframe{0, 0.5f}, Keyframe{1, 0.5f}});
       },
       0.25f, 0.5f},
      {"AddKey",
       [](Curve& c) {
         c.AddKey(Keyframe{0.5f, 2.0f});
       },
       0.5f, 2.0f},
      {"MoveKey",
       [](Curve& c) {
         c.MoveKey(1, Keyframe{0.5f, -1.0f});
       },
       0.5f, -1.0f},
      {"RemoveKey", [](Curve& c) { c.RemoveKey(1); }, 0.75f, 0.5f},
      {"tangent only",
       [](Curve& c) {
         c.MoveKey(0, Keyframe{0, 0.5f, 0, 2});
       },
       0.0f, 0.5f},
      {"assigned", [](Curve& c) { c = Curve::Linear(0, 3, 1, 3); }, 0.6f, 3.0f},
  };
  for (const Edit& e : edits) {
    SCOPED_TRACE(e.name);
    e.apply(curve);
    // Update has to come before Evaluate, or the table would still answer with the old samples.
    EXPECT_TRUE(table.Update(curve));
    EXPECT_NEAR(table.Evaluate(e.at), curve.Evaluate(e.at), 1e-5f);
    EXPECT_NEAR(curve.Evaluate(e.at), e.expected, 1e-5f);
    // A second call returns false, which shows that the new keys were remembered.
    EXPECT_FALSE(table.Update(curve));
  }
}

}  // namespace
}  // namespace engine
