/*
 * Writes float samples to a WAV file whose header always matches the data so far. Open puts down a
 * header for 0 frames, which reserves its space; Write appends samples and then rewrites the
 * header in place. Close does a last rewrite and checks that the buffered data got out. Errors end
 * in Fail, which leaves file_ null, so later writes return at once.
 */
#include "engine/audio/wav_writer.h"

#include <cerrno>
#include <cmath>
#include <system_error>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/math.h"

namespace engine {

namespace {

// WAV fields are little-endian, so the low byte goes first whatever the host's byte order.
void Put16(std::vector<std::uint8_t>& b, std::uint16_t v) {
  b.push_back(static_cast<std::uint8_t>(v & 0xFF));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF));
}
void PutTag(std::vector<std::uint8_t>& b, const char* tag) {
  b.insert(b.end(), tag, tag + 4);
}

}  // namespace

bool WavWriter::Open(const std::filesystem::path& path, int sampleRate, int channels, WavSampleFormat format) {
  // Finishes any earlier recording first, so one writer can be reused for several files.
  Close();
  if (sampleRate <= 0 || channels <= 0) {
    Log::Error("wav {0}: bad format ({1} Hz, {2} channels)", path.string(), sampleRate, channels);
    return false;
  }
  file_ = std::fopen(path.string().c_str(), "wb");
  if (!file_) {
    Log::Error("wav {0}: cannot create the file", path.string());
    return false;
  }
  path_ = path;
  failed_ = false;
  sampleRate_ = sampleRate;
  channels_ = channels;
  format_ = format;
  frames_ = 0;
  WriteHeader();
  return true;
}

// PCM: RIFF, fmt (16 bytes), data. Float: RIFF, fmt (18 bytes), fact, data, as readers expect for
// non-PCM data.
void WavWriter::WriteHeader() {
  const bool flt = format_ == WavSampleFormat::kFloat32;
  const std::uint32_t bytesPerSample = flt ? 4 : 2;
  const std::uint32_t dataBytes = static_cast<std::uint32_t>(frames_ * channels_ * bytesPerSample);
  std::vector<std::uint8_t> h;
  PutTag(h, "RIFF");
  // The RIFF size leaves out its own first 8 bytes: the PCM header is 44 bytes long and the float
  // one 58, hence 36 and 50.
  Put32(h, (flt ? 50u : 36u) + dataBytes);
  PutTag(h, "WAVE");
  PutTag(h, "fmt ");
  Put32(h, flt ? 18 : 16);
  Put16(h, flt ? 3 : 1);
  Put16(h, static_cast<std::uint16_t>(channels_));
  Put32(h, static_cast<std::uint32_t>(sampleRate_));
  // Bytes per second, then bytes per frame: 48000 Hz stereo PCM gives 192000 and 4.
  Put32(h, static_cast<std::uint32_t>(sampleRate_) * channels_ * bytesPerSample);
  Put16(h, static_cast<std::uint16_t>(channels_ * bytesPerSample));
  Put16(h, static_cast<std::uint16_t>(bytesPerSample * 8));
  if (flt) {
    // Length of the format extension, here none; these 2 bytes make the fmt chunk 18 long instead
    // of 16.
    Put16(h, 0);
    PutTag(h, "fact");
    Put32(h, 4);
    Put32(h, static_cast<std::uint32_t>(frames_));
  }
  PutTag(h, "data");
  Put32(h, dataBytes);
  const long end = std::ftell(file_);
  std::fseek(file_, 0, SEEK_SET);
  std::fwrite(h.data(), 1, h.size(), file_);
  // Returns to the end so the next samples append. For a new file the end was 0, and the position
  // is already right after the header.
  if (end > static_cast<long>(h.size())) std::fseek(file_, end, SEEK_SET);
}

void WavWriter::Write(const float* samples, std::int64_t frames) {
  if (!file_ || frames <= 0) return;
  const size_t count = static_cast<size_t>(frames * channels_);
  if (format_ == WavSampleFormat::kFloat32) {
    std::fwrite(samples, sizeof(float), count, file_);  // little-endian hosts only, like the game
  } else {
    std::vector<std::int16_t> pcm(count);
    // Clamping comes before the conversion because a larger value would not fit 16 bits. 0.5
    // becomes 16384, and -1 becomes -32767.
    for (size_t i = 0; i < count; ++i)
      pcm[i] = static_cast<std::int16_t>(std::lround(math::Clamp(samples[i], -1.0f, 1.0f) * 32767.0f));
    std::fwrite(pcm.data(), sizeof(std::int16_t), count, file_);
  }
  frames_ += frames;
  WriteHeader();
  if (std::ferror(file_)) Fail(errno);
}

void WavWriter::Close() {
  if (!file_) return;
  WriteHeader();
  // A full disk shows only when the buffer goes out: at the flush, or at the close.
  const bool written = std::fflush(file_) == 0 && !std::ferror(file_);
  // Saved because fclose may change errno. A failed flush reports this value, a failed close its
  // own.
  const int error = errno;
  const bool closed = std::fclose(file_) == 0;
  file_ = nullptr;
  if (!written || !closed) Fail(written ? errno : error);
}

void WavWriter::Fail(int error) {
  if (file_) std::fclose(file_);
  // Cleared even when the log line is skipped, so the handle is not closed twice.
  file_ = nullptr;
  if (failed_) return;
  failed_ = true;
  Log::Error("wav {0}: cannot write ({1}); the recording is incomplete", path_.string(),
             std::error_code(error, std::generic_category()).message());
}

}  // namespace engine
