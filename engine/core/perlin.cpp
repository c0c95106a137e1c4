#include "engine/core/perlin.h"

#include <array>
#include <cmath>
#include <cstdint>

namespace engine {

namespace {

// Lattice hash: a shuffle of 0..255 from a fixed xorshift sequence, doubled so corner lookups need no
// wrap. Built at compile time; changing the seed changes every noise pattern in the game.
constexpr std::array<uint8_t, 512> MakePermutation() {
  std::array<uint8_t, 256> p{};
  for (int i = 0; i < 256; ++i) p[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
  uint32_t s = 0x9E3779B9u;
  for (int i = 255; i > 0; --i) {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    const int j = static_cast<int>(s % static_cast<uint32_t>(i + 1));
    const uint8_t t = p[static_cast<size_t>(i)];
    p[static_cast<size_t>(i)] = p[static_cast<size_t>(j)];
    p[static_cast<size_t>(j)] = t;
  }
  std::array<uint8_t, 512> doubled{};
  for (int i = 0; i < 512; ++i) doubled[static_cast<size_t>(i)] = p[static_cast<size_t>(i & 255)];
  return doubled;
}

constexpr std::array<uint8_t, 512> kPerm = MakePermutation();

// Quintic fade 6t^5 - 15t^4 + 10t^3: zero first and second derivatives at the lattice.
double Fade(double t) {
  return t * t * t * (t * (t * 6.0 - 15.0) + 10.0);
}

// The eight gradients (four diagonals, four axes), indexed by hash & 7. A table instead of a switch:
// the hash is random, so a branch per corner would mispredict half the time. Components of 0 and +-1
// keep every product exact, so the result matches the plain sums.
constexpr double kGradX[8] = {1.0, -1.0, 1.0, -1.0, 1.0, -1.0, 0.0, 0.0};
constexpr double kGradY[8] = {1.0, 1.0, -1.0, -1.0, 0.0, 0.0, 1.0, -1.0};

double Grad(uint8_t hash, double x, double y) {
  const unsigned g = hash & 7u;
  return kGradX[g] * x + kGradY[g] * y;
}

double Lerp(double a, double b, double t) {
  return a + (b - a) * t;
}

// Below this magnitude floor() fits an int; beyond it every float is an integer anyway.
constexpr float kIntRange = 1073741824.0f;  // 2^30

}  // namespace

float PerlinNoise(float x, float y) {
  if (!std::isfinite(x) || !std::isfinite(y)) return 0.5f;
  int xi, yi;
  double dx, dy;
  if (std::abs(x) < kIntRange && std::abs(y) < kIntRange) {
    // Truncate, then step down for negatives: floor without the library call.
    int ix = static_cast<int>(x), iy = static_cast<int>(y);
    ix -= static_cast<float>(ix) > x ? 1 : 0;
    iy -= static_cast<float>(iy) > y ? 1 : 0;
    dx = static_cast<double>(x) - ix;
    dy = static_cast<double>(y) - iy;
    // Two's complement: the low byte is the cell modulo 256 for negatives too.
    xi = ix & 255;
    yi = iy & 255;
  } else {
    const double fx = std::floor(static_cast<double>(x));
    const double fy = std::floor(static_cast<double>(y));
    dx = x - fx;
    dy = y - fy;
    // fmod keeps huge coordinates away from integer overflow.
    auto cell = [](double f) {
      double w = std::fmod(f, 256.0);
      if (w < 0.0) w += 256.0;
      return static_cast<int>(w);
    };
    xi = cell(fx);
    yi = cell(fy);
  }
  const int a = kPerm[static_cast<size_t>(xi)] + yi;
  const int b = kPerm[static_cast<size_t>(xi + 1)] + yi;
  const uint8_t aa = kPerm[static_cast<size_t>(a)];
  const uint8_t ab = kPerm[static_cast<size_t>(a + 1)];
  const uint8_t ba = kPerm[static_cast<size_t>(b)];
  const uint8_t bb = kPerm[static_cast<size_t>(b + 1)];
  const double u = Fade(dx), v = Fade(dy);
  const double n = Lerp(Lerp(Grad(aa, dx, dy), Grad(ba, dx - 1.0, dy), u),
                        Lerp(Grad(ab, dx, dy - 1.0), Grad(bb, dx - 1.0, dy - 1.0), u), v);
  // n lies within [-1, 1] for these gradients; the clamp only guards rounding.
  const double out = 0.5 + 0.5 * n;
  return static_cast<float>(out < 0.0 ? 0.0 : (out > 1.0 ? 1.0 : out));
}

}  // namespace engine
