#pragma once
// The audio's place in the loop. OnRender (after every frame and late-frame callback, so the
// listener on a camera has moved) follows the active listener and every playing source, updates the
// voices' gains and pitch, then mixes the block of frames the device wants and submits it. Mixing
// stays on the main thread; only the SDL device hands finished blocks to its callback thread through
// a lock-free ring (see engine/platform/sdl_audio_device.h).
#include <memory>
#include <vector>

#include "engine/audio/audio_device.h"
#include "engine/audio/audio_group.h"
#include "engine/audio/mixer.h"
#include "engine/run/system.h"

namespace engine {

class AudioSource;

class AudioSystem final : public System {
 public:
  // No device: a NullAudioDevice.
  explicit AudioSystem(std::unique_ptr<AudioDevice> device = nullptr);
  ~AudioSystem() override;

  Mixer& mixer() { return mixer_; }
  const Mixer& mixer() const { return mixer_; }
  AudioDevice& device() { return *device_; }

  // Group and master volumes, 0..1 (changes glide over the mixer's ramp).
  void SetVolume(AudioGroup group, float volume) { mixer_.SetGroupVolume(group, volume); }
  float volume(AudioGroup group) const { return mixer_.groupVolume(group); }
  void SetMasterVolume(float volume) { mixer_.SetMasterVolume(volume); }
  float masterVolume() const { return mixer_.masterVolume(); }

  // Follows the scene and mixes one frame's block: what OnRender does with the frame's real time.
  void Update(Runtime& runtime, float realDeltaTime);
  void OnRender(Runtime& runtime) override;

  // Voice parameters of a source as heard by the runtime's active listener now.
  VoiceParams ParamsFor(const AudioSource& source, float volumeScale, bool loop) const;

 private:
  void Follow(Runtime& runtime);
  void Reap(Runtime& runtime);

  std::unique_ptr<AudioDevice> device_;
  Mixer mixer_;
  std::vector<float> block_;
  bool warnedNoListener_ = false;
};

}  // namespace engine
