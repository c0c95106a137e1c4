#pragma once
// No output: sources play and finish on time, nothing is heard. Used headless and when no audio
// device opens (the code that tried says so in one log line).
#include "engine/audio/audio_device.h"
#include "engine/audio/mixer.h"

namespace engine {

class NullAudioDevice final : public AudioDevice {
 public:
  explicit NullAudioDevice(int sampleRate = kMixerDefaultSampleRate) : rate_(sampleRate), clock_(sampleRate) {}
  int sampleRate() const override { return rate_; }
  int FramesWanted(float realDeltaTime) override { return clock_.Take(realDeltaTime); }
  void Submit(const float*, int) override {}

 private:
  int rate_;
  ClockedFrames clock_;
};

}  // namespace engine
