#pragma once
// Measuring what the mixer wrote: test tones and the probes the sound tests read them with.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace game::testing {

constexpr int kRate = 48000;

inline engine::AudioClip Tone(double hz, double seconds = 1.0) {
  std::vector<float> s(static_cast<size_t>(seconds * kRate));
  for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<float>(std::sin(2 * M_PI * hz * i / kRate));
  return engine::AudioClip::FromSamples(std::move(s), 1, kRate, "tone");
}
inline engine::AudioClip Level(float value, double seconds = 1.0) {
  return engine::AudioClip::FromSamples(std::vector<float>(static_cast<size_t>(seconds * kRate), value), 1, kRate,
                                        "level");
}

// Amplitude of the sine at `hz` in `left`; the window holds whole cycles of every tone asked about.
inline double ToneAmplitude(const std::vector<float>& left, double hz) {
  double s = 0, c = 0;
  for (size_t n = 0; n < left.size(); ++n) {
    s += left[n] * std::sin(2 * M_PI * hz * n / kRate);
    c += left[n] * std::cos(2 * M_PI * hz * n / kRate);
  }
  return 2 * std::sqrt(s * s + c * c) / static_cast<double>(left.size());
}
inline float Peak(const std::vector<float>& left) {
  float p = 0;
  for (float v : left) p = std::max(p, std::fabs(v));
  return p;
}
inline int ZeroCrossings(const std::vector<float>& left) {
  int n = 0;
  for (size_t i = 1; i < left.size(); ++i) n += (left[i - 1] < 0) != (left[i] < 0);
  return n;
}

}  // namespace game::testing
