#pragma once
// RIFF/WAVE files of float samples written as 16-bit PCM or 32-bit float. The header is brought up
// to date after every write, so the file is valid even when the run is killed.
#include <cstdint>
#include <cstdio>
#include <filesystem>

namespace engine {

enum class WavSampleFormat { kPcm16, kFloat32 };

class WavWriter {
 public:
  WavWriter() = default;
  ~WavWriter() { Close(); }
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  // False (with one logged error) when the file cannot be created or the format is bad.
  bool Open(const std::filesystem::path& path, int sampleRate, int channels,
            WavSampleFormat format = WavSampleFormat::kPcm16);
  // `frames` frames of interleaved samples; PCM clips values outside [-1, 1].
  void Write(const float* samples, std::int64_t frames);
  void Close();
  bool isOpen() const { return file_ != nullptr; }
  // A write, flush or close failed (a full disk, /dev/full): said once, and the file was closed.
  bool failed() const { return failed_; }
  std::int64_t framesWritten() const { return frames_; }

 private:
  void WriteHeader();
  void Fail(int error);

  std::FILE* file_ = nullptr;
  std::filesystem::path path_;
  bool failed_ = false;
  int sampleRate_ = 0;
  int channels_ = 0;
  WavSampleFormat format_ = WavSampleFormat::kPcm16;
  std::int64_t frames_ = 0;
};

}  // namespace engine
