#pragma once
// Keeps the whole mix in memory: tests and offline tools read back exactly what was heard.
#include <cstddef>
#include <vector>

#include "engine/audio/audio_device.h"

namespace engine {

class MemoryAudioDevice final : public AudioDevice {
 public:
  explicit MemoryAudioDevice(int sampleRate = 48000) : rate_(sampleRate), clock_(sampleRate) {}
  int sampleRate() const override { return rate_; }
  int FramesWanted(float realDeltaTime) override { return clock_.Take(realDeltaTime); }
  void Submit(const float* stereo, int frames) override { mix.insert(mix.end(), stereo, stereo + 2 * frames); }

  std::vector<float> mix;  // L R interleaved, from the first frame on

  // Stereo frames mixed so far.
  size_t frames() const { return mix.size() / 2; }
  // The left channel from stereo frame `from` on.
  std::vector<float> LeftFrom(size_t from) const {
    std::vector<float> out;
    for (size_t i = 2 * from; i < mix.size(); i += 2) out.push_back(mix[i]);
    return out;
  }
  // The left channel of [begin, end) seconds.
  std::vector<float> Left(double begin, double end) const {
    std::vector<float> out;
    const auto frames = static_cast<long>(mix.size() / 2);
    for (long i = static_cast<long>(begin * rate_); i < static_cast<long>(end * rate_) && i < frames; ++i)
      if (i >= 0) out.push_back(mix[static_cast<size_t>(2 * i)]);
    return out;
  }

 private:
  int rate_;
  ClockedFrames clock_;
};

}  // namespace engine
