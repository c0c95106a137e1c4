#pragma once
// Records the mix into a WAV file (`--audio-out FILE.wav`): clocked like the null device, so a
// headless run with a fixed frame time writes exactly frameDt x rate frames per frame and the same
// flags give the same file.
#include <filesystem>

#include "engine/audio/audio_device.h"
#include "engine/audio/mixer.h"
#include "engine/audio/wav_writer.h"

namespace engine {

class WavFileAudioDevice final : public AudioDevice {
 public:
  // A file that cannot be created logs an error; the device then stays silent.
  explicit WavFileAudioDevice(const std::filesystem::path& path, int sampleRate = kMixerDefaultSampleRate,
                              WavSampleFormat format = WavSampleFormat::kPcm16);

  int sampleRate() const override { return rate_; }
  int FramesWanted(float realDeltaTime) override { return clock_.Take(realDeltaTime); }
  void Submit(const float* stereo, int frames) override { writer_.Write(stereo, frames); }

  bool isOpen() const { return writer_.isOpen(); }
  std::int64_t framesWritten() const { return writer_.framesWritten(); }
  // Finishes the file; false when any of it could not be written (said once in the log).
  bool Close() {
    writer_.Close();
    return !writer_.failed();
  }
  bool failed() const { return writer_.failed(); }

 private:
  int rate_;
  ClockedFrames clock_;
  WavWriter writer_;
};

}  // namespace engine
