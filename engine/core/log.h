#pragma once
// The engine log: info, warning and error lines with "{0}" formatting.
// Lines go to every installed sink (stderr by default). Tests install a `LogCapture`.
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/format.h"

namespace engine {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
  LogLevel level;
  std::string text;
};

class Log {
 public:
  using Sink = std::function<void(const LogLine&)>;

  template <typename... Args>
  static void Info(std::string_view pattern, const Args&... args) {
    Write(LogLevel::Info, Format(pattern, args...));
  }
  template <typename... Args>
  static void Warning(std::string_view pattern, const Args&... args) {
    Write(LogLevel::Warning, Format(pattern, args...));
  }
  template <typename... Args>
  static void Error(std::string_view pattern, const Args&... args) {
    Write(LogLevel::Error, Format(pattern, args...));
  }

  // Thread-safe: the analytics start-up check logs from a worker thread.
  static void Write(LogLevel level, std::string text);

  // Returns an id for RemoveSink. While any sink is installed the default stderr sink is silent.
  static int AddSink(Sink sink);
  static void RemoveSink(int id);
  // Mutes the default stderr sink (for --quiet runs); installed sinks still receive lines.
  static void SetStderrEnabled(bool enabled);
};

// Collects log lines while it lives; the default stderr output is kept quiet meanwhile.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<LogLine> Lines() const;
  std::vector<std::string> Texts(LogLevel level) const;
  int Count(LogLevel level) const;
  // True when some line of that level contains the fragment.
  bool Contains(LogLevel level, std::string_view fragment) const;
  void Clear();

 private:
  mutable std::mutex mutex_;
  std::vector<LogLine> lines_;
  int sinkId_ = -1;
};

const char* ToText(LogLevel level);

}  // namespace engine
