/*
 * Builds the filters, noise, grains and level changes from which sounds are put together as plain
 * float buffers. The filter factories only compute coefficients; the running state lives in each
 * Biquad or OnePole, so a filter should serve one signal at a time. NoiseGrain returns a buffer
 * that AddAt can mix in, while AddMode adds straight into the output. The level helpers work in
 * place, and their order matters: a gain applied before Saturate changes the shape of the wave,
 * one applied after it only the level.
 */
#include "content/sounds/synth_dsp.h"

#include <algorithm>
#include <cmath>

namespace content::synth {

namespace {
struct Cookbook {
  double cosW, alpha;
};
// Limits the inputs so the coefficients stay finite: at 48000 Hz the frequency is held within 1 to
// 23520 Hz, and q is at least 0.05 because it is a divisor.
Cookbook Prepare(float frequency, float q, int sampleRate) {
  const double nyquist = 0.5 * sampleRate;
  const double f = std::clamp(static_cast<double>(frequency), 1.0, 0.98 * nyquist);
  const double w = kTwoPi * f / sampleRate;
  return {std::cos(w), std::sin(w) / (2.0 * std::max(0.05f, q))};
}
// Divides everything by a0, since Biquad::Process has no term for it.
Biquad Make(double b0, double b1, double b2, double a0, double a1, double a2) {
  Biquad b;
  b.b0 = b0 / a0;
  b.b1 = b1 / a0;
  b.b2 = b2 / a0;
  b.a1 = a1 / a0;
  b.a2 = a2 / a0;
  return b;
}
}  // namespace

Biquad Biquad::LowPass(float frequency, float q, int sampleRate) {
  const auto [c, alpha] = Prepare(frequency, q, sampleRate);
  return Make((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

Biquad Biquad::HighPass(float frequency, float q, int sampleRate) {
  const auto [c, alpha] = Prepare(frequency, q, sampleRate);
  return Make((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

Biquad Biquad::BandPass(float frequency, float q, int sampleRate) {
  const auto [c, alpha] = Prepare(frequency, q, sampleRate);
  return Make(alpha, 0, -alpha, 1 + alpha, -2 * c, 1 - alpha);
}

Biquad Biquad::Peak(float frequency, float q, float gainDb, int sampleRate) {
  const auto [c, alpha] = Prepare(frequency, q, sampleRate);
  // Divided by 40, not 20, because `a` acts twice, in the numerator and in the denominator. The
  // gain at the centre is a squared: 12 dB gives a = 1.995 and a gain of about 3.98.
  const double a = std::pow(10.0, gainDb / 40.0);
  return Make(1 + alpha * a, -2 * c, 1 - alpha * a, 1 + alpha / a, -2 * c, 1 - alpha / a);
}

OnePole OnePole::At(float frequency, int sampleRate) {
  OnePole p;
  p.a = std::exp(-kTwoPi * std::max(0.0f, frequency) / sampleRate);
  return p;
}

std::size_t Frames(double seconds, int sampleRate) {
  return static_cast<std::size_t>(std::max(1.0, std::round(seconds * sampleRate)));
}

double SnapToLoop(double frequency, std::size_t frames, int sampleRate) {
  const double loopSeconds = static_cast<double>(frames) / sampleRate;
  // For example, 100.4 Hz over 24000 frames at 48000 Hz is 50.2 cycles in 0.5 s; that rounds to
  // 50, so 100 Hz. `frames` must not be 0.
  return std::max(1.0, std::round(frequency * loopSeconds)) / loopSeconds;
}

std::vector<float> WhiteNoise(std::size_t frames, engine::Random& random) {
  std::vector<float> out(frames);
  for (float& x : out) x = random.Range(-1.0f, 1.0f);
  return out;
}

void AddAt(std::vector<float>& out, std::ptrdiff_t start, std::span<const float> grain, float gain, bool loop) {
  const auto n = static_cast<std::ptrdiff_t>(out.size());
  if (n == 0) return;
  for (std::size_t j = 0; j < grain.size(); ++j) {
    std::ptrdiff_t i = start + static_cast<std::ptrdiff_t>(j);
    if (loop) {
      // % keeps the sign of a negative index, so -3 in a loop of 100 needs the added 100 to become
      // 97. A grain longer than the loop wraps again and adds onto itself.
      i %= n;
      if (i < 0) i += n;
    } else if (i < 0) {
      continue;
    } else if (i >= n) {
      break;
    }
    out[static_cast<std::size_t>(i)] += gain * grain[j];
  }
}

std::vector<float> NoiseGrain(engine::Random& random, float length, float attack, float decay, float frequency, float q,
                              int sampleRate) {
  std::vector<float> grain(Frames(length, sampleRate));
  Biquad band = Biquad::BandPass(frequency, q, sampleRate);
  // The factor per sample that makes the envelope fall to 1/e after the time constant; the floor
  // avoids a division by zero.
  const float attackStep = std::exp(-1.0f / (std::max(1e-5f, attack) * sampleRate));
  const float decayStep = std::exp(-1.0f / (std::max(1e-5f, decay) * sampleRate));
  float rise = 1, fall = 1;
  for (float& x : grain) {
    const float noise = random.Range(-1.0f, 1.0f);
    // `rise` starts at 1, so the first sample is silent and the grain sets in without a step.
    x = (1 - rise) * fall * (q > 0 ? band.Process(noise) : noise);
    rise *= attackStep;
    fall *= decayStep;
  }
  return grain;
}

void AddMode(std::vector<float>& out, std::ptrdiff_t start, float frequency, float decay, float gain, float length,
             int sampleRate, float phase) {
  const auto count = static_cast<std::ptrdiff_t>(Frames(length, sampleRate));
  const double w = kTwoPi * frequency / sampleRate;
  const double d = std::exp(-1.0 / (std::max(1e-5f, decay) * sampleRate));
  // A rotating phasor: one multiply per sample instead of a sin and an exp.
  double re = std::cos(phase), im = std::sin(phase), amp = gain;
  const double cr = std::cos(w), ci = std::sin(w);
  for (std::ptrdiff_t j = 0; j < count; ++j) {
    const std::ptrdiff_t i = start + j;
    if (i >= static_cast<std::ptrdiff_t>(out.size())) break;
    // Samples before the buffer are skipped, but the phasor still turns, so the audible part keeps
    // its phase and decay.
    if (i >= 0) out[static_cast<std::size_t>(i)] += static_cast<float>(amp * im);
    // Held apart because the next line still needs the old `re`.
    const double nre = re * cr - im * ci;
    im = re * ci + im * cr;
    re = nre;
    amp *= d;
  }
}

float Peak(std::span<const float> samples) {
  float peak = 0;
  for (float x : samples) peak = std::max(peak, std::abs(x));
  return peak;
}

float Rms(std::span<const float> samples) {
  if (samples.empty()) return 0;
  double sum = 0;
  for (float x : samples) sum += static_cast<double>(x) * x;
  return static_cast<float>(std::sqrt(sum / samples.size()));
}

void Scale(std::vector<float>& samples, float gain) {
  for (float& x : samples) x *= gain;
}

void NormalizePeak(std::vector<float>& samples, float peak) {
  const float current = Peak(samples);
  if (current > 0) Scale(samples, peak / current);
}

void NormalizeRms(std::vector<float>& samples, float rms) {
  const float current = Rms(samples);
  if (current > 0) Scale(samples, rms / current);
}

void Saturate(std::vector<float>& samples, float drive) {
  if (drive <= 0) return;
  const float norm = 1.0f / std::tanh(drive);
  // With drive 2, an input of 0.5 gives tanh(1) / tanh(2) = 0.79: quiet parts come up while 1
  // stays 1.
  for (float& x : samples) x = std::clamp(norm * std::tanh(drive * x), -1.0f, 1.0f);
}

void Fade(std::vector<float>& samples, float in, float out, int sampleRate) {
  const std::size_t n = samples.size();
  // Each ramp is cut to the buffer's length; where the two overlap, both gains apply.
  const std::size_t fadeIn = std::min(n, static_cast<std::size_t>(std::max(0.0f, in) * sampleRate));
  const std::size_t fadeOut = std::min(n, static_cast<std::size_t>(std::max(0.0f, out) * sampleRate));
  for (std::size_t i = 0; i < fadeIn; ++i) samples[i] *= static_cast<float>(i) / fadeIn;
  for (std::size_t i = 0; i < fadeOut; ++i) samples[n - 1 - i] *= static_cast<float>(i) / fadeOut;
}

}  // namespace content::synth
