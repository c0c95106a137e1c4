/*
 * Synthesises the ready chime by adding two decaying notes into one silent buffer, the second
 * starting while the first still rings.
 */
#include "content/sounds/tones.h"

#include <cmath>
#include <vector>

#include "engine/core/math.h"

namespace content {

namespace {
// A sine with a quick attack and an exponential tail, added into `out` from `start` (s).
void AddNote(std::vector<float>& out, int rate, float start, float frequency, float length, float gain) {
  const int first = static_cast<int>(start * rate);
  const int count = static_cast<int>(length * rate);
  for (int i = 0; i < count && first + i < static_cast<int>(out.size()); ++i) {
    const float t = static_cast<float>(i) / rate;
    // Rises over 10 ms to avoid a click, while the tail falls to about 5% (e^-3) after 0.6 s.
    const float envelope = std::min(1.0f, t / 0.01f) * std::exp(-5.0f * t);
    const float phase = 2 * engine::math::kPi * frequency * t;
    out[static_cast<size_t>(first + i)] += gain * envelope * (std::sin(phase) + 0.25f * std::sin(2 * phase));
  }
}
}  // namespace

engine::AudioClip MakeReadyChime(int sampleRate) {
  std::vector<float> samples(static_cast<size_t>(0.6f * sampleRate), 0.0f);
  AddNote(samples, sampleRate, 0.0f, 660.0f, 0.6f, 0.3f);   // E5
  // Starts at 0.12 s and lasts 0.48 s, so it ends with the 0.6 s buffer.
  AddNote(samples, sampleRate, 0.12f, 990.0f, 0.48f, 0.3f);  // B5
  return engine::AudioClip::FromSamples(std::move(samples), 1, sampleRate, "ready-chime");
}

}  // namespace content
