/*
 * Appends lines to a file that is opened by the first Append, not by the constructor.
 */
#include "engine/services/event_log_file.h"

#include <chrono>
#include <system_error>

#include "engine/core/log.h"

namespace engine {

EventLogFile::EventLogFile(std::filesystem::path path) : path_(std::move(path)) {}

void EventLogFile::Append(std::string_view line) {
  if (failed_) return;
  if (!out_.is_open()) {
    // The error code is dropped because a missing folder makes the open below fail, which is
    // reported.
    std::error_code ignored;
    if (path_.has_parent_path()) std::filesystem::create_directories(path_.parent_path(), ignored);
    out_.open(path_, std::ios::app | std::ios::binary);
    if (!out_) {
      Log::Error("events: cannot open {0}; its events are dropped", path_.string());
      // Stays set for the object's life, so the open is not retried.
      failed_ = true;
      return;
    }
  }
  out_ << line << '\n';
  out_.flush();
}

double EventLogFile::Now() {
  using namespace std::chrono;
  // 1500 ms gives 1.5.
  return static_cast<double>(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count()) / 1000.0;
}

}  // namespace engine
