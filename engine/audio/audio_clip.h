#pragma once
// Sound data: float PCM, mono or stereo, at its own sample rate. A clip is a cheap shared handle to
// immutable samples: copies share them, two handles compare equal when they share them, and a
// handle works as a map key (std::map and std::unordered_map), as the per-clip scrape sources do.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {

class AudioClip {
 public:
  AudioClip() = default;  // no clip

  // `samples` interleaved by channel (L R L R ... for stereo). Channels other than 1 or 2, a
  // non-positive rate or a sample count that is not a whole number of frames log an error and give
  // no clip.
  static AudioClip FromSamples(std::vector<float> samples, int channels, int sampleRate, std::string name = {});

  explicit operator bool() const { return data_ != nullptr; }
  const std::string& name() const;
  int channels() const { return data_ ? data_->channels : 0; }
  int sampleRate() const { return data_ ? data_->sampleRate : 0; }
  // Samples per channel.
  std::int64_t frames() const { return data_ ? static_cast<std::int64_t>(data_->samples.size()) / data_->channels : 0; }
  float length() const;  // s
  std::span<const float> samples() const;
  // One channel of one frame; outside the clip reads 0. Mono clips give the same for both channels.
  float Sample(std::int64_t frame, int channel) const;

  friend bool operator==(const AudioClip& a, const AudioClip& b) { return a.data_ == b.data_; }
  friend bool operator<(const AudioClip& a, const AudioClip& b) { return std::less<>()(a.data_.get(), b.data_.get()); }

 private:
  friend struct std::hash<AudioClip>;
  struct Data {
    std::string name;
    int channels = 1;
    int sampleRate = 48000;
    std::vector<float> samples;
  };
  std::shared_ptr<const Data> data_;
};

}  // namespace engine

template <>
struct std::hash<engine::AudioClip> {
  size_t operator()(const engine::AudioClip& c) const noexcept { return std::hash<const void*>()(c.data_.get()); }
};
