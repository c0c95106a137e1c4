#include "engine/core/perlin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

TEST(Perlin, StaysWithinZeroToOneAndUsesTheRange) {
  float lowest = 1.0f, highest = 0.0f;
  for (int i = 0; i < 400; ++i) {
    for (int j = 0; j < 400; ++j) {
      const float v = PerlinNoise(-40.0f + i * 0.2137f, -25.0f + j * 0.1931f);
      ASSERT_GE(v, 0.0f) << i << ", " << j;
      ASSERT_LE(v, 1.0f) << i << ", " << j;
      lowest = std::min(lowest, v);
      highest = std::max(highest, v);
    }
  }
  EXPECT_LT(lowest, 0.15f);
  EXPECT_GT(highest, 0.85f);
}

TEST(Perlin, IsOneHalfOnTheLattice) {
  const float points[][2] = {{0, 0}, {1, 0}, {0, 1}, {-1, -1}, {17, -3}, {255, 256}, {1000, 37}, {-123456, 654321}};
  for (const auto& p : points) EXPECT_EQ(PerlinNoise(p[0], p[1]), 0.5f) << p[0] << ", " << p[1];
}

TEST(Perlin, IsDeterministicAndVaries) {
  EXPECT_EQ(PerlinNoise(3.3f, 7.7f), PerlinNoise(3.3f, 7.7f));
  EXPECT_NE(PerlinNoise(0.3f, 0.7f), PerlinNoise(0.7f, 0.3f));
  EXPECT_NE(PerlinNoise(0.5f, 0.5f), 0.5f);
  // Replays depend on the lattice table: these values must not drift.
  EXPECT_FLOAT_EQ(PerlinNoise(0.5f, 0.5f), 0.5625f);
  EXPECT_FLOAT_EQ(PerlinNoise(3.25f, -7.75f), 0.349575996f);
  EXPECT_FLOAT_EQ(PerlinNoise(123.4f, 56.7f), 0.236127466f);
}

// Values taken from the noise as it shipped first; every saved dent and flicker pattern depends on them,
// so they must match to the last bit. Negative cells, cells past 256 and coordinates beyond the int
// range take different routes to the lattice.
TEST(Perlin, MatchesTheShippedValuesExactly) {
  struct Case {
    float x, y, expected;
  };
  const Case cases[] = {
      {0.300000012f, 0.699999988f, 0.566603839f},
      {-0.300000012f, -0.699999988f, 0.413551301f},
      {-1.75f, 2.5f, 0.566772461f},
      {41.1300011f, -17.8999996f, 0.488838404f},
      {-255.5f, 255.5f, 0.4375f},
      {256.25f, -0.0625f, 0.635518968f},
      {-98765.3984f, 4321.8999f, 0.620821834f},
      {3e+09f, 0.5f, 0.5f},
      {-5e+09f, -2.25f, 0.426757812f},
  };
  for (const Case& c : cases) EXPECT_EQ(PerlinNoise(c.x, c.y), c.expected) << c.x << ", " << c.y;
}

TEST(Perlin, RepeatsEvery256UnitsOnBothSidesOfZero) {
  // Offsets that are exact in float, so any difference is the lattice wrap's fault.
  const float points[][2] = {{0.25f, 0.75f}, {-0.625f, 3.5f}, {17.125f, -200.375f}, {-255.875f, -0.5f}};
  for (const auto& p : points)
    for (float shift : {256.0f, -256.0f, 512.0f, -1024.0f, 65536.0f, -65536.0f}) {
      EXPECT_EQ(PerlinNoise(p[0] + shift, p[1]), PerlinNoise(p[0], p[1])) << p[0] << " + " << shift;
      EXPECT_EQ(PerlinNoise(p[0], p[1] + shift), PerlinNoise(p[0], p[1])) << p[1] << " + " << shift;
    }
}

TEST(Perlin, IsContinuousWithContinuousSlopeAcrossCells) {
  // Walk finely across many cell borders: no jumps.
  float previous = PerlinNoise(-3.0f, 0.37f);
  for (int i = 1; i <= 8000; ++i) {
    const float x = -3.0f + i * 0.001f;
    const float v = PerlinNoise(x, 0.37f + 0.0005f * i);
    ASSERT_LT(std::abs(v - previous), 0.01f) << "at x " << x;
    previous = v;
  }
  // One-sided slopes just left and right of cell borders agree (no kink at the lattice lines).
  const float h = 1e-3f;
  for (float border : {-2.0f, 1.0f, 4.0f, 77.0f}) {
    for (float y : {0.2f, 0.5f, 0.83f}) {
      SCOPED_TRACE(testing::Message() << "x = " << border << ", y " << y);
      const float left = (PerlinNoise(border, y) - PerlinNoise(border - h, y)) / h;
      const float right = (PerlinNoise(border + h, y) - PerlinNoise(border, y)) / h;
      EXPECT_NEAR(left, right, 0.02f);
      const float below = (PerlinNoise(y, border) - PerlinNoise(y, border - h)) / h;
      const float above = (PerlinNoise(y, border + h) - PerlinNoise(y, border)) / h;
      EXPECT_NEAR(below, above, 0.02f);
    }
  }
}

}  // namespace
}  // namespace engine
