#pragma once
// Seedable random stream (xoshiro128**, seeded through SplitMix64). Everything random in a run draws
// from one stream so a seed replays a run exactly; the mappings below are our own integer and float
// arithmetic, so results do not depend on the standard library. (The sphere and rotation helpers use
// sin, cos and sqrt, which are exact enough to agree on one platform but not guaranteed across libms.)
#include <array>
#include <cstdint>

#include "engine/core/quaternion.h"
#include "engine/core/vector2.h"
#include "engine/core/vector3.h"

namespace engine {

struct RandomState {
  std::array<uint32_t, 4> s{};
};

constexpr bool operator==(const RandomState& a, const RandomState& b) {
  return a.s == b.s;
}

class Random {
 public:
  explicit Random(uint64_t seed = 0) { Seed(seed); }

  void Seed(uint64_t seed);
  RandomState State() const { return state_; }
  // An all-zero state would stick at zero forever; it logs an error and reseeds with 0 instead.
  void SetState(const RandomState& state);

  // Next raw 32 bits.
  uint32_t NextUInt();
  // Uniform in [0, 1], both ends included: the top 24 bits over 2^24 - 1.
  float Value();
  // Uniform in [min, max], both ends included (either order).
  float Range(float min, float max);
  // Uniform integer in [min, max); min when max <= min (no number is drawn then).
  int Range(int min, int max);

  Vector3 OnUnitSphere();
  // Uniform over the volume of the unit ball.
  Vector3 InsideUnitSphere();
  // Uniform over the unit disc.
  Vector2 InsideUnitCircle();
  // Uniform over all rotations.
  Quaternion RotationUniform();

 private:
  RandomState state_;
};

}  // namespace engine
