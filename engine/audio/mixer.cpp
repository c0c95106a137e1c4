/*
 * Sums clip voices into interleaved stereo. Play adds a voice and returns its id; the other
 * per-voice calls search for that id and do nothing, or return false or 0, once it is gone.
 * Parameter and volume changes only set targets through Retarget, and MixVoice walks the gains
 * toward them sample by sample. A stopped voice that was audible stays in voices_, inactive to
 * callers, until its fade ends and Mix erases it. Nothing here locks, so calls must not overlap
 * across threads.
 */
#include "engine/audio/mixer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/math.h"

namespace engine {

Mixer::Mixer(int sampleRate) : sampleRate_(sampleRate > 0 ? sampleRate : kMixerDefaultSampleRate) {
  if (sampleRate <= 0) Log::Error("mixer: bad sample rate {0}; using {1}", sampleRate, sampleRate_);
}

Mixer::Voice* Mixer::Find(VoiceId id) {
  for (Voice& v : voices_)
    if (v.id == id) return &v;
  return nullptr;
}

const Mixer::Voice* Mixer::Find(VoiceId id) const {
  for (const Voice& v : voices_)
    if (v.id == id) return &v;
  return nullptr;
}

// The step is measured from the current gain, so a change in mid-ramp bends the glide instead of
// jumping. At 48000 Hz and a rampTime of 0.005 s a ramp is about 240 samples, so going from 0 to 1
// adds about 1/240 each. A stopping voice aims at 0 whatever its volumes are.
void Mixer::Retarget(Voice& v, bool instant) {
  const float scale = v.stopping ? 0.0f : groupVolume_[static_cast<int>(v.params.group)] * master_;
  const float t[2] = {v.params.gainLeft * scale, v.params.gainRight * scale};
  const int ramp = std::max(1, static_cast<int>(rampTime * sampleRate_));
  for (int c = 0; c < 2; ++c) {
    v.target[c] = t[c];
    if (instant) v.gain[c] = t[c];
    v.step[c] = (v.target[c] - v.gain[c]) / ramp;
  }
  v.rampLeft = instant ? 0 : ramp;
}

VoiceId Mixer::Play(const AudioClip& clip, const VoiceParams& params, double startTime) {
  // Refusing empty clips also keeps the fmod below from dividing by 0.
  if (!clip || clip.frames() == 0) return 0;
  if (static_cast<int>(voices_.size()) >= std::max(1, maxVoices)) {
    if (!warnedFull_) Log::Warning("mixer: more than {0} voices; dropping the oldest", maxVoices);
    warnedFull_ = true;
    // Voices are appended as they start, so the front one is the oldest.
    voices_.erase(voices_.begin());
  }
  Voice v;
  v.id = nextId_++;
  // Id 0 means no voice, so the counter skips it when it wraps.
  if (nextId_ == 0) nextId_ = 1;
  v.clip = clip;
  v.params = params;
  v.position = std::max(0.0, startTime) * clip.sampleRate();
  // For a 2 s clip and a start at 5 s, a looping voice begins at 1 s and any other at the
  // beginning.
  if (v.position >= static_cast<double>(clip.frames()))
    v.position = params.loop ? std::fmod(v.position, clip.frames()) : 0;
  Retarget(v, true);
  voices_.push_back(std::move(v));
  return voices_.back().id;
}

void Mixer::SetParams(VoiceId id, const VoiceParams& params) {
  Voice* v = Find(id);
  if (!v || v->stopping) return;
  v->params = params;
  Retarget(*v, false);
}

void Mixer::Stop(VoiceId id) {
  Voice* v = Find(id);
  if (!v || v->stopping) return;
  if (v->paused) {  // silent already: nothing to fade
    std::erase_if(voices_, [id](const Voice& x) { return x.id == id; });
    return;
  }
  v->stopping = true;
  Retarget(*v, false);
}

void Mixer::SetPaused(VoiceId id, bool paused) {
  if (Voice* v = Find(id); v && !v->stopping) v->paused = paused;
}

bool Mixer::IsActive(VoiceId id) const {
  const Voice* v = Find(id);
  return v && !v->stopping;
}

bool Mixer::IsPaused(VoiceId id) const {
  const Voice* v = Find(id);
  return v && !v->stopping && v->paused;
}

double Mixer::Time(VoiceId id) const {
  const Voice* v = Find(id);
  return v ? v->position / v->clip.sampleRate() : 0.0;
}

void Mixer::Seek(VoiceId id, double seconds) {
  Voice* v = Find(id);
  if (!v) return;
  const double frames = static_cast<double>(v->clip.frames());
  // The upper limit is the largest double below the frame count. MixVoice would end a voice placed
  // exactly at the end, even a looping one.
  v->position = math::Clamp(seconds * v->clip.sampleRate(), 0.0, std::nextafter(frames, 0.0));
}

void Mixer::SetGroupVolume(AudioGroup group, float volume) {
  groupVolume_[static_cast<int>(group)] = math::Clamp01(volume);
  for (Voice& v : voices_) Retarget(v, false);
}

void Mixer::SetMasterVolume(float volume) {
  master_ = math::Clamp01(volume);
  for (Voice& v : voices_) Retarget(v, false);
}

bool Mixer::MixVoice(Voice& v, float* out, int frames) {
  const float* s = v.clip.samples().data();
  const std::int64_t n = v.clip.frames();
  const int ch = v.clip.channels();
  // Clip frames to advance per output frame: a 24000 Hz clip at pitch 2 into a 48000 Hz mix gives
  // 1. Pitch 0 holds the position still.
  const double step = math::Clamp(v.params.pitch, 0.0f, 16.0f) * static_cast<double>(v.clip.sampleRate()) / sampleRate_;
  const double end = static_cast<double>(n);
  if (v.position >= end) return false;  // a seek or a start past the end
  for (int i = 0; i < frames; ++i) {
    const auto i0 = static_cast<std::int64_t>(v.position);
    const float frac = static_cast<float>(v.position - static_cast<double>(i0));
    // The sample after the last one is the first again when looping, else the last held.
    const std::int64_t i1 = i0 + 1 < n ? i0 + 1 : (v.params.loop ? 0 : i0);
    const float l0 = s[i0 * ch], l1 = s[i1 * ch];
    const float left = l0 + (l1 - l0) * frac;
    float right = left;
    if (ch == 2) {
      const float r0 = s[i0 * ch + 1], r1 = s[i1 * ch + 1];
      right = r0 + (r1 - r0) * frac;
    }
    if (v.rampLeft > 0) {
      v.gain[0] += v.step[0];
      v.gain[1] += v.step[1];
      // Landing on the target exactly drops the rounding error the steps have gathered, so a
      // fade-out really reaches 0.
      if (--v.rampLeft == 0) v.gain[0] = v.target[0], v.gain[1] = v.target[1];
    }
    out[2 * i] += left * v.gain[0];
    out[2 * i + 1] += right * v.gain[1];
    v.position += step;
    if (v.position >= end) {
      if (!v.params.loop) return false;
      // Keeping the overshoot stops loops from drifting: in a 100-frame clip, 99.5 plus a step of
      // 1 wraps to 0.5, not 0. It also covers a step longer than the clip.
      v.position = std::fmod(v.position, end);
    }
    if (v.stopping && v.rampLeft == 0) return false;
  }
  return true;
}

void Mixer::Mix(float* out, int frames) {
  if (frames <= 0) return;
  std::fill(out, out + 2 * static_cast<size_t>(frames), 0.0f);
  std::erase_if(voices_, [&](Voice& v) {
    // Paused voices stay in the list without advancing, so they resume where they left off.
    if (v.paused && !v.stopping) return false;
    return !MixVoice(v, out, frames);
  });
  if (limitMaster) limiter.Process(out, frames, sampleRate_);
}

}  // namespace engine
