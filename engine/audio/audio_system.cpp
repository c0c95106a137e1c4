/*
 * Runs the sound for one frame. Follow pushes fresh gains and pitch into the voices of live
 * sources, the device says how many frames it wants, the mixer fills block_, and Reap clears what
 * ended during that mix. Sources hold voice ids rather than voices, so both passes ask the mixer
 * whether an id is still active.
 */
#include "engine/audio/audio_system.h"

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_spatial.h"
#include "engine/audio/null_audio_device.h"
#include "engine/core/log.h"
#include "engine/run/runtime.h"

namespace engine {

AudioSystem::AudioSystem(std::unique_ptr<AudioDevice> device)
    : device_(device ? std::move(device) : std::make_unique<NullAudioDevice>()), mixer_(device_->sampleRate()) {}

AudioSystem::~AudioSystem() = default;

VoiceParams AudioSystem::ParamsFor(const AudioSource& s, float volumeScale, bool loop) const {
  VoiceParams p;
  p.pitch = s.pitch;
  p.loop = loop;
  p.group = s.group;
  if (s.mute) {
    // Only the gains go to 0. Pitch and loop are already set, so a muted voice keeps advancing and
    // unmuting picks it up mid-clip.
    p.gainLeft = p.gainRight = 0;
    return p;
  }
  SpatialSource in;
  in.position = s.transform().position();
  in.volume = s.volume;
  in.spatialBlend = s.spatialBlend;
  in.panStereo = s.panStereo;
  in.minDistance = s.minDistance;
  in.maxDistance = s.maxDistance;
  const AudioListener* listener = AudioListener::Active(s.runtime());
  ListenerPose pose;
  if (listener) pose = listener->pose();
  const StereoGains g = SourceGains(in, listener ? &pose : nullptr);
  // Applied after SourceGains has clamped the volume, so a scale above 1 can still raise the gain
  // past 1.
  p.gainLeft = g.left * volumeScale;
  p.gainRight = g.right * volumeScale;
  return p;
}

void AudioSystem::Follow(Runtime& runtime) {
  bool positionalPlaying = false;
  for (AudioSource* s : AudioSource::Enabled(runtime)) {
    // Destroyed this frame: OnDisable comes only at the end of the frame, the sound stops now.
    if (!s->IsLive()) {
      s->StopVoices();
      continue;
    }
    if (s->voice_ && !mixer_.IsActive(s->voice_)) s->voice_ = 0;
    std::erase_if(s->oneShots_, [&](const AudioSource::OneShot& o) { return !mixer_.IsActive(o.voice); });
    if (s->voice_) mixer_.SetParams(s->voice_, ParamsFor(*s, 1, s->loop));
    for (const AudioSource::OneShot& o : s->oneShots_) mixer_.SetParams(o.voice, ParamsFor(*s, o.volumeScale, false));
    if ((s->voice_ || !s->oneShots_.empty()) && s->spatialBlend > 0) positionalPlaying = true;
  }
  const bool haveListener = AudioListener::Active(runtime) != nullptr;
  if (positionalPlaying && !haveListener && !warnedNoListener_) {
    Log::Warning("audio: no active audio listener; positional sounds are silent");
    // One warning per stretch without a listener, not one per frame; the flag is rearmed below as
    // soon as a listener is back.
    warnedNoListener_ = true;
  }
  if (haveListener) warnedNoListener_ = false;
}

void AudioSystem::Reap(Runtime& runtime) {
  for (AudioSource* s : AudioSource::Enabled(runtime)) {
    if (s->voice_ && !mixer_.IsActive(s->voice_)) s->voice_ = 0;
    std::erase_if(s->oneShots_, [&](const AudioSource::OneShot& o) { return !mixer_.IsActive(o.voice); });
    // Runs after the mix, so an object goes in the same frame its last sound ends. IsLive skips
    // objects already being destroyed.
    if (s->destroyWhenDone_ && s->IsLive() && !s->voice_ && s->oneShots_.empty()) runtime.Destroy(s->object());
  }
}

void AudioSystem::Update(Runtime& runtime, float realDeltaTime) {
  Follow(runtime);
  const int frames = device_->FramesWanted(realDeltaTime);
  if (frames > 0) {
    // Two floats per stereo frame. A vector keeps its capacity when it shrinks, so later blocks of
    // the same or smaller size do not allocate.
    block_.resize(static_cast<size_t>(frames) * 2);
    mixer_.Mix(block_.data(), frames);
    device_->Submit(block_.data(), frames);
  }
  Reap(runtime);
}

void AudioSystem::OnRender(Runtime& runtime) {
  Update(runtime, runtime.time().unscaledDeltaTime());
}

}  // namespace engine
