#pragma once
// Frame-time read-out for development: averages real frame times over an interval and logs a line.
#include <cstdint>

namespace engine {

class FrameTimer {
 public:
  float logInterval = 5.0f;  // s; 0 = never log

  // Adds one frame of `seconds`; logs when the interval is full. `drawCalls` goes into the line.
  void Add(float seconds, int drawCalls);
  float lastMs() const { return lastMs_; }
  float averageMs() const { return averageMs_; }  // over the last full interval

 private:
  float elapsed_ = 0;
  float maxMs_ = 0;
  std::int64_t frames_ = 0;
  float lastMs_ = 0;
  float averageMs_ = 0;
};

}  // namespace engine
