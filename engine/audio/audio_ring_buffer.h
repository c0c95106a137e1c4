#pragma once
// Single-producer single-consumer ring of stereo frames without locks: the main thread writes the
// blocks it mixed, the audio device's callback thread reads them. Exactly one thread writes and one
// reads; counters only grow, so full and empty never look alike.
#include <atomic>
#include <cstdint>
#include <vector>

namespace engine {

class AudioRingBuffer {
 public:
  explicit AudioRingBuffer(int capacityFrames);

  int capacity() const { return capacity_; }
  // Frames waiting to be read (either thread; a snapshot).
  int available() const;
  int space() const { return capacity_ - available(); }
  // Producer: copies up to `frames` frames; returns how many fitted.
  int Write(const float* stereo, int frames);
  // Consumer: copies up to `frames` frames; returns how many there were.
  int Read(float* stereo, int frames);

 private:
  int capacity_;
  std::vector<float> data_;                // capacity_ stereo frames
  std::atomic<std::uint64_t> written_{0};  // frames ever written
  std::atomic<std::uint64_t> read_{0};     // frames ever read
};

}  // namespace engine
