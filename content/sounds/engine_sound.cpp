#include "content/sounds/engine_sound.h"

#include <algorithm>
#include <cmath>

#include "content/sounds/synth_dsp.h"
#include "engine/core/log.h"

namespace content {

using synth::Biquad;

namespace {

constexpr float kLayerRms = 0.2f;    // every layer at one loudness, so cross-fades hold the level
constexpr float kLayerPeak = 0.97f;  // headroom kept after the layer is levelled

// The open end of the pipe reflects each pulse back inverted and a little duller: a feedback comb
// with a low-pass in its loop, which rings at odd multiples of 1 / (2 * delay).
void PipeResonance(std::vector<float>& x, bool loop, std::size_t delay, float feedback, float damping, int sampleRate) {
  if (delay == 0) return;
  std::vector<float> ring(delay, 0.0f);
  std::size_t at = 0;
  synth::OnePole dull = synth::OnePole::At(damping, sampleRate);
  synth::Filter(x, loop, [&](float in) {
    const float y = in - feedback * dull.Process(ring[at]);
    ring[at] = y;
    at = (at + 1) % delay;
    return y;
  });
}

}  // namespace

std::vector<float> RenderFirings(const EngineSoundSettings& voice, std::span<const EngineFiring> firings,
                                 std::size_t frames, bool loop, engine::Random& random, int sampleRate) {
  std::vector<float> pulses(frames, 0.0f);
  std::vector<float> bursts(frames, 0.0f);  // envelope of the combustion noise
  const double rise = 0.00035 * sampleRate;
  std::vector<float> grain, burst;
  for (const EngineFiring& f : firings) {
    if (f.strength <= 0) continue;
    // Exhaust pulse: a sharp rise as the valve opens, then a decay over part of the interval (but
    // no longer than a pipe rings, however slowly the engine turns).
    const double decay = std::clamp(voice.pulseDecay * f.interval, 0.0006 * sampleRate, 0.012 * sampleRate);
    const double noiseDecay = std::clamp(0.35 * f.interval, 0.0008 * sampleRate, 0.015 * sampleRate);
    const double first = std::ceil(f.time);
    const auto length = static_cast<std::size_t>(std::max(6 * decay, 5 * noiseDecay)) + 1;
    grain.resize(length);
    burst.resize(length);
    // The exponentials step by one factor per sample from the firing's sub-sample start.
    const double t0 = first - f.time;
    double r = std::exp(-t0 / rise), r2 = std::exp(-t0 / (0.5 * rise));
    double d = std::exp(-t0 / decay), dn = std::exp(-t0 / noiseDecay);
    const double rStep = std::exp(-1 / rise), r2Step = std::exp(-1 / (0.5 * rise));
    const double dStep = std::exp(-1 / decay), dnStep = std::exp(-1 / noiseDecay);
    for (std::size_t j = 0; j < length; ++j) {
      grain[j] = static_cast<float>((1 - r) * d);
      burst[j] = static_cast<float>((1 - r2) * dn);
      r *= rStep, r2 *= r2Step, d *= dStep, dn *= dnStep;
    }
    const auto start = static_cast<std::ptrdiff_t>(first);
    synth::AddAt(pulses, start, grain, f.strength, loop);
    synth::AddAt(bursts, start, burst, f.strength, loop);
  }

  // The exhaust: header, pipe and muffler.
  std::vector<float> exhaust = pulses;
  const auto pipe = static_cast<std::size_t>(std::lround(voice.pipeDelay * sampleRate));
  PipeResonance(exhaust, loop, pipe, std::clamp(voice.pipeFeedback, 0.0f, 0.9f), 2500, sampleRate);
  PipeResonance(exhaust, loop, std::max<std::size_t>(1, pipe * 3 / 8), -0.3f, 4000, sampleRate);
  synth::Filter(exhaust, loop, Biquad::Peak(voice.mufflerFrequency, 1.2f, voice.mufflerGain, sampleRate));
  const float exhaustRms = synth::Rms(exhaust);

  // Combustion noise: a hard crackle at the start of every firing.
  std::vector<float> combustion = synth::WhiteNoise(frames, random);
  for (std::size_t i = 0; i < frames; ++i) combustion[i] *= bursts[i];
  {
    std::vector<float> upper = combustion;
    synth::Filter(combustion, loop, Biquad::BandPass(1700, 0.9f, sampleRate));
    synth::Filter(upper, loop, Biquad::BandPass(3600, 1.4f, sampleRate));
    for (std::size_t i = 0; i < frames; ++i) combustion[i] += 0.5f * upper[i];
  }

  // Intake roar: a broad band of noise that swells with the firing rhythm.
  std::vector<float> intake = synth::WhiteNoise(frames, random);
  std::vector<float> swell = bursts;
  synth::Filter(swell, loop, Biquad::LowPass(30, 0.7f, sampleRate));
  for (std::size_t i = 0; i < frames; ++i) intake[i] *= std::max(0.0f, swell[i]);
  synth::Filter(intake, loop, Biquad::BandPass(650, 0.7f, sampleRate));

  const float combustionRms = synth::Rms(combustion), intakeRms = synth::Rms(intake);
  const float cGain = combustionRms > 0 ? voice.combustionNoise * exhaustRms / combustionRms : 0.0f;
  const float iGain = intakeRms > 0 ? voice.intakeNoise * exhaustRms / intakeRms : 0.0f;
  std::vector<float> out(frames);
  for (std::size_t i = 0; i < frames; ++i) out[i] = exhaust[i] + cGain * combustion[i] + iGain * intake[i];

  synth::Filter(out, loop, Biquad::LowPass(voice.brightness, 0.707f, sampleRate));
  synth::Filter(out, loop, Biquad::HighPass(15, 0.707f, sampleRate));  // no DC from the one-sided pulses
  return out;
}

std::vector<EngineFiring> FiringsAlong(std::span<const float> rpm, int cylinders, int sampleRate) {
  std::vector<EngineFiring> firings;
  if (sampleRate <= 0 || cylinders <= 0) return firings;
  double phase = 0;  // firings so far
  for (std::size_t i = 0; i < rpm.size(); ++i) {
    if (rpm[i] <= 1) continue;
    const double perSample = rpm[i] * cylinders / 120.0 / sampleRate;
    const double next = phase + perSample;
    if (std::floor(next) > std::floor(phase)) {
      const double time = static_cast<double>(i) + (std::floor(next) - phase) / perSample;
      firings.push_back({time, 1.0 / perSample, 1.0f});
    }
    phase = next;
  }
  return firings;
}

EngineLayer MakeEngineLayer(const EngineSoundSettings& settings, std::uint64_t seed, int sampleRate, std::string name) {
  EngineSoundSettings s = settings;
  if (s.cylinders < 1 || s.cylinders > 16) {
    engine::Log::Error("engine sound {0}: {1} cylinders (1 to 16 expected); using 4", name, s.cylinders);
    s.cylinders = 4;
  }
  if (!(s.rpm > 0)) {
    engine::Log::Error("engine sound {0}: bad rpm {1}; using 1000", name, s.rpm);
    s.rpm = 1000;
  }
  if (sampleRate <= 0) {
    engine::Log::Error("engine sound {0}: bad sample rate {1}; using 48000", name, sampleRate);
    sampleRate = 48000;
  }
  engine::Random random(seed);

  const double cycleSamples = 120.0 * sampleRate / s.rpm;
  const double cycles = std::max(1.0, std::round(std::max(0.0f, s.length) * sampleRate / cycleSamples));
  const std::size_t frames = synth::Frames(cycles * cycleSamples / sampleRate, sampleRate);
  const double interval = static_cast<double>(frames) / (cycles * s.cylinders);

  std::vector<float> offset(static_cast<std::size_t>(s.cylinders)), strength(offset.size());
  for (std::size_t c = 0; c < offset.size(); ++c) {
    offset[c] = s.unevenness * random.Range(-1.0f, 1.0f);
    strength[c] = 1 + s.cylinderSpread * random.Range(-1.0f, 1.0f);
  }
  std::vector<EngineFiring> firings;
  for (int cycle = 0; cycle < static_cast<int>(cycles); ++cycle) {
    for (std::size_t c = 0; c < offset.size(); ++c) {
      const double slot = static_cast<double>(cycle) * s.cylinders + static_cast<double>(c) + 0.5 + offset[c];
      firings.push_back({slot * interval, interval, strength[c] * (1 + s.fireJitter * random.Range(-1.0f, 1.0f))});
    }
  }

  std::vector<float> samples = RenderFirings(s, firings, frames, true, random, sampleRate);
  synth::NormalizePeak(samples, 1);
  synth::Saturate(samples, s.drive);
  synth::NormalizeRms(samples, kLayerRms);
  if (synth::Peak(samples) > kLayerPeak) synth::NormalizePeak(samples, kLayerPeak);

  EngineLayer layer;
  layer.baseRpm = static_cast<float>(120.0 * sampleRate * cycles / static_cast<double>(frames));
  layer.clip = engine::AudioClip::FromSamples(std::move(samples), 1, sampleRate, std::move(name));
  return layer;
}

EngineSoundSettings EngineLayerPreset(int cylinders, int layer, float baseRpm) {
  layer = std::clamp(layer, 0, 2);
  EngineSoundSettings s;
  s.cylinders = cylinders;
  const float rpm[] = {1000, 3000, 6000};
  s.rpm = rpm[layer];
  // Idle is lumpy and soft; high revs are even, bright and gritty.
  const float uneven[] = {0.07f, 0.03f, 0.015f};
  const float spread[] = {0.25f, 0.12f, 0.08f};
  const float decay[] = {0.2f, 0.16f, 0.13f};
  const float combustion[] = {0.18f, 0.28f, 0.38f};
  const float intake[] = {0.03f, 0.1f, 0.2f};
  const float drive[] = {1.2f, 1.8f, 2.6f};
  s.unevenness = uneven[layer];
  s.cylinderSpread = spread[layer];
  s.pulseDecay = decay[layer];
  s.combustionNoise = combustion[layer];
  s.intakeNoise = intake[layer];
  s.drive = drive[layer];
  if (cylinders <= 2) {
    // A twin: two big pulses a cycle, lopsided like a V's firing gap, through short, barely silenced
    // pipes: a bark that sharpens with the revs.
    const float bright[] = {1400, 2800, 4600};
    s.brightness = bright[layer];
    s.pipeDelay = 0.0045f;
    s.pipeFeedback = 0.55f;
    s.mufflerFrequency = 85;
    s.mufflerGain = 6;
    s.unevenness = 0.1f;
    s.pulseDecay *= 0.8f;
    s.drive *= 1.3f;
  } else if (cylinders >= 6) {
    // A six: shorter pipes, a tighter muffler, smoother and brighter.
    const float bright[] = {1500, 2800, 4200};
    s.brightness = bright[layer];
    s.pipeDelay = 0.0055f;
    s.pipeFeedback = 0.45f;
    s.mufflerFrequency = 135;
    s.unevenness *= 0.7f;
    s.cylinderSpread *= 0.8f;
  } else {
    const float bright[] = {1200, 2300, 3600};
    s.brightness = bright[layer];
    s.pipeDelay = 0.0075f;
    s.pipeFeedback = 0.5f;
    s.mufflerFrequency = 95;
  }
  if (baseRpm > 0) {
    // Played back k times faster, every frequency of the render rises by k: render them k times lower.
    const float k = s.rpm / baseRpm;
    s.rpm = baseRpm;
    s.brightness /= k;
    s.mufflerFrequency /= k;
    s.pipeDelay *= k;
  }
  return s;
}

}  // namespace content
