/*
 * Delivers each log line to the installed sinks, or to stderr when there are none. All calls share
 * one LogState, and Write holds its mutex while the sinks run, so lines arrive one at a time and a
 * sink must not call back into Log. LogCapture is such a sink, with its own storage behind a
 * second mutex that its readers also take.
 */
#include "engine/core/log.h"

#include <cstdio>
#include <map>

namespace engine {

namespace {
// The one piece of process-wide state in core: the log is an engine service every layer writes to.
struct LogState {
  std::mutex mutex;
  std::map<int, Log::Sink> sinks;
  int nextId = 1;
  bool stderrEnabled = true;
};
LogState& State() {
  // Built on first use, so logging from another file's static initialiser finds it ready.
  static LogState state;
  return state;
}
}  // namespace

const char* ToText(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "?";
}

void Log::Write(LogLevel level, std::string text) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  LogLine line{level, std::move(text)};
  if (s.sinks.empty()) {
    if (s.stderrEnabled) std::fprintf(stderr, "[%s] %s\n", ToText(level), line.text.c_str());
    return;
  }
  for (auto& [id, sink] : s.sinks) sink(line);
}

int Log::AddSink(Sink sink) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  // Ids only grow, so the map's order is the order of installation, and removing an id twice
  // cannot hit a newer sink.
  int id = s.nextId++;
  s.sinks.emplace(id, std::move(sink));
  return id;
}

void Log::RemoveSink(int id) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  s.sinks.erase(id);
}

void Log::SetStderrEnabled(bool enabled) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  s.stderrEnabled = enabled;
}

LogCapture::LogCapture() {
  sinkId_ = Log::AddSink([this](const LogLine& line) {
    std::lock_guard lock(mutex_);
    lines_.push_back(line);
  });
}

// RemoveSink waits for the log's mutex, so no Write is still inside the lambda that captured this
// when the members are destroyed.
LogCapture::~LogCapture() { Log::RemoveSink(sinkId_); }

std::vector<LogLine> LogCapture::Lines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

std::vector<std::string> LogCapture::Texts(LogLevel level) const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  for (const auto& l : lines_)
    if (l.level == level) out.push_back(l.text);
  return out;
}

int LogCapture::Count(LogLevel level) const {
  std::lock_guard lock(mutex_);
  int n = 0;
  for (const auto& l : lines_) n += l.level == level;
  return n;
}

// An empty fragment matches any line of that level.
bool LogCapture::Contains(LogLevel level, std::string_view fragment) const {
  std::lock_guard lock(mutex_);
  for (const auto& l : lines_)
    if (l.level == level && l.text.find(fragment) != std::string::npos) return true;
  return false;
}

void LogCapture::Clear() {
  std::lock_guard lock(mutex_);
  lines_.clear();
}

}  // namespace engine
