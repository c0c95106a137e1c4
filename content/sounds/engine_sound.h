#pragma once
// The engine's voice: exhaust pulses of each firing through a resonant pipe and a muffler, with
// combustion noise riding on every pulse and an intake roar at high load.
//
// A layer is a loop of whole engine cycles (two crank turns, one firing per cylinder) at one rpm,
// meant to be pitched by playback rate: played at pitch p it sounds like p times its base rpm.
// Per-cylinder differences (firing time, strength) repeat every cycle; fire-to-fire variation and
// the noise repeat once per loop, so the loop wraps with no click.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/random.h"

namespace content {

struct EngineSoundSettings {
  int cylinders = 4;              // firings per two crank turns
  float rpm = 3000;               // engine speed of a layer (rpm)
  float length = 1.2f;            // loop length (s), rounded to whole engine cycles
  float unevenness = 0.02f;       // spread of each cylinder's firing time (fraction of a firing interval)
  float cylinderSpread = 0.1f;    // spread of each cylinder's pulse strength (fraction)
  float fireJitter = 0.05f;       // fire-to-fire strength variation (fraction)
  float pulseDecay = 0.22f;       // exhaust pulse decay (fraction of a firing interval)
  float combustionNoise = 0.25f;  // level of the noise bursts on each firing, relative to the pulses
  float intakeNoise = 0.08f;      // level of the intake roar, relative to the pulses
  float pipeDelay = 0.0075f;      // round trip of the exhaust pipe (s); sets its resonances
  float pipeFeedback = 0.5f;      // share reflected at the pipe's end (0..0.9)
  float mufflerFrequency = 100;   // bass resonance of the muffler (Hz)
  float mufflerGain = 4;          // its boost (dB)
  float brightness = 2200;        // low-pass of the whole voice (Hz)
  float drive = 1.5f;             // saturation: grit at high load (0: clean)
};

struct EngineLayer {
  engine::AudioClip clip;
  float baseRpm = 0;  // rpm the clip sounds at when played at pitch 1
};

// One firing of a cylinder, for RenderFirings.
struct EngineFiring {
  double time = 0;      // samples from the start
  double interval = 0;  // samples to the next firing (shapes the pulse)
  float strength = 1;   // pulse and combustion level; 0 is a misfire (nothing sounds)
};

// A seamless layer (mono at `sampleRate`). The returned base rpm is exact for the loop; it differs
// from settings.rpm by the rounding to whole samples only.
EngineLayer MakeEngineLayer(const EngineSoundSettings& settings, std::uint64_t seed, int sampleRate = 48000,
                            std::string name = {});

// The character of a twin, a four or a six at the low (0), medium (1) or high (2) layer: idle at
// 1 000 rpm, mid range at 3 000, top end at 6 000. With a `baseRpm`, the layer is rendered at that rpm instead,
// with its pipe, muffler and brightness scaled so that played at pitch (its own rpm / baseRpm) it
// sounds as it does at its own rpm. A car's layers share one pitch, so they must share a base rpm
// for the pitch to follow the engine through the cross-fades.
EngineSoundSettings EngineLayerPreset(int cylinders, int layer, float baseRpm = 0);

// The voice of any list of firings over `frames` samples (the rpm, cylinder count and variations of
// `voice` are not used: the firings carry them). Loop mode wraps pulses and filters round the end.
// Not normalised: a full-strength firing peaks near 1 before the pipe.
std::vector<float> RenderFirings(const EngineSoundSettings& voice, std::span<const EngineFiring> firings,
                                 std::size_t frames, bool loop, engine::Random& random, int sampleRate);

// Firings along an engine-speed track (rpm per sample; at or below 1 rpm nothing fires), all at
// strength 1 for the caller to shape.
std::vector<EngineFiring> FiringsAlong(std::span<const float> rpm, int cylinders, int sampleRate);

}  // namespace content
