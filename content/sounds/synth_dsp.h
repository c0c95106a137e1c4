#pragma once
// Small synthesis kit behind the car sounds: filters, noise, grains and level helpers.
//
// Loops are built on a circular timeline of whole samples: grains wrap round the end, oscillators
// run a whole number of cycles per loop, and filters run over the loop twice so the state at the
// seam is the state of the loop's second time round. A loop made this way repeats with no jump.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/random.h"

namespace content::synth {

inline constexpr double kTwoPi = 6.283185307179586;

// Two-pole filter (the usual audio cookbook shapes). Double inside: decaying tails never reach the
// slow denormal range.
struct Biquad {
  double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;

  static Biquad LowPass(float frequency, float q, int sampleRate);   // frequency in Hz
  static Biquad HighPass(float frequency, float q, int sampleRate);  // frequency in Hz
  static Biquad BandPass(float frequency, float q, int sampleRate);  // 0 dB at the centre (Hz)
  static Biquad Peak(float frequency, float q, float gainDb, int sampleRate);

  float Process(float in) {
    const double x = in;
    const double y = b0 * x + z1_;
    z1_ = b1 * x - a1 * y + z2_;
    z2_ = b2 * x - a2 * y;
    return static_cast<float>(y);
  }
  // New coefficients, keeping the state (a filter that glides).
  void Retune(const Biquad& to) { b0 = to.b0, b1 = to.b1, b2 = to.b2, a1 = to.a1, a2 = to.a2; }

 private:
  double z1_ = 0, z2_ = 0;
};

// One-pole low-pass; High() gives the matching high-pass of the last input.
struct OnePole {
  double a = 0;  // pole: 0 passes everything, near 1 smooths hard

  static OnePole At(float frequency, int sampleRate);  // cut-off in Hz

  float Process(float x) {
    state_ = x + a * (state_ - x);
    return static_cast<float>(state_);
  }
  float High(float x) { return x - Process(x); }

 private:
  double state_ = 0;
};

// Samples of a loop's tail a filter runs over before the loop proper: long enough for the slowest
// filter here (a 15 Hz high-pass) to settle to far below one part in a million.
inline constexpr std::size_t kLoopWarmUp = 16384;

// Runs `step` (float -> float, stateful) over `samples` in place. Loop mode first runs it over the
// loop's tail, so the state it starts with is the state it ends with: the output is seamless where
// the loop wraps.
template <typename Step>
void Filter(std::vector<float>& samples, bool loop, Step&& step) {
  if (loop)
    for (std::size_t i = samples.size() - std::min(samples.size(), kLoopWarmUp); i < samples.size(); ++i)
      step(samples[i]);
  for (float& x : samples) x = step(x);
}
inline void Filter(std::vector<float>& samples, bool loop, Biquad filter) {
  Filter(samples, loop, [&](float x) { return filter.Process(x); });
}

// A whole-sample length near `seconds`.
std::size_t Frames(double seconds, int sampleRate);
// The frequency nearest `frequency` that runs a whole number (at least one) of cycles in `frames`.
double SnapToLoop(double frequency, std::size_t frames, int sampleRate);

std::vector<float> WhiteNoise(std::size_t frames, engine::Random& random);
// Adds `grain` into `out` from `start`; loop mode wraps past the end, otherwise it is cut there.
void AddAt(std::vector<float>& out, std::ptrdiff_t start, std::span<const float> grain, float gain, bool loop);

// A decaying noise grain: `length` s, attack and decay time constants in s, band-passed at
// `frequency` Hz with `q` (q <= 0 keeps it white).
std::vector<float> NoiseGrain(engine::Random& random, float length, float attack, float decay, float frequency, float q,
                              int sampleRate);
// A struck mode: a sine at `frequency` Hz decaying with time constant `decay` s over `length` s.
void AddMode(std::vector<float>& out, std::ptrdiff_t start, float frequency, float decay, float gain, float length,
             int sampleRate, float phase = 0);

float Peak(std::span<const float> samples);
float Rms(std::span<const float> samples);
void Scale(std::vector<float>& samples, float gain);
// Scales so the largest magnitude is `peak` (silence stays silent).
void NormalizePeak(std::vector<float>& samples, float peak);
void NormalizeRms(std::vector<float>& samples, float rms);
// tanh saturation scaled so a full-scale input keeps its level; the output stays within ±1.
void Saturate(std::vector<float>& samples, float drive);
// Linear ramps at the ends of a one-shot (seconds), so it starts and ends at rest.
void Fade(std::vector<float>& samples, float in, float out, int sampleRate);

}  // namespace content::synth
