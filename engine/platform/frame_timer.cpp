/*
 * Sums frame times and, once the interval is full, logs average, worst and fps, then restarts the
 * sums.
 */
#include "engine/platform/frame_timer.h"

#include <algorithm>

#include "engine/core/log.h"

namespace engine {

void FrameTimer::Add(float seconds, int drawCalls) {
  lastMs_ = seconds * 1000.0f;
  elapsed_ += seconds;
  maxMs_ = std::max(maxMs_, lastMs_);
  ++frames_;
  if (logInterval <= 0 || elapsed_ < logInterval || frames_ == 0) return;
  averageMs_ = elapsed_ * 1000.0f / static_cast<float>(frames_);
  // A 20 ms average prints as 50.0 fps; the draw count is the latest frame's, not an average.
  Log::Info("frame time {0} ms average, {1} ms worst ({2} fps), {3} draw calls", FormatFixed(averageMs_, 2),
            FormatFixed(maxMs_, 2), FormatFixed(1000.0f / averageMs_, 1), drawCalls);
  elapsed_ = 0, maxMs_ = 0, frames_ = 0;
}

}  // namespace engine
