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
