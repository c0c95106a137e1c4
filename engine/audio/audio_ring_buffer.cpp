/*
 * Passes stereo frames between two threads through a fixed buffer, using two growing counters.
 * Each side advances only its own counter, after its copy is done, and their difference is the
 * number of frames waiting.
 */
#include "engine/audio/audio_ring_buffer.h"

#include <algorithm>
#include <cstring>

namespace engine {

AudioRingBuffer::AudioRingBuffer(int capacityFrames)
    : capacity_(std::max(1, capacityFrames)), data_(static_cast<size_t>(capacity_) * 2, 0.0f) {}

int AudioRingBuffer::available() const {
  return static_cast<int>(written_.load(std::memory_order_acquire) - read_.load(std::memory_order_acquire));
}

int AudioRingBuffer::Write(const float* stereo, int frames) {
  const std::uint64_t w = written_.load(std::memory_order_relaxed);
  const std::uint64_t r = read_.load(std::memory_order_acquire);
  const int n = std::min(frames, capacity_ - static_cast<int>(w - r));
  if (n <= 0) return 0;
  // With capacity 8, 14 written and 10 read, 4 frames are free and writing starts at slot 6: two
  // frames go to the end and two to the front.
  const int start = static_cast<int>(w % capacity_);
  const int first = std::min(n, capacity_ - start);
  std::memcpy(&data_[static_cast<size_t>(start) * 2], stereo, sizeof(float) * 2 * first);
  if (n > first) std::memcpy(data_.data(), stereo + 2 * first, sizeof(float) * 2 * (n - first));
  // Release after the copies, paired with the acquire in Read, so the reader cannot see the count
  // before the samples.
  written_.store(w + n, std::memory_order_release);
  return n;
}

int AudioRingBuffer::Read(float* stereo, int frames) {
  const std::uint64_t r = read_.load(std::memory_order_relaxed);
  const std::uint64_t w = written_.load(std::memory_order_acquire);
  const int n = std::min(frames, static_cast<int>(w - r));
  if (n <= 0) return 0;
  const int start = static_cast<int>(r % capacity_);
  const int first = std::min(n, capacity_ - start);
  std::memcpy(stereo, &data_[static_cast<size_t>(start) * 2], sizeof(float) * 2 * first);
  if (n > first) std::memcpy(stereo + 2 * first, data_.data(), sizeof(float) * 2 * (n - first));
  // Frees the slots only once they are copied out; earlier, Write could overwrite them mid-read.
  read_.store(r + n, std::memory_order_release);
  return n;
}

}  // namespace engine
