/*
 * Builds sound clips from raw float samples and reads them back. FromSamples checks the format
 * once, so the readers can divide by channel count and rate without checks of their own; they test
 * only for a clip without data.
 */
#include "engine/audio/audio_clip.h"

#include "engine/core/log.h"

namespace engine {

AudioClip AudioClip::FromSamples(std::vector<float> samples, int channels, int sampleRate, std::string name) {
  if (channels != 1 && channels != 2) {
    Log::Error("audio clip {0}: {1} channels (1 or 2 expected)", name, channels);
    return {};
  }
  if (sampleRate <= 0) {
    Log::Error("audio clip {0}: bad sample rate {1}", name, sampleRate);
    return {};
  }
  // Five stereo samples leave a remainder of 1 and are refused; an empty vector passes and gives a
  // valid clip of zero frames.
  if (samples.size() % channels != 0) {
    Log::Error("audio clip {0}: {1} samples are not whole stereo frames", name, samples.size());
    return {};
  }
  auto data = std::make_shared<Data>();
  data->name = std::move(name);
  data->channels = channels;
  data->sampleRate = sampleRate;
  data->samples = std::move(samples);
  AudioClip clip;
  clip.data_ = std::move(data);
  return clip;
}

const std::string& AudioClip::name() const {
  static const std::string none;
  return data_ ? data_->name : none;
}

float AudioClip::length() const {
  // Divides in double to keep precision on long clips: 24000 frames at 48000 give 0.5 s.
  return data_ ? static_cast<float>(static_cast<double>(frames()) / data_->sampleRate) : 0.0f;
}

std::span<const float> AudioClip::samples() const {
  return data_ ? std::span<const float>(data_->samples) : std::span<const float>();
}

float AudioClip::Sample(std::int64_t frame, int channel) const {
  if (!data_ || frame < 0 || frame >= frames()) return 0;
  // In stereo, channel 0 or below reads left and anything above reads right.
  const int ch = data_->channels == 1 ? 0 : (channel > 0 ? 1 : 0);
  return data_->samples[static_cast<size_t>(frame * data_->channels + ch)];
}

}  // namespace engine
