/*
 * Produces a repeatable pseudo-random stream and shapes it into floats, integers, directions,
 * points and rotations. NextUInt alone advances the four-word state, and the other draws are built
 * on it. Results therefore depend on the seed and on the exact sequence of calls: adding, dropping
 * or reordering a draw changes what later calls return.
 */
#include "engine/core/random.h"

#include <cmath>

#include "engine/core/log.h"

namespace engine {

namespace {

// x is advanced in place, so two calls in a row expand one 64-bit seed into the 128 bits of state.
uint64_t SplitMix64(uint64_t& x) {
  uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// k must lie in 1 to 31, since 0 would shift right by the full 32 bits, which is undefined.
constexpr uint32_t Rotl(uint32_t v, int k) {
  return (v << k) | (v >> (32 - k));
}

constexpr float kTwoPi = 2.0f * math::kPi;

}  // namespace

void Random::Seed(uint64_t seed) {
  uint64_t x = seed;
  const uint64_t a = SplitMix64(x);
  const uint64_t b = SplitMix64(x);
  state_.s = {static_cast<uint32_t>(a), static_cast<uint32_t>(a >> 32), static_cast<uint32_t>(b),
              static_cast<uint32_t>(b >> 32)};
  if (state_.s == std::array<uint32_t, 4>{}) state_.s[0] = 1;
}

void Random::SetState(const RandomState& state) {
  if (state.s == std::array<uint32_t, 4>{}) {
    Log::Error("Random::SetState: the all-zero state is not valid; reseeding with 0");
    Seed(0);
    return;
  }
  state_ = state;
}

uint32_t Random::NextUInt() {
  auto& s = state_.s;
  const uint32_t result = Rotl(s[1] * 5u, 7) * 9u;
  // Taken before s[1] is changed below; the order of these updates defines the sequence.
  const uint32_t t = s[1] << 9;
  s[2] ^= s[0];
  s[3] ^= s[1];
  s[1] ^= s[2];
  s[0] ^= s[3];
  s[2] ^= t;
  s[3] = Rotl(s[3], 11);
  return result;
}

float Random::Value() {
  // Dropping 8 bits leaves a 24-bit integer, which a float holds exactly.
  return static_cast<float>(NextUInt() >> 8) / 16777215.0f;
}

float Random::Range(float min, float max) {
  const float t = Value();
  // Weighted form so t == 0 and t == 1 give min and max exactly; the clamp keeps rounding in between
  // (and min == max) inside the range.
  const float v = (1.0f - t) * min + t * max;
  return min <= max ? math::Clamp(v, min, max) : math::Clamp(v, max, min);
}

int Random::Range(int min, int max) {
  if (max <= min) return min;
  // Subtracting in 64 bits avoids signed overflow; the widest span, 4294967295, still fits in 32
  // bits.
  const uint32_t span = static_cast<uint32_t>(static_cast<int64_t>(max) - min);
  // Multiply-shift with rejection of the short tail: unbiased, one draw in almost every case.
  uint64_t m = static_cast<uint64_t>(NextUInt()) * span;
  uint32_t low = static_cast<uint32_t>(m);
  if (low < span) {
    // This is 2^32 mod span: for span 10 it is 6, so products whose low word is 0 to 5 are
    // redrawn. It is always below span, so the outer test can skip the division.
    const uint32_t threshold = static_cast<uint32_t>(-span) % span;
    while (low < threshold) {
      m = static_cast<uint64_t>(NextUInt()) * span;
      low = static_cast<uint32_t>(m);
    }
  }
  return static_cast<int>(static_cast<int64_t>(min) + static_cast<int64_t>(m >> 32));
}

Vector3 Random::OnUnitSphere() {
  // Slices of equal height cover equal areas of a sphere, so a uniform z with a uniform phi
  // favours no direction.
  const float z = Range(-1.0f, 1.0f);
  const float phi = kTwoPi * Value();
  const float r = std::sqrt(math::Max(0.0f, 1.0f - z * z));
  return {r * std::cos(phi), r * std::sin(phi), z};
}

Vector3 Random::InsideUnitSphere() {
  const Vector3 dir = OnUnitSphere();
  // Volume grows with the cube of the radius; without the cube root points would crowd the centre.
  return dir * std::cbrt(Value());
}

Vector2 Random::InsideUnitCircle() {
  // The square root does the same for area, which grows with the radius squared.
  const float r = std::sqrt(Value());
  const float phi = kTwoPi * Value();
  return {r * std::cos(phi), r * std::sin(phi)};
}

Quaternion Random::RotationUniform() {
  // Uniform point on the unit 3-sphere from three uniforms.
  const float u1 = Value();
  const float a = kTwoPi * Value();
  const float b = kTwoPi * Value();
  // s1 and s2 squared add up to 1, so u1 shares the unit length between two circles. Drawing into
  // named variables also fixes the order of draws, which function arguments would not.
  const float s1 = std::sqrt(1.0f - u1), s2 = std::sqrt(u1);
  return Quaternion::Normalize(Quaternion(s1 * std::sin(a), s1 * std::cos(a), s2 * std::sin(b), s2 * std::cos(b)));
}

}  // namespace engine
