#include "content/sounds/car_sounds.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "content/sounds/engine_sound.h"
#include "content/sounds/synth_dsp.h"
#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/core/random.h"

namespace content {

using synth::Biquad;
using synth::kTwoPi;

namespace {

constexpr float kLoopRms = 0.2f;  // loops sit at one loudness; the components set their volumes
constexpr float kLoopPeak = 0.97f;

int CheckRate(int sampleRate, const char* what) {
  if (sampleRate > 0) return sampleRate;
  engine::Log::Error("{0}: bad sample rate {1}; using 48000", what, sampleRate);
  return 48000;
}

// 0, 1 or 2; anything else logs an error and counts as light.
int StrengthIndex(SoundStrength strength, const char* what) {
  const int s = static_cast<int>(strength);
  if (s >= 0 && s < kSoundStrengthCount) return s;
  engine::Log::Error("{0}: no strength {1}; using light", what, s);
  return 0;
}

engine::AudioClip Finish(std::vector<float> samples, int sampleRate, std::string name) {
  return engine::AudioClip::FromSamples(std::move(samples), 1, sampleRate, std::move(name));
}

// Levels a loop and keeps it clear of full scale.
engine::AudioClip FinishLoop(std::vector<float> samples, int sampleRate, std::string name, float rms = kLoopRms) {
  synth::NormalizeRms(samples, rms);
  if (synth::Peak(samples) > kLoopPeak) synth::NormalizePeak(samples, kLoopPeak);
  return Finish(std::move(samples), sampleRate, std::move(name));
}

// A one-shot at `peak`, ramped at both ends so it neither clicks on nor off.
engine::AudioClip FinishOneShot(std::vector<float> samples, int sampleRate, std::string name, float peak,
                                float fadeOut = 0.05f) {
  synth::Fade(samples, 0.0005f, fadeOut, sampleRate);
  synth::NormalizePeak(samples, peak);
  return Finish(std::move(samples), sampleRate, std::move(name));
}

double Seconds(std::size_t i, int sampleRate) {
  return static_cast<double>(i) / sampleRate;
}

// Slow frequency or level wander: a few sines. In a loop their rates are snapped to whole cycles.
class Wobble {
 public:
  Wobble(engine::Random& random, std::initializer_list<std::pair<double, double>> rateAndDepth, std::size_t frames,
         bool loop, int sampleRate)
      : frames_(frames), sampleRate_(sampleRate) {
    for (const auto& [rate, depth] : rateAndDepth) {
      const double f = loop ? synth::SnapToLoop(rate, frames, sampleRate) : rate;
      parts_.push_back({f, depth, kTwoPi * random.Value()});
    }
  }
  // 1 + the sum of the parts, per sample.
  std::vector<double> Gains() const {
    std::vector<double> g(frames_, 1.0);
    ForEachPart([&](const Part& p, std::size_t i, double s) { g[i] += p.depth * s; });
    return g;
  }
  // Phase (radians) per sample of a tone at `base` Hz whose frequency follows Gains(): the integral
  // in closed form, so a loop's tone comes round exactly.
  std::vector<double> Phases(double base) const {
    std::vector<double> phase(frames_);
    for (std::size_t i = 0; i < frames_; ++i) phase[i] = kTwoPi * base * Seconds(i, sampleRate_);
    ForEachPart([&](const Part& p, std::size_t i, double s) {
      phase[i] += base * p.depth / p.frequency * (s - std::sin(p.phase));
    });
    return phase;
  }

 private:
  struct Part {
    double frequency, depth, phase;
  };
  // Calls f(part, sample, sin(2 pi frequency t + phase)) for every sample, by a rotating phasor.
  template <typename F>
  void ForEachPart(F&& f) const {
    for (const Part& p : parts_) {
      const double w = kTwoPi * p.frequency / sampleRate_;
      const double cw = std::cos(w), sw = std::sin(w);
      double re = std::cos(p.phase), im = std::sin(p.phase);
      for (std::size_t i = 0; i < frames_; ++i) {
        f(p, i, im);
        const double next = re * cw - im * sw;
        im = re * sw + im * cw;
        re = next;
      }
    }
  }

  std::vector<Part> parts_;
  std::size_t frames_;
  int sampleRate_;
};

// A tone gliding exponentially from `from` to `to` Hz (time constant `glide` s) and decaying with
// time constant `decay` s: thuds, booms and falling whistles.
void AddSweep(std::vector<float>& out, double start, float from, float to, float glide, float decay, float gain,
              float length, int sampleRate) {
  const auto first = static_cast<std::size_t>(std::max(0.0, std::ceil(start * sampleRate)));
  const std::size_t count = synth::Frames(length, sampleRate);
  for (std::size_t j = 0; j < count && first + j < out.size(); ++j) {
    const double t = Seconds(first + j, sampleRate) - start;
    const double phase = kTwoPi * (to * t + (from - to) * glide * (1 - std::exp(-t / glide)));
    const double envelope = (1 - std::exp(-t / 0.0015)) * std::exp(-t / decay);
    out[first + j] += static_cast<float>(gain * envelope * std::sin(phase));
  }
}

// Scattered noise grains: `count` of them, times from `timeOf` (samples), each band-passed at a
// frequency from [fLow, fHigh] (log-uniform) with a decay from [dLow, dHigh] s. Gains are squared
// uniform draws, so most grains are small and a few stand out.
template <typename TimeOf>
void AddGrains(std::vector<float>& out, engine::Random& random, int count, TimeOf&& timeOf, float fLow, float fHigh,
               float dLow, float dHigh, float q, float gain, bool loop, int sampleRate) {
  for (int k = 0; k < count; ++k) {
    const double at = timeOf(k);
    const float f = fLow * std::pow(fHigh / fLow, random.Value());
    const float decay = random.Range(dLow, dHigh);
    const float g = gain * (0.15f + 0.85f * random.Value() * random.Value());
    const std::vector<float> grain = synth::NoiseGrain(random, 6 * decay + 0.001f, 0.0001f, decay, f, q, sampleRate);
    synth::AddAt(out, static_cast<std::ptrdiff_t>(at), grain, g, loop);
  }
}

// Grains spread evenly at random over a loop, `density` per second.
void AddLoopGrains(std::vector<float>& out, engine::Random& random, float density, float fLow, float fHigh, float dLow,
                   float dHigh, float q, float gain, int sampleRate) {
  const int count = static_cast<int>(density * out.size() / sampleRate);
  const float frames = static_cast<float>(out.size());
  AddGrains(
      out, random, count, [&](int) { return random.Range(0.0f, frames); }, fLow, fHigh, dLow, dHigh, q, gain, true,
      sampleRate);
}

// Noise through one filter, as a loop or a one-shot.
std::vector<float> ShapedNoise(std::size_t frames, engine::Random& random, Biquad filter, bool loop) {
  std::vector<float> noise = synth::WhiteNoise(frames, random);
  synth::Filter(noise, loop, filter);
  return noise;
}

void Mix(std::vector<float>& out, const std::vector<float>& in, float gain) {
  for (std::size_t i = 0; i < out.size() && i < in.size(); ++i) out[i] += gain * in[i];
}

// A low rumble of the tyre on the road: the base of every rolling and skidding sound.
std::vector<float> Rumble(std::size_t frames, engine::Random& random, float cutoff, int sampleRate) {
  std::vector<float> rumble = ShapedNoise(frames, random, Biquad::LowPass(cutoff, 0.9f, sampleRate), true);
  synth::Filter(rumble, true, Biquad::LowPass(cutoff * 1.5f, 0.6f, sampleRate));
  synth::Filter(rumble, true, Biquad::Peak(210, 3, 5, sampleRate));  // the air cavity of the tyre
  synth::Filter(rumble, true, Biquad::HighPass(30, 0.7f, sampleRate));
  synth::NormalizeRms(rumble, 1);
  return rumble;
}

void ApplyGain(std::vector<float>& x, const Wobble& wobble) {
  const std::vector<double> gains = wobble.Gains();
  for (std::size_t i = 0; i < x.size() && i < gains.size(); ++i) x[i] *= static_cast<float>(gains[i]);
}

}  // namespace

const char* SurfaceName(TyreSurface surface) {
  switch (surface) {
    case TyreSurface::Asphalt:
      return "asphalt";
    case TyreSurface::Gravel:
      return "gravel";
    case TyreSurface::Dirt:
      return "dirt";
    case TyreSurface::Sand:
      return "sand";
  }
  return "asphalt";
}

const char* StrengthName(SoundStrength strength) {
  switch (strength) {
    case SoundStrength::Light:
      return "light";
    case SoundStrength::Medium:
      return "medium";
    case SoundStrength::Heavy:
      return "heavy";
  }
  return "light";
}

engine::AudioClip MakeTurboWhistle(std::uint64_t seed, int sampleRate) {
  sampleRate = CheckRate(sampleRate, "turbo whistle");
  engine::Random random(seed);
  const std::size_t frames = synth::Frames(0.5, sampleRate);
  const double base = synth::SnapToLoop(3200, frames, sampleRate);
  const Wobble pitch(random, {{4, 0.004}, {9, 0.002}}, frames, true, sampleRate);
  const Wobble level(random, {{6, 0.08}, {14, 0.04}}, frames, true, sampleRate);
  // Blade-pass tone, a little of its octave, and the air rushing through the compressor around it.
  std::vector<float> air =
      ShapedNoise(frames, random, Biquad::BandPass(static_cast<float>(base), 12, sampleRate), true);
  synth::NormalizeRms(air, 0.35f);
  std::vector<float> hiss = ShapedNoise(frames, random, Biquad::HighPass(5000, 0.7f, sampleRate), true);
  synth::NormalizeRms(hiss, 0.06f);
  const std::vector<double> phases = pitch.Phases(base), levels = level.Gains();
  std::vector<float> out(frames);
  for (std::size_t i = 0; i < frames; ++i) {
    const double s = std::sin(phases[i]), c = std::cos(phases[i]);
    out[i] = static_cast<float>(levels[i] * s * (1 + 0.24 * c)) + air[i] + hiss[i];  // with a little octave
  }
  return FinishLoop(std::move(out), sampleRate, "turbo-whistle", 0.15f);
}

engine::AudioClip MakeTurboBlowOff(std::uint64_t seed, int sampleRate) {
  sampleRate = CheckRate(sampleRate, "turbo blow-off");
  engine::Random random(seed);
  std::vector<float> out(synth::Frames(0.8, sampleRate), 0.0f);
  // The hiss: noise through a band that slides down as the pressure falls. The filter is
  // re-tuned every 32 samples, which is smooth at these rates.
  Biquad band = Biquad::BandPass(3500, 0.9f, sampleRate);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double t = Seconds(i, sampleRate);
    if (i % 32 == 0) {
      const auto centre = static_cast<float>(900 + 2600 * std::exp(-t / 0.18));
      band.Retune(Biquad::BandPass(centre, 0.9f, sampleRate));
    }
    const double envelope = (1 - std::exp(-t / 0.008)) * (0.75 * std::exp(-t / 0.16) + 0.25 * std::exp(-t / 0.35));
    out[i] = static_cast<float>(envelope) * band.Process(random.Range(-1.0f, 1.0f));
  }
  synth::NormalizePeak(out, 1);
  AddSweep(out, 0.004, 4200, 1300, 0.22f, 0.16f, 0.3f, 0.75f, sampleRate);
  // The valve snapping open.
  synth::AddAt(out, 0, synth::NoiseGrain(random, 0.012f, 0.0001f, 0.0015f, 2200, 2, sampleRate), 0.5f, false);
  return FinishOneShot(std::move(out), sampleRate, "turbo-blow-off", 0.8f, 0.08f);
}

engine::AudioClip MakeBoost(std::uint64_t seed, int sampleRate) {
  sampleRate = CheckRate(sampleRate, "boost");
  engine::Random random(seed);
  const std::size_t frames = synth::Frames(1.0, sampleRate);
  std::vector<float> low = ShapedNoise(frames, random, Biquad::BandPass(2400, 0.6f, sampleRate), true);
  std::vector<float> high = ShapedNoise(frames, random, Biquad::BandPass(5600, 1.0f, sampleRate), true);
  synth::Filter(low, true, Biquad::HighPass(700, 0.7f, sampleRate));
  synth::NormalizeRms(low, 1);
  synth::NormalizeRms(high, 1);
  // The rush breathes a little: level and brightness drift against each other.
  const Wobble swell(random, {{2, 0.08}, {5, 0.05}}, frames, true, sampleRate);
  const Wobble tilt(random, {{3, 0.25}}, frames, true, sampleRate);
  const std::vector<double> swells = swell.Gains(), tilts = tilt.Gains();
  std::vector<float> out(frames);
  for (std::size_t i = 0; i < frames; ++i)
    out[i] = static_cast<float>(swells[i] * (low[i] + 0.45 * tilts[i] * high[i]));
  return FinishLoop(std::move(out), sampleRate, "boost", 0.15f);
}

engine::AudioClip MakeBackfire(int variant, std::uint64_t seed, int sampleRate) {
  sampleRate = CheckRate(sampleRate, "backfire");
  if (variant < 0 || variant > 2) {
    engine::Log::Error("backfire: no variant {0} (0 to 2); using 0", variant);
    variant = 0;
  }
  engine::Random random(seed);
  std::vector<float> out(synth::Frames(0.45, sampleRate), 0.0f);
  // A pop: a crack of unburnt fuel going off in the pipe, and the pipe's boom.
  auto pop = [&](double at, float strength) {
    const auto start = static_cast<std::ptrdiff_t>(at * sampleRate);
    synth::AddAt(out, start, synth::NoiseGrain(random, 0.05f, 0.0002f, 0.005f, 0, 0, sampleRate), strength, false);
    AddSweep(out, at, 220, 65, 0.012f, 0.045f, 0.9f * strength, 0.3f, sampleRate);
  };
  if (variant == 0) {
    pop(0.002, 1);
  } else if (variant == 1) {
    pop(0.002, 1);
    pop(0.07 + 0.02 * random.Value(), 0.65f);
  } else {
    double at = 0.002;
    for (int k = 0; k < 6 && at < 0.33; ++k) {
      pop(at, random.Range(0.35f, 0.9f));
      at += random.Range(0.025f, 0.06f);
    }
  }
  synth::Filter(out, false, Biquad::Peak(170, 1.5f, 6, sampleRate));
  synth::Filter(out, false, Biquad::LowPass(5000, 0.7f, sampleRate));
  synth::NormalizePeak(out, 1);
  synth::Saturate(out, 2.5f);
  const float peaks[] = {0.9f, 0.8f, 0.75f};
  return FinishOneShot(std::move(out), sampleRate, engine::Format("backfire-{0}", variant + 1), peaks[variant]);
}

engine::AudioClip MakeStarter(int cylinders, std::uint64_t seed, int sampleRate) {
  sampleRate = CheckRate(sampleRate, "starter");
  cylinders = std::clamp(cylinders, 1, 16);
  engine::Random random(seed);
  constexpr double kCatch = 0.85;  // s: the first firing
  constexpr float kCrankRpm = 220, kFlareRpm = 1500, kIdleRpm = 850;
  std::vector<float> crank(synth::Frames(1.7, sampleRate), 0.0f);
  const std::size_t frames = crank.size();

  // Cranking: the starter's gear whine, dragged down on every compression stroke.
  const double compressions = cylinders * kCrankRpm / 120.0;  // per second
  std::vector<float> brushes = ShapedNoise(frames, random, Biquad::BandPass(3000, 1.5f, sampleRate), false);
  synth::NormalizeRms(brushes, 0.08f);
  std::vector<float> chuffs = ShapedNoise(frames, random, Biquad::LowPass(350, 0.8f, sampleRate), false);
  synth::NormalizeRms(chuffs, 0.6f);
  double phase = 0;
  for (std::size_t i = 0; i < frames; ++i) {
    const double t = Seconds(i, sampleRate);
    const double spinUp = std::min(1.0, t / 0.08);
    double load = 0.5 - 0.5 * std::cos(kTwoPi * compressions * t);  // 1 at each compression
    const double speed = spinUp * (1.0 - 0.22 * load) * (t > kCatch ? 1.0 + 2.0 * (t - kCatch) : 1.0);
    phase += kTwoPi * 560.0 * speed / sampleRate;
    const double s = std::sin(phase), c = std::cos(phase);
    const double gear = s * (1 + c + 0.25 * (3 - 4 * s * s));              // sin p + 0.5 sin 2p + 0.25 sin 3p
    const double off = t < kCatch ? 1.0 : std::exp(-(t - kCatch) / 0.05);  // the pinion lets go
    const double level = off * spinUp * (0.55 + 0.45 * load);
    crank[i] = static_cast<float>(level * (0.3 * gear + brushes[i]) + off * load * load * chuffs[i]);
  }
  // The solenoid clacking in.
  synth::AddAt(crank, 0, synth::NoiseGrain(random, 0.02f, 0.0001f, 0.002f, 2500, 1.5f, sampleRate), 1.5f, false);
  synth::AddMode(crank, 0, 1150, 0.012f, 0.6f, 0.06f, sampleRate);
  synth::NormalizePeak(crank, 0.45f);

  // The engine: catches weakly, flares and settles to idle.
  std::vector<float> rpm(frames, 0.0f);
  for (std::size_t i = 0; i < frames; ++i) {
    const double t = Seconds(i, sampleRate) - kCatch;
    if (t < 0) continue;
    const double flare = kCrankRpm + (kFlareRpm - kCrankRpm) * (1 - std::exp(-t / 0.09));
    const double settle = std::clamp((t - 0.2) / 0.5, 0.0, 1.0);
    rpm[i] = static_cast<float>(flare + (kIdleRpm - kFlareRpm) * settle * settle * (3 - 2 * settle));
  }
  std::vector<EngineFiring> firings = FiringsAlong(rpm, cylinders, sampleRate);
  for (std::size_t k = 0; k < firings.size(); ++k)
    firings[k].strength = k < 3 ? random.Range(0.35f, 0.7f) : random.Range(0.9f, 1.1f);
  const EngineSoundSettings voice = EngineLayerPreset(cylinders, 0);
  std::vector<float> engineRun = RenderFirings(voice, firings, frames, false, random, sampleRate);
  synth::NormalizePeak(engineRun, 1);
  synth::Saturate(engineRun, 1.5f);

  Mix(crank, engineRun, 0.9f);
  return FinishOneShot(std::move(crank), sampleRate, engine::Format("starter-{0}cyl", cylinders), 0.85f, 0.3f);
}

engine::AudioClip MakeEngineStop(int cylinders, std::uint64_t seed, int sampleRate) {
  sampleRate = CheckRate(sampleRate, "engine stop");
  cylinders = std::clamp(cylinders, 1, 16);
  engine::Random random(seed);
  constexpr double kRunDown = 0.75;  // s from idle to standstill
  std::vector<float> rpm(synth::Frames(1.2, sampleRate), 0.0f);
  const std::size_t frames = rpm.size();
  for (std::size_t i = 0; i < frames; ++i) {
    const double t = Seconds(i, sampleRate);
    if (t < kRunDown) rpm[i] = static_cast<float>(850 * std::pow(1 - t / kRunDown, 0.6));
  }
  std::vector<EngineFiring> firings = FiringsAlong(rpm, cylinders, sampleRate);
  // The ignition is off: what is left in the cylinders burns unevenly and less and less often.
  for (EngineFiring& f : firings) {
    const double t = f.time / sampleRate;
    const double fade = std::max(0.0, 1 - t / kRunDown);
    const bool misfire = random.Value() > 0.25 + 0.75 * fade;
    f.strength = misfire ? 0.0f : static_cast<float>(fade * random.Range(0.4f, 1.1f) + 0.1f);
  }
  const EngineSoundSettings voice = EngineLayerPreset(cylinders, 0);
  std::vector<float> out = RenderFirings(voice, firings, frames, false, random, sampleRate);
  synth::NormalizePeak(out, 1);
  // The engine rocking back on its mounts, and what rattles with it.
  AddSweep(out, kRunDown, 70, 45, 0.03f, 0.05f, 0.35f, 0.3f, sampleRate);
  std::vector<float> thud = synth::NoiseGrain(random, 0.1f, 0.0005f, 0.015f, 0, 0, sampleRate);
  synth::Filter(thud, false, Biquad::LowPass(500, 0.7f, sampleRate));
  synth::AddAt(out, static_cast<std::ptrdiff_t>(kRunDown * sampleRate), thud, 1.2f, false);
  for (int k = 0; k < 4; ++k) {
    // One draw per statement: the order of draws must not hang on the order arguments are evaluated in.
    const double at = kRunDown + 0.02 + 0.12 * random.Value();
    const float gain = 0.12f * random.Value();
    const float pitch = random.Range(1800, 4000);
    const std::vector<float> rattle = synth::NoiseGrain(random, 0.01f, 0.0001f, 0.0015f, pitch, 3, sampleRate);
    synth::AddAt(out, static_cast<std::ptrdiff_t>(at * sampleRate), rattle, gain, false);
  }
  synth::Saturate(out, 1.2f);
  return FinishOneShot(std::move(out), sampleRate, engine::Format("engine-stop-{0}cyl", cylinders), 0.8f, 0.1f);
}

engine::AudioClip MakeTyreRoll(TyreSurface surface, std::uint64_t seed, int sampleRate) {
  sampleRate = CheckRate(sampleRate, "tyre roll");
  engine::Random random(seed);
  const std::size_t frames = synth::Frames(1.0, sampleRate);
  std::vector<float> out(frames, 0.0f);
  switch (surface) {
    case TyreSurface::Asphalt: {
      // Rumble plus a faint hum of the tread, swelling with the road's texture.
      Mix(out, Rumble(frames, random, 160, sampleRate), 1);
      std::vector<float> tread = ShapedNoise(frames, random, Biquad::BandPass(850, 1.2f, sampleRate), true);
      synth::NormalizeRms(tread, 0.12f);
      Mix(out, tread, 1);
      ApplyGain(out, Wobble(random, {{3, 0.12}, {7, 0.08}, {13, 0.05}}, frames, true, sampleRate));
      break;
    }
    case TyreSurface::Gravel:
      // Stones crunching and ticking under the tread, on a rumble.
      Mix(out, Rumble(frames, random, 220, sampleRate), 0.04f);
      AddLoopGrains(out, random, 420, 900, 4500, 0.0008f, 0.003f, 1.2f, 0.5f, sampleRate);
      AddLoopGrains(out, random, 60, 300, 900, 0.003f, 0.008f, 1.0f, 0.6f, sampleRate);
      synth::Filter(out, true, Biquad::LowPass(5500, 0.7f, sampleRate));
      break;
    case TyreSurface::Dirt:
      // Packed earth: softer, lower clods and a heavier rumble.
      Mix(out, Rumble(frames, random, 200, sampleRate), 0.06f);
      AddLoopGrains(out, random, 180, 300, 1400, 0.002f, 0.007f, 1.0f, 0.6f, sampleRate);
      AddLoopGrains(out, random, 120, 1200, 2800, 0.0008f, 0.002f, 1.5f, 0.2f, sampleRate);
      synth::Filter(out, true, Biquad::LowPass(3200, 0.7f, sampleRate));
      break;
    case TyreSurface::Sand: {
      // Sand hushes: a dull hiss made of very many tiny grains.
      std::vector<float> hush = ShapedNoise(frames, random, Biquad::BandPass(700, 0.5f, sampleRate), true);
      synth::NormalizeRms(hush, 0.05f);
      Mix(out, hush, 1);
      AddLoopGrains(out, random, 900, 600, 2200, 0.0008f, 0.002f, 0.8f, 0.18f, sampleRate);
      Mix(out, Rumble(frames, random, 150, sampleRate), 0.03f);
      synth::Filter(out, true, Biquad::LowPass(2200, 0.7f, sampleRate));
      ApplyGain(out, Wobble(random, {{2, 0.1}, {5, 0.06}}, frames, true, sampleRate));
      break;
    }
  }
  return FinishLoop(std::move(out), sampleRate, engine::Format("tyre-roll-{0}", SurfaceName(surface)));
}

engine::AudioClip MakeTyreSkid(TyreSurface surface, std::uint64_t seed, int sampleRate) {
  sampleRate = CheckRate(sampleRate, "tyre skid");
  engine::Random random(seed);
  const std::size_t frames = synth::Frames(1.0, sampleRate);
  std::vector<float> out(frames, 0.0f);
  switch (surface) {
    case TyreSurface::Asphalt: {
      // Rubber squealing: a bright, buzzy tone whose pitch and level wobble as the tyre stick-slips,
      // a second tyre off in pitch, rough noise round the squeal, and scrubbing hiss.
      struct Voice {
        double base, gain;
      };
      const Voice voices[] = {{synth::SnapToLoop(1020, frames, sampleRate), 1.0},
                              {synth::SnapToLoop(1470, frames, sampleRate), 0.35}};
      for (const Voice& v : voices) {
        const Wobble pitch(random, {{3.5, 0.025}, {8, 0.012}, {1, 0.02}}, frames, true, sampleRate);
        const Wobble level(random, {{5, 0.25}, {11, 0.12}}, frames, true, sampleRate);
        const std::vector<double> phases = pitch.Phases(v.base), levels = level.Gains();
        for (std::size_t i = 0; i < frames; ++i) {
          // Four harmonics from one sine and cosine: sin 2p = 2 s c, sin 3p = s (3 - 4 s^2), sin 4p = 2 sin 2p cos 2p.
          const double s = std::sin(phases[i]), c = std::cos(phases[i]);
          const double s2 = 2 * s * c, c2 = 1 - 2 * s * s;
          const double tone = s + 0.45 * s2 + 0.22 * s * (3 - 4 * s * s) + 0.1 * 2 * s2 * c2;
          out[i] += static_cast<float>(v.gain * std::max(0.0, levels[i]) * tone);
        }
      }
      synth::NormalizeRms(out, 1);
      std::vector<float> rough = ShapedNoise(frames, random, Biquad::BandPass(1050, 5, sampleRate), true);
      synth::NormalizeRms(rough, 0.3f);
      std::vector<float> scrub = ShapedNoise(frames, random, Biquad::HighPass(2500, 0.7f, sampleRate), true);
      synth::NormalizeRms(scrub, 0.15f);
      Mix(out, rough, 1);
      Mix(out, scrub, 1);
      Mix(out, Rumble(frames, random, 160, sampleRate), 0.25f);
      break;
    }
    case TyreSurface::Gravel: {
      // Stones spraying off the tyre: dense bright grains over a rushing band.
      AddLoopGrains(out, random, 1100, 1800, 7000, 0.0005f, 0.002f, 1.2f, 0.55f, sampleRate);
      AddLoopGrains(out, random, 90, 500, 1500, 0.002f, 0.006f, 1.0f, 0.4f, sampleRate);
      std::vector<float> rush = ShapedNoise(frames, random, Biquad::BandPass(3500, 0.7f, sampleRate), true);
      synth::NormalizeRms(rush, 0.06f);
      Mix(out, rush, 1);
      Mix(out, Rumble(frames, random, 220, sampleRate), 0.03f);
      ApplyGain(out, Wobble(random, {{4, 0.15}, {9, 0.08}}, frames, true, sampleRate));
      synth::NormalizePeak(out, 1);
      synth::Saturate(out, 2.5f);  // the biggest stones crack rather than spike
      break;
    }
    case TyreSurface::Dirt: {
      // Earth scrubbed loose: a broad scrape of noise, flung clods and fine grit.
      std::vector<float> scrub = ShapedNoise(frames, random, Biquad::BandPass(1900, 0.6f, sampleRate), true);
      synth::NormalizeRms(scrub, 0.07f);
      Mix(out, scrub, 1);
      AddLoopGrains(out, random, 500, 1200, 5000, 0.0006f, 0.002f, 1.2f, 0.35f, sampleRate);
      AddLoopGrains(out, random, 80, 250, 800, 0.003f, 0.008f, 1.0f, 0.4f, sampleRate);
      Mix(out, Rumble(frames, random, 200, sampleRate), 0.04f);
      ApplyGain(out, Wobble(random, {{3, 0.15}, {7, 0.1}}, frames, true, sampleRate));
      break;
    }
    case TyreSurface::Sand: {
      // Sand thrown up: a loud, bright hiss with a fine grain in it.
      std::vector<float> hiss = ShapedNoise(frames, random, Biquad::BandPass(3000, 0.5f, sampleRate), true);
      synth::Filter(hiss, true, Biquad::HighPass(1200, 0.7f, sampleRate));
      synth::NormalizeRms(hiss, 0.08f);
      Mix(out, hiss, 1);
      AddLoopGrains(out, random, 1500, 2000, 6500, 0.0005f, 0.0015f, 1.0f, 0.15f, sampleRate);
      Mix(out, Rumble(frames, random, 150, sampleRate), 0.02f);
      ApplyGain(out, Wobble(random, {{2, 0.15}, {6, 0.08}}, frames, true, sampleRate));
      break;
    }
  }
  return FinishLoop(std::move(out), sampleRate, engine::Format("tyre-skid-{0}", SurfaceName(surface)));
}

engine::AudioClip MakeImpact(SoundStrength strength, std::uint64_t seed, int sampleRate) {
  sampleRate = CheckRate(sampleRate, "impact");
  strength = static_cast<SoundStrength>(StrengthIndex(strength, "impact"));
  engine::Random random(seed);
  const std::string name = engine::Format("impact-{0}", StrengthName(strength));
  switch (strength) {
    case SoundStrength::Light: {
      // A knock on a panel: a click and a few quickly damped modes.
      std::vector<float> out(synth::Frames(0.3, sampleRate), 0.0f);
      synth::AddAt(out, 0, synth::NoiseGrain(random, 0.02f, 0.0001f, 0.002f, 3000, 0.8f, sampleRate), 0.5f, false);
      const float modes[][3] = {{190, 0.03f, 1}, {430, 0.025f, 0.7f}, {1150, 0.015f, 0.4f}, {2300, 0.008f, 0.25f}};
      for (const auto& m : modes)
        synth::AddMode(out, 0, m[0] * random.Range(0.97f, 1.03f), m[1], m[2], 0.3f, sampleRate);
      return FinishOneShot(std::move(out), sampleRate, name, 0.35f);
    }
    case SoundStrength::Medium: {
      // A thud with rattle: body boom, panel modes, then loose parts chattering.
      std::vector<float> out(synth::Frames(0.7, sampleRate), 0.0f);
      AddSweep(out, 0, 110, 55, 0.03f, 0.07f, 1.0f, 0.5f, sampleRate);
      std::vector<float> thump = synth::NoiseGrain(random, 0.15f, 0.0003f, 0.03f, 0, 0, sampleRate);
      synth::Filter(thump, false, Biquad::LowPass(800, 0.7f, sampleRate));
      synth::AddAt(out, 0, thump, 2.0f, false);
      const float modes[][3] = {{150, 0.06f, 0.5f}, {380, 0.05f, 0.4f}, {920, 0.03f, 0.25f}, {1900, 0.015f, 0.15f}};
      for (const auto& m : modes)
        synth::AddMode(out, 0, m[0] * random.Range(0.97f, 1.03f), m[1], m[2], 0.5f, sampleRate);
      AddGrains(
          out, random, 26,
          [&](int) {
            const float u = random.Value();
            return (0.03 + 0.42 * u * u) * sampleRate;
          },
          2000, 5000, 0.001f, 0.003f, 3, 0.35f, false, sampleRate);
      return FinishOneShot(std::move(out), sampleRate, name, 0.6f);
    }
    case SoundStrength::Heavy: {
      // A crunch: a deep boom, metal crumpling (a dense burst of grains), ringing panels and debris.
      std::vector<float> out(synth::Frames(1.5, sampleRate), 0.0f);
      AddSweep(out, 0, 85, 38, 0.05f, 0.08f, 0.6f, 0.6f, sampleRate);
      std::vector<float> thump = synth::NoiseGrain(random, 0.3f, 0.0003f, 0.06f, 0, 0, sampleRate);
      synth::Filter(thump, false, Biquad::LowPass(600, 0.7f, sampleRate));
      synth::AddAt(out, 0, thump, 2.5f, false);
      AddGrains(
          out, random, 140,
          [&](int) {
            const float u = random.Value();
            return 0.3 * u * u * sampleRate;
          },
          800, 6000, 0.001f, 0.004f, 1.5f, 1.4f, false, sampleRate);
      // Inharmonic ring of bent sheet metal; each partial has a slightly detuned twin, so it beats.
      const float ratios[] = {1, 2.32f, 3.87f, 5.41f, 7.13f, 9.2f};
      const float ring = random.Range(380, 450);
      for (int k = 0; k < 6; ++k) {
        const float f = ring * ratios[k];
        const float decay = random.Range(0.35f, 0.9f) / (1 + 0.15f * k);
        const float gain = 0.22f / (1 + 0.6f * k);
        synth::AddMode(out, 0, f, decay, gain, 1.5f, sampleRate, kTwoPi * random.Value());
        synth::AddMode(out, 0, f * 1.004f, decay, 0.6f * gain, 1.5f, sampleRate, kTwoPi * random.Value());
      }
      AddGrains(
          out, random, 12, [&](int) { return random.Range(0.3f, 0.9f) * sampleRate; }, 1500, 4500, 0.001f, 0.004f, 3,
          0.2f, false, sampleRate);
      synth::NormalizePeak(out, 1);
      synth::Saturate(out, 1.5f);
      return FinishOneShot(std::move(out), sampleRate, name, 0.95f, 0.15f);
    }
  }
  return {};
}

engine::AudioClip MakeScrape(std::uint64_t seed, int sampleRate) {
  sampleRate = CheckRate(sampleRate, "scrape");
  engine::Random random(seed);
  const std::size_t frames = synth::Frames(1.0, sampleRate);
  // Stick-slip: the excitation comes in rough bursts as metal catches and lets go.
  std::vector<float> catches(frames, 0.25f);
  std::vector<float> burst(synth::Frames(0.02, sampleRate));
  for (std::size_t j = 0; j < burst.size(); ++j) burst[j] = std::sin(synth::kTwoPi * 0.5 * j / burst.size());
  const int count = static_cast<int>(70 * frames / sampleRate);
  for (int k = 0; k < count; ++k) {
    const auto at = static_cast<std::ptrdiff_t>(random.Range(0.0f, static_cast<float>(frames)));
    const float strength = random.Range(0.3f, 1.0f);
    synth::AddAt(catches, at, burst, strength, true);
  }
  std::vector<float> excitation = synth::WhiteNoise(frames, random);
  for (std::size_t i = 0; i < frames; ++i) excitation[i] *= catches[i];

  // Ringing of the metal: narrow bands at inharmonic frequencies.
  std::vector<float> out(frames, 0.0f);
  const float bands[][3] = {{1370, 14, 1}, {2210, 18, 0.8f}, {3480, 20, 0.7f}, {4960, 24, 0.5f}, {6730, 25, 0.35f}};
  for (const auto& b : bands) {
    std::vector<float> ring = excitation;
    synth::Filter(ring, true, Biquad::BandPass(b[0], b[1], sampleRate));
    synth::NormalizeRms(ring, b[2]);
    Mix(out, ring, 1);
  }
  // A screech that wanders, the grit itself, and the low grind of the panel.
  const double screech = synth::SnapToLoop(2900, frames, sampleRate);
  const Wobble pitch(random, {{11, 0.012}, {23, 0.006}}, frames, true, sampleRate);
  const Wobble level(random, {{4, 0.5}, {9, 0.3}}, frames, true, sampleRate);
  const std::vector<double> phases = pitch.Phases(screech), levels = level.Gains();
  for (std::size_t i = 0; i < frames; ++i)
    out[i] += static_cast<float>(0.5 * std::max(0.0, levels[i] - 0.4) * std::sin(phases[i]));
  std::vector<float> grit = excitation;
  synth::Filter(grit, true, Biquad::HighPass(3000, 0.7f, sampleRate));
  synth::NormalizeRms(grit, 0.8f);
  Mix(out, grit, 1);
  std::vector<float> grind = excitation;
  synth::Filter(grind, true, Biquad::LowPass(300, 0.7f, sampleRate));
  synth::NormalizeRms(grind, 0.5f);
  Mix(out, grind, 1);
  // The catches pile up into spikes; squash them so the grind carries at a sane peak.
  synth::NormalizePeak(out, 1);
  synth::Saturate(out, 3);
  return FinishLoop(std::move(out), sampleRate, "scrape", 0.18f);
}

engine::AudioClip MakeSuspensionThump(SoundStrength strength, std::uint64_t seed, int sampleRate) {
  sampleRate = CheckRate(sampleRate, "suspension thump");
  const int s = StrengthIndex(strength, "suspension thump");
  engine::Random random(seed);
  const float lengths[] = {0.25f, 0.35f, 0.5f};
  std::vector<float> out(synth::Frames(lengths[s], sampleRate), 0.0f);
  const float from[] = {95, 85, 75}, to[] = {70, 55, 40}, decay[] = {0.035f, 0.06f, 0.09f};
  AddSweep(out, 0, from[s], to[s], 0.03f, decay[s], 1.0f, lengths[s], sampleRate);
  // The bump rubber: a dull knock.
  std::vector<float> knock = synth::NoiseGrain(random, 0.05f, 0.0002f, 0.004f + 0.003f * s, 0, 0, sampleRate);
  synth::Filter(knock, false, Biquad::LowPass(700, 0.7f, sampleRate));
  synth::AddAt(out, 0, knock, 1.5f + s, false);
  if (s >= 1) {
    synth::AddMode(out, 0, 240, 0.02f, 0.3f, 0.2f, sampleRate);
    synth::AddMode(out, 0, 610, 0.012f, 0.15f, 0.1f, sampleRate);
  }
  if (s == 2) {
    // The spring and strut top ringing, and a rattle.
    synth::AddMode(out, 0, 850, 0.05f, 0.08f, 0.3f, sampleRate);
    synth::AddMode(out, 0, 1730, 0.04f, 0.05f, 0.3f, sampleRate);
    AddGrains(
        out, random, 4, [&](int) { return random.Range(0.02f, 0.15f) * sampleRate; }, 1500, 3500, 0.001f, 0.003f, 3,
        0.1f, false, sampleRate);
  }
  const float peaks[] = {0.3f, 0.55f, 0.9f};
  return FinishOneShot(std::move(out), sampleRate,
                       engine::Format("thump-{0}", StrengthName(static_cast<SoundStrength>(s))), peaks[s]);
}

engine::AudioClip MakeGlassShards(SoundStrength strength, std::uint64_t seed, int sampleRate) {
  sampleRate = CheckRate(sampleRate, "glass shards");
  const int s = StrengthIndex(strength, "glass shards");
  engine::Random random(seed);
  const float lengths[] = {0.6f, 0.85f, 1.1f}, spreads[] = {0.25f, 0.45f, 0.65f};
  const int counts[] = {14, 32, 64};
  std::vector<float> out(synth::Frames(lengths[s], sampleRate), 0.0f);
  // The crack.
  std::vector<float> crack = synth::NoiseGrain(random, 0.05f, 0.0001f, 0.004f + 0.002f * s, 0, 0, sampleRate);
  synth::Filter(crack, false, Biquad::HighPass(2000, 0.7f, sampleRate));
  synth::AddAt(out, 0, crack, 1.0f, false);
  // The shards: each a few high, inharmonic partials with its own decay, most of them early and
  // the last stragglers quieter.
  for (int k = 0; k < counts[s]; ++k) {
    const float u = random.Value();
    const float at = spreads[s] * u * u + 0.002f;
    const auto start = static_cast<std::ptrdiff_t>(at * sampleRate);
    const float gain = random.Range(0.2f, 1.0f) * (1 - 0.5f * at / spreads[s]);
    const float f = random.Range(2500, 9000);
    const float ratios[] = {1, random.Range(1.6f, 2.3f), random.Range(2.7f, 3.9f)};
    for (int p = 0; p < 3; ++p) {
      const float decay = 0.015f + 0.15f * random.Value() * random.Value();
      const float partial = std::min(f * ratios[p], 0.45f * sampleRate);
      synth::AddMode(out, start, partial, decay, 0.35f * gain / (1 + p), 6 * decay, sampleRate,
                     synth::kTwoPi * random.Value());
    }
    synth::AddAt(out, start, synth::NoiseGrain(random, 0.006f, 0.0001f, 0.0008f, 6000, 1, sampleRate), 0.3f * gain,
                 false);
  }
  synth::Filter(out, false, Biquad::HighPass(1500, 0.7f, sampleRate));
  const float peaks[] = {0.5f, 0.7f, 0.9f};
  const char* names[] = {"easy", "medium", "hard"};
  return FinishOneShot(std::move(out), sampleRate, engine::Format("shards-{0}", names[s]), peaks[s], 0.1f);
}

engine::AudioClip MakeWind(std::uint64_t seed, int sampleRate) {
  sampleRate = CheckRate(sampleRate, "wind");
  engine::Random random(seed);
  const std::size_t frames = synth::Frames(2.0, sampleRate);
  std::vector<float> out = ShapedNoise(frames, random, Biquad::LowPass(450, 0.7f, sampleRate), true);
  synth::Filter(out, true, Biquad::LowPass(700, 0.7f, sampleRate));
  synth::Filter(out, true, Biquad::HighPass(40, 0.7f, sampleRate));
  synth::NormalizeRms(out, 1);
  // A faint whistle round the mirrors, in its own gusts.
  std::vector<float> whistle = ShapedNoise(frames, random, Biquad::BandPass(900, 6, sampleRate), true);
  synth::NormalizeRms(whistle, 0.2f);
  const Wobble gusts(random, {{0.5, 0.25}, {1.5, 0.15}, {2.5, 0.08}}, frames, true, sampleRate);
  const Wobble whistleGusts(random, {{1, 0.6}, {3, 0.3}}, frames, true, sampleRate);
  const std::vector<double> gust = gusts.Gains(), whistleGust = whistleGusts.Gains();
  for (std::size_t i = 0; i < frames; ++i)
    out[i] = static_cast<float>(gust[i] * out[i] + std::max(0.0, whistleGust[i]) * whistle[i]);
  return FinishLoop(std::move(out), sampleRate, "wind");
}

}  // namespace content
