/*
 * Renders the menu's looping tracks by summing decaying sine notes into one buffer per track.
 * MakeMenuMusic walks a fixed table of progressions, and Track lays each one out bar by bar while
 * AddTone mixes the notes in. Nothing random enters, so a given sample rate yields the same clips.
 */
#include "content/sounds/menu_music.h"

#include <array>
#include <cmath>
#include <string>

#include "content/sounds/synth_dsp.h"
#include "engine/core/math.h"

namespace content {

namespace {

// The first note of each triad is its root: the bass plays it an octave down.
struct Progression {
  const char* name;
  float bpm;
  std::array<std::array<int, 3>, 4> chords;  // MIDI notes of each bar's triad
};

// Equal temperament around note 69 at 440 Hz; note 57, twelve below, gives 220 Hz.
float Hz(int midi) {
  return 440.0f * std::pow(2.0f, static_cast<float>(midi - 69) / 12.0f);
}

// A note added into a loop of `out` (wrapping past its end), with a soft attack and release.
void AddTone(std::vector<float>& out, int rate, double start, double length, float frequency, float gain,
             float brightness, float attack, float decay) {
  const auto n = static_cast<std::ptrdiff_t>(length * rate);
  const auto first = static_cast<std::ptrdiff_t>(start * rate);
  const auto size = static_cast<std::ptrdiff_t>(out.size());
  for (std::ptrdiff_t i = 0; i < n; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(rate);
    const float left = static_cast<float>(length) - t;
    // The smallest ramp wins: attack up from 0, full level, or a release over the last 0.05 s, so
    // notes start and end without a click. A zero attack would divide 0 by 0 at the first sample.
    const float env = std::min({1.0f, t / attack, left / 0.05f}) * std::exp(-decay * t);
    const float phase = 2 * engine::math::kPi * frequency * t;
    const float v = std::sin(phase) + brightness * std::sin(2 * phase) + 0.5f * brightness * std::sin(3 * phase);
    out[static_cast<size_t>((first + i) % size)] += gain * env * v;
  }
}

engine::AudioClip Track(const Progression& p, int rate) {
  const double beat = 60.0 / p.bpm;
  const double bar = 4 * beat;
  // At 96 bpm a beat is 0.625 s and a bar 2.5 s, so eight bars last 20 s.
  std::vector<float> out(synth::Frames(bar * static_cast<double>(p.chords.size()) * 2, rate),
                         0.0f);  // the chords twice
  for (size_t pass = 0; pass < 2; ++pass)
    for (size_t c = 0; c < p.chords.size(); ++c) {
      const double at = bar * static_cast<double>(c + pass * p.chords.size());
      const auto& chord = p.chords[c];
      for (int note : chord) AddTone(out, rate, at, bar, Hz(note), 0.05f, 0.15f, 0.4f, 0.3f);  // pad
      AddTone(out, rate, at, 2 * beat, Hz(chord[0] - 12), 0.16f, 0.3f, 0.01f, 1.2f);           // bass
      AddTone(out, rate, at + 2.5 * beat, 1.5 * beat, Hz(chord[0] - 12), 0.12f, 0.3f, 0.01f, 1.5f);
      for (int step = 0; step < 8; ++step) {  // eighth-note arpeggio, up and back, an octave above in pass 2
        static constexpr int kOrder[8] = {0, 1, 2, 1, 0, 1, 2, 1};
        const int note = chord[static_cast<size_t>(kOrder[step])] + 12 * static_cast<int>(pass);
        // Notes last 0.9 beat but start half a beat apart, so they overlap. The last one runs 0.4
        // beat past its bar, and in the final bar that tail wraps to the loop's start.
        AddTone(out, rate, at + step * beat / 2, beat * 0.9, Hz(note + 12), 0.045f, 0.05f, 0.005f, 4.0f);
      }
    }
  synth::NormalizePeak(out, 0.5f);
  return engine::AudioClip::FromSamples(std::move(out), 1, rate, std::string("menu-") + p.name);
}

}  // namespace

std::vector<engine::AudioClip> MakeMenuMusic(int sampleRate) {
  static constexpr Progression kTracks[] = {
      {"showroom", 96, {{{57, 60, 64}, {53, 57, 60}, {48, 52, 55}, {55, 59, 62}}}},      // Am F C G
      {"night-drive", 104, {{{50, 53, 57}, {46, 50, 53}, {53, 57, 60}, {48, 52, 55}}}},  // Dm Bb F C
  };
  std::vector<engine::AudioClip> tracks;
  for (const Progression& p : kTracks) tracks.push_back(Track(p, sampleRate));
  return tracks;
}

}  // namespace content
