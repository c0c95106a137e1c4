#include "engine/audio/soft_limiter.h"

#include <algorithm>
#include <cmath>

namespace engine {

void SoftLimiter::Process(float* lr, int frames, int sampleRate) {
  if (frames <= 0 || !(threshold > 0.0f)) return;
  // One-pole recovery per sample: after `release` seconds 63 % of the way back to 1. Kept as the
  // reduction 1 - gain, which float holds finely all the way down to 0 (a gain just under 1 would stall).
  const float keep = release > 0.0f && sampleRate > 0 ? std::exp(-1.0f / (release * sampleRate)) : 0.0f;
  float reduction = reduction_;
  for (int i = 0; i < frames; ++i) {
    float& l = lr[2 * i];
    float& r = lr[2 * i + 1];
    reduction *= keep;
    if (reduction < 1e-6f) reduction = 0.0f;
    const float peak = std::max(std::fabs(l), std::fabs(r));
    if (peak * (1.0f - reduction) > threshold) reduction = 1.0f - threshold / peak;
    if (reduction > 0.0f) {
      const float g = 1.0f - reduction;
      l *= g;
      r *= g;
    }
  }
  reduction_ = reduction;
}

}  // namespace engine
