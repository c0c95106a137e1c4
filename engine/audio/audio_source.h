#pragma once
// A sound emitter on a scene object: one main clip (Play / Stop / Pause, loop, pitch) plus any
// number of overlapping one-shots (impacts, clicks) that follow the source. Settings are read every
// frame by the AudioSystem, so changing volume or pitch while playing glides to the new value.
// Disabling the source or deactivating its object stops everything it plays; enabling it plays
// `clip` again when playOnAwake is set. Without an AudioSystem in the runtime nothing is heard and
// isPlaying only mirrors Play / Stop / Pause.
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_group.h"
#include "engine/audio/mixer.h"
#include "engine/core/vector3.h"
#include "engine/scene/component.h"

namespace engine {

class AudioSystem;

class AudioSource final : public Component {
 public:
  AudioClip clip;
  float volume = 1;  // 0..1
  float pitch = 1;   // playback rate: 2 plays an octave up in half the time (0..16)
  bool loop = false;
  bool playOnAwake = true;  // play `clip` whenever the source becomes enabled
  float spatialBlend = 0;   // 0: plain stereo, 1: positional (distance and direction to the listener)
  float panStereo = 0;      // -1 left .. 1 right, the plain stereo part
  float minDistance = 1;    // m: full volume up to here
  float maxDistance = 500;  // m: attenuation stops here
  AudioGroup group = AudioGroup::kSound;
  bool mute = false;

  // Starts `clip` from the beginning (or from the time set while stopped). A source that is not
  // live logs a warning and stays silent.
  void Play();
  // Stops the main clip and every one-shot; time goes back to 0.
  void Stop();
  void Pause();
  void UnPause();
  bool isPlaying() const;
  bool isPaused() const { return paused_; }
  // Seconds into the main clip.
  float time() const;
  void SetTime(float seconds);
  // Plays `clip` once on top of whatever plays, at volume x volumeScale; repeated calls overlap.
  void PlayOneShot(const AudioClip& clip, float volumeScale = 1);
  int oneShotCount() const { return static_cast<int>(oneShots_.size()); }

  // A temporary positional source at `position` in the active scene that destroys itself when the
  // clip has played (thumps and glass where no source sits). None when there is no clip.
  static AudioSource* PlayClipAtPoint(Runtime& runtime, const AudioClip& clip, const Vector3& position,
                                      float volume = 1);

  void OnEnable() override;
  void OnDisable() override;

  // Sources registered with a runtime (enabled ones), for the AudioSystem.
  static const std::vector<AudioSource*>& Enabled(Runtime& runtime);

 private:
  friend class AudioSystem;
  struct OneShot {
    VoiceId voice = 0;
    float volumeScale = 1;
  };

  AudioSystem* audio() const;
  void StopVoices();

  VoiceId voice_ = 0;
  std::vector<OneShot> oneShots_;
  bool paused_ = false;
  bool playingWithoutSystem_ = false;
  float startTime_ = 0;  // s, where the next Play starts
  bool destroyWhenDone_ = false;
};

}  // namespace engine
