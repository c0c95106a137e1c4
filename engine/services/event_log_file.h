#pragma once
// One JSON line per event appended to a file and flushed at once, so an event written is an event
// kept even if the game is killed next. A file that cannot be opened is one error line; its events
// are then dropped.
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace engine {

class EventLogFile {
 public:
  explicit EventLogFile(std::filesystem::path path);

  // `line` is one complete JSON document without a line break.
  void Append(std::string_view line);
  const std::filesystem::path& path() const { return path_; }

  // Seconds since the Unix epoch, with milliseconds: the "time" of an event line.
  static double Now();

 private:
  std::filesystem::path path_;
  std::ofstream out_;
  bool failed_ = false;
};

}  // namespace engine
