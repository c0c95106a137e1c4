/*
 * Turns calls on a scene object's sound source into voices on the AudioSystem's mixer. The source
 * keeps one voice id for its main clip and a list for one-shots, where id 0 means no voice.
 * Position and playing state are asked of the mixer while the main voice is active and come from
 * the source's own fields otherwise. Without a system, a flag stands in for the voice.
 */
#include "engine/audio/audio_source.h"

#include <algorithm>

#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/run/runtime.h"

namespace engine {

AudioSystem* AudioSource::audio() const {
  return runtime().GetSystem<AudioSystem>();
}

const std::vector<AudioSource*>& AudioSource::Enabled(Runtime& runtime) { return runtime.Enabled<AudioSource>(); }

void AudioSource::Play() {
  if (!IsLive()) {
    Log::Warning("audio source on {0} is not enabled or its object is inactive; Play does nothing", object().name());
    return;
  }
  AudioSystem* sys = audio();
  // Restarting replaces the main voice; one-shots already sounding carry on.
  if (sys && voice_) sys->mixer().Stop(voice_);
  voice_ = 0;
  paused_ = false;
  const float start = startTime_;
  // The start time serves one Play: after SetTime(2) on a stopped source, the first Play starts at
  // 2 s and the next at 0.
  startTime_ = 0;
  if (!sys) {
    // Nothing advances this flag, so it stays set past the clip's length until the source is
    // stopped or disabled.
    playingWithoutSystem_ = static_cast<bool>(clip);
    return;
  }
  voice_ = sys->mixer().Play(clip, sys->ParamsFor(*this, 1, loop), start);
}

void AudioSource::StopVoices() {
  if (AudioSystem* sys = audio()) {
    if (voice_) sys->mixer().Stop(voice_);
    for (const OneShot& o : oneShots_) sys->mixer().Stop(o.voice);
  }
  voice_ = 0;
  oneShots_.clear();
  paused_ = false;
  playingWithoutSystem_ = false;
}

void AudioSource::Stop() {
  // Unlike StopVoices alone, which OnDisable uses, this also drops a start time set for the next
  // Play.
  StopVoices();
  startTime_ = 0;
}

void AudioSource::Pause() {
  // Ignored when nothing plays or when already paused, so paused_ is set only over a started clip.
  // One-shots are not paused.
  if (!isPlaying()) return;
  paused_ = true;
  if (AudioSystem* sys = audio(); sys && voice_) sys->mixer().SetPaused(voice_, true);
}

void AudioSource::UnPause() {
  if (!paused_) return;
  paused_ = false;
  if (AudioSystem* sys = audio(); sys && voice_) sys->mixer().SetPaused(voice_, false);
}

bool AudioSource::isPlaying() const {
  if (paused_) return false;
  if (const AudioSystem* sys = audio()) return voice_ && sys->mixer().IsActive(voice_);
  return playingWithoutSystem_;
}

float AudioSource::time() const {
  if (const AudioSystem* sys = audio(); sys && voice_ && sys->mixer().IsActive(voice_))
    return static_cast<float>(sys->mixer().Time(voice_));
  // No active voice: this is where the next Play would start.
  return startTime_;
}

void AudioSource::SetTime(float seconds) {
  const float t = std::max(0.0f, seconds);
  if (AudioSystem* sys = audio(); sys && voice_ && sys->mixer().IsActive(voice_))
    sys->mixer().Seek(voice_, t);
  else
    startTime_ = t;
}

void AudioSource::PlayOneShot(const AudioClip& shot, float volumeScale) {
  if (!shot) return;
  if (!IsLive()) {
    Log::Warning("audio source on {0} is not enabled or its object is inactive; PlayOneShot does nothing",
                 object().name());
    return;
  }
  AudioSystem* sys = audio();
  if (!sys) return;
  const float scale = std::max(0.0f, volumeScale);
  // The scale is kept beside the voice because volume is recomputed while it sounds; a refused
  // voice (0) is not listed.
  if (const VoiceId v = sys->mixer().Play(shot, sys->ParamsFor(*this, scale, false))) oneShots_.push_back({v, scale});
}

AudioSource* AudioSource::PlayClipAtPoint(Runtime& runtime, const AudioClip& clip, const Vector3& position,
                                          float volume) {
  if (!clip) return nullptr;
  SceneObject& o = runtime.activeScene().CreateObject("One shot audio");
  o.transform().SetPosition(position);
  AudioSource& s = o.AddComponent<AudioSource>();
  s.clip = clip;
  s.volume = volume;
  s.spatialBlend = 1;
  // Marks the object as temporary, to be removed once its clip has ended.
  s.destroyWhenDone_ = true;
  s.Play();
  return &s;
}

void AudioSource::OnEnable() {
  runtime().Enabled<AudioSource>().push_back(this);
  // Registered first, then started, so the source is already in the enabled list when its clip
  // begins.
  if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() {
  StopVoices();
  std::erase(runtime().Enabled<AudioSource>(), this);
}

}  // namespace engine
