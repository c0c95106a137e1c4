#pragma once
// The software mixer: voices reading clips, summed into stereo at the output rate. Plain code on the
// main thread (the AudioSystem mixes blocks each frame and hands them to the output device), so it
// is testable sample by sample.
//
// A voice plays one clip with its own gains, pitch and loop flag. Pitch resamples with linear
// interpolation (pitch 2 plays twice as fast: half the duration, an octave up). Gain changes, group
// and master volume changes and stops ramp over `rampTime` so nothing clicks; a new voice starts at
// its gains at once.
#include <cstdint>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_group.h"
#include "engine/audio/soft_limiter.h"

namespace engine {

using VoiceId = std::uint32_t;  // 0: none
inline constexpr int kMixerDefaultSampleRate = 48000;

struct VoiceParams {
  float gainLeft = 1;   // linear
  float gainRight = 1;  // linear
  float pitch = 1;      // playback rate factor, clamped to [0, 16]
  bool loop = false;
  AudioGroup group = AudioGroup::kSound;
};

class Mixer {
 public:
  explicit Mixer(int sampleRate = kMixerDefaultSampleRate);

  float rampTime = 0.005f;  // s over which gains glide and stops fade out
  int maxVoices = 128;      // more drop the oldest voice
  // The master bus's limiter. Off by default, so the mix is the plain sum the tests reason about; the
  // game switches it on (content::Register).
  bool limitMaster = false;
  SoftLimiter limiter;

  int sampleRate() const { return sampleRate_; }

  // Starts `clip` at `startTime` seconds into it. 0 when there is no clip.
  VoiceId Play(const AudioClip& clip, const VoiceParams& params, double startTime = 0);
  void SetParams(VoiceId id, const VoiceParams& params);
  // Fades out over rampTime; the voice no longer counts as playing.
  void Stop(VoiceId id);
  void SetPaused(VoiceId id, bool paused);
  // Started and not yet finished or stopped (also while paused).
  bool IsActive(VoiceId id) const;
  bool IsPaused(VoiceId id) const;
  // Seconds into the voice's clip (0 for unknown voices).
  double Time(VoiceId id) const;
  void Seek(VoiceId id, double seconds);

  void SetGroupVolume(AudioGroup group, float volume);  // 0..1
  float groupVolume(AudioGroup group) const { return groupVolume_[static_cast<int>(group)]; }
  void SetMasterVolume(float volume);  // 0..1
  float masterVolume() const { return master_; }

  // Writes `frames` stereo frames (L R interleaved) of the mix into `out`, replacing what was there.
  void Mix(float* out, int frames);
  // Voices still producing sound, fading ones included.
  int voiceCount() const { return static_cast<int>(voices_.size()); }

 private:
  struct Voice {
    VoiceId id = 0;
    AudioClip clip;
    VoiceParams params;
    double position = 0;  // frames into the clip
    float gain[2] = {0, 0};
    float target[2] = {0, 0};
    float step[2] = {0, 0};
    int rampLeft = 0;
    bool paused = false;
    bool stopping = false;
  };

  Voice* Find(VoiceId id);
  const Voice* Find(VoiceId id) const;
  void Retarget(Voice& v, bool instant);
  // False when the voice has ended.
  bool MixVoice(Voice& v, float* out, int frames);

  int sampleRate_;
  std::vector<Voice> voices_;
  VoiceId nextId_ = 1;
  float groupVolume_[kAudioGroupCount] = {1, 1};
  float master_ = 1;
  bool warnedFull_ = false;
};

}  // namespace engine
