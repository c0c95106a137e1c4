#pragma once
// Speakers through SDL. The main thread mixes blocks and Submits them into a lock-free ring; SDL's
// callback thread only copies from the ring (silence when it runs dry, counted as an underrun). No
// mixer state is shared between the threads, so nothing is locked. Each frame the device asks for
// enough frames to keep `latency` seconds queued, so what plays is that far behind the game.
#include <atomic>
#include <cstdint>
#include <memory>

#include "engine/audio/audio_device.h"
#include "engine/audio/audio_ring_buffer.h"

namespace engine {

class SdlAudioDevice final : public AudioDevice {
 public:
  // Opens the default output as stereo float (SDL converts for the hardware). None, with one log
  // line, when SDL has no audio device; the caller then plays silently on a NullAudioDevice.
  static std::unique_ptr<SdlAudioDevice> Open(int sampleRate = 48000, float latency = 0.05f);
  ~SdlAudioDevice() override;
  SdlAudioDevice(const SdlAudioDevice&) = delete;
  SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

  int sampleRate() const override { return rate_; }
  int FramesWanted(float realDeltaTime) override;
  void Submit(const float* stereo, int frames) override;

  // SDL's callback thread: `frames` stereo frames from the ring, silence for what is missing.
  void Drain(float* out, int frames);
  // Callbacks that found the ring short since the device opened.
  std::uint64_t underruns() const { return underruns_.load(); }

 private:
  SdlAudioDevice() = default;

  std::uint32_t device_ = 0;
  int rate_ = 0;
  int target_ = 0;  // frames kept queued
  // Made once the device is open and before it is unpaused, so the callback always finds it.
  std::unique_ptr<AudioRingBuffer> ring_;
  std::atomic<std::uint64_t> underruns_{0};
  std::atomic<bool> started_{false};
};

}  // namespace engine
