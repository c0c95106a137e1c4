/*
 * Checks that the generator repeats exactly for a given seed or saved state, that its ranges keep
 * their bounds, and that its samples are evenly spread. Extreme outputs are too rare to wait for,
 * so StateWithNextOutput builds a state that yields a chosen raw value, and SetState installs it
 * before the draw. The statistical tests use fixed seeds, so their outcome repeats from run to
 * run.
 */
#include "engine/core/random.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

#include "engine/core/log.h"

namespace engine {
namespace {

// Raw state whose next output is `raw`: inverts xoshiro128**'s output function on s[1].
RandomState StateWithNextOutput(uint32_t raw) {
  // Inverses modulo 2^32: 9 * 0x38E38E39 and 5 * 0xCCCCCCCD both wrap to 1. The output is
  // rotl(s[1] * 5, 7) * 9, so the steps are undone in reverse order.
  const uint32_t inverse9 = 0x38E38E39u, inverse5 = 0xCCCCCCCDu;
  const uint32_t rotated = raw * inverse9;
  const uint32_t times5 = (rotated >> 7) | (rotated << 25);
  RandomState s;
  // The other words do not affect the next output. Being nonzero, they keep the state valid even
  // when raw is 0 and s[1] becomes 0.
  s.s = {0x12345678u, times5 * inverse5, 0x9ABCDEF0u, 0x0F0F0F0Fu};
  return s;
}

TEST(Random, SameSeedSameSequence) {
  Random a(1234), b(1234), c(1235);
  bool differs = false;
  for (int i = 0; i < 200; ++i) {
    const uint32_t va = a.NextUInt();
    EXPECT_EQ(va, b.NextUInt());
    // One differing draw is enough, since two streams may agree by chance on a single value.
    differs |= va != c.NextUInt();
  }
  EXPECT_TRUE(differs);
  a.Seed(99);
  b.Seed(99);
  EXPECT_EQ(a.Value(), b.Value());
  EXPECT_EQ(a.Range(-5, 5), b.Range(-5, 5));
}

TEST(Random, StreamIsPinnedForReplays) {
  // Recorded runs replay only while the generator and its seeding stay exactly as they are.
  Random r(42);
  EXPECT_EQ(r.NextUInt(), 0x69E85A2Au);
  EXPECT_EQ(r.NextUInt(), 0xF843FAD0u);
  EXPECT_EQ(r.NextUInt(), 0x0105185Fu);
}

TEST(Random, StateSaveAndRestoreReplays) {
  Random r(7);
  for (int i = 0; i < 10; ++i) r.NextUInt();
  const RandomState saved = r.State();
  std::vector<float> first;
  for (int i = 0; i < 20; ++i) first.push_back(r.Range(-3.0f, 8.0f));
  r.SetState(saved);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(r.Range(-3.0f, 8.0f), first[static_cast<size_t>(i)]);
  EXPECT_TRUE(Random(5).State() == Random(5).State());

  LogCapture cap;
  // A default state is refused: one error is logged and the generator ends up as if seeded with 0.
  // An xoshiro state of zeros would yield zeros forever.
  r.SetState(RandomState{});
  EXPECT_EQ(cap.Count(LogLevel::Error), 1);
  EXPECT_TRUE(r.State() == Random(0).State());
}

// Both ends are inclusive, and Range must return its bounds exactly when the underlying value is 0
// or 1.
TEST(Random, ValueReachesBothEndsExactly) {
  Random r;
  r.SetState(StateWithNextOutput(0xFFFFFFFFu));
  EXPECT_EQ(r.Value(), 1.0f);
  r.SetState(StateWithNextOutput(0x000000FFu));  // the low bits are dropped
  EXPECT_EQ(r.Value(), 0.0f);
  r.SetState(StateWithNextOutput(0xFFFFFFFFu));
  EXPECT_EQ(r.Range(-2.5f, 7.25f), 7.25f);
  r.SetState(StateWithNextOutput(0u));
  EXPECT_EQ(r.Range(-2.5f, 7.25f), -2.5f);
  r.SetState(StateWithNextOutput(0x80000000u));
  EXPECT_NEAR(r.Value(), 0.5f, 1e-6f);
}

TEST(Random, ValueIsRoughlyUniform) {
  Random r(2024);
  constexpr int kBins = 10, kDraws = 100000;
  int bins[kBins] = {};
  for (int i = 0; i < kDraws; ++i) {
    const float v = r.Value();
    ASSERT_GE(v, 0.0f);
    ASSERT_LE(v, 1.0f);
    // Value can be exactly 1, which would index bin 10, so it is counted in the last bin.
    ++bins[std::min(kBins - 1, static_cast<int>(v * kBins))];
  }
  // Each bin expects 10000 draws and may stray by 500, about five standard deviations.
  for (int b = 0; b < kBins; ++b) EXPECT_NEAR(bins[b], kDraws / kBins, kDraws / kBins / 20) << "bin " << b;
}

TEST(Random, IntRangeIsHalfOpenAndUniform) {
  Random r(3);
  constexpr int kDraws = 60000;
  int counts[6] = {};
  for (int i = 0; i < kDraws; ++i) {
    const int v = r.Range(-2, 4);
    ASSERT_GE(v, -2);
    ASSERT_LT(v, 4);
    ++counts[v + 2];
  }
  for (int c : counts) EXPECT_NEAR(c, kDraws / 6, kDraws / 6 / 20);
  EXPECT_EQ(r.Range(5, 5), 5);
  // An empty or reversed integer range returns its first argument.
  EXPECT_EQ(r.Range(5, 3), 5);
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(r.Range(9, 10), 9);
  for (int i = 0; i < 1000; ++i) {
    // The width is 2^32 - 1, which overflows int but fits in 32 unsigned bits.
    const int v = r.Range(INT_MIN, INT_MAX);
    ASSERT_NE(v, INT_MAX);
  }
  // Whole degrees for a random spawn rotation: 0..359, every value reachable.
  std::vector<int> seen(360, 0);
  for (int i = 0; i < 36000; ++i) ++seen[static_cast<size_t>(r.Range(0, 360))];
  for (int d = 0; d < 360; ++d) EXPECT_GT(seen[static_cast<size_t>(d)], 0) << d;
}

TEST(Random, FloatRangeStaysInsideEitherOrder) {
  Random r(11);
  for (int i = 0; i < 10000; ++i) {
    const float a = r.Range(0.1f, 0.3f);
    ASSERT_GE(a, 0.1f);
    ASSERT_LE(a, 0.3f);
    // Unlike the integer overload, reversed float bounds still span the interval.
    const float b = r.Range(5.0f, -5.0f);
    ASSERT_GE(b, -5.0f);
    ASSERT_LE(b, 5.0f);
  }
  EXPECT_EQ(r.Range(2.5f, 2.5f), 2.5f);
}

TEST(Random, GeometricSamplesHaveTheRightShape) {
  Random r(77);
  constexpr int kDraws = 20000;
  Vector3 sphereSum, ballSum;
  int upper = 0, innerBall = 0, innerDisc = 0;
  for (int i = 0; i < kDraws; ++i) {
    const Vector3 on = r.OnUnitSphere();
    ASSERT_NEAR(on.magnitude(), 1.0f, 1e-5f);
    sphereSum += on;
    upper += on.y > 0 ? 1 : 0;
    const Vector3 in = r.InsideUnitSphere();
    ASSERT_LE(in.magnitude(), 1.0f + 1e-6f);
    ballSum += in;
    innerBall += in.magnitude() < 0.5f ? 1 : 0;  // an eighth of the volume
    const Vector2 disc = r.InsideUnitCircle();
    ASSERT_LE(disc.magnitude(), 1.0f + 1e-6f);
    innerDisc += disc.magnitude() < 0.5f ? 1 : 0;  // a quarter of the area
    const Quaternion q = r.RotationUniform();
    ASSERT_NEAR(Quaternion::Dot(q, q), 1.0f, 1e-5f);
  }
  // Even directions cancel out, so the mean must lie near the origin.
  EXPECT_LT((sphereSum / kDraws).magnitude(), 0.03f);
  EXPECT_LT((ballSum / kDraws).magnitude(), 0.03f);
  EXPECT_NEAR(upper, kDraws / 2, kDraws / 40);
  // Expects 2500 of 20000; a radius drawn evenly, without allowing for volume, would give about
  // 10000.
  EXPECT_NEAR(innerBall, kDraws / 8, kDraws / 80);
  EXPECT_NEAR(innerDisc, kDraws / 4, kDraws / 40);
}

TEST(Random, UniformRotationsPointEverywhere) {
  Random r(5);
  constexpr int kDraws = 20000;
  int octants[8] = {};
  for (int i = 0; i < kDraws; ++i) {
    const Vector3 f = r.RotationUniform() * Vector3::Forward();
    // The signs form a three-bit index: x and z positive with y not gives 1 + 4 = 5.
    ++octants[(f.x > 0 ? 1 : 0) + (f.y > 0 ? 2 : 0) + (f.z > 0 ? 4 : 0)];
  }
  for (int o : octants) EXPECT_NEAR(o, kDraws / 8, kDraws / 8 / 10);
}

}  // namespace
}  // namespace engine
