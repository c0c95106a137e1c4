/*
 * Holds a table of quality levels and the index of the one in use. The methods keep the table
 * filled and the index inside it, turning down bad input with a logged error, which is what lets
 * current() index without a check.
 */
#include "engine/render/quality_settings.h"

#include "engine/core/log.h"

namespace engine {

QualitySettings::QualitySettings() {
  levels_ = {
      {"Low", false, 512, 30, false, 1, 0.75f, 2, false},
      {"Medium", true, 1024, 40, false, 2, 1.0f, 4, true},
      {"High", true, 2048, 60, true, 4, 1.0f, 8, true},
  };
  current_ = 2;
}

std::vector<std::string> QualitySettings::names() const {
  std::vector<std::string> out;
  for (const QualityLevel& l : levels_) out.push_back(l.name);
  return out;
}

void QualitySettings::SetLevel(int index) {
  if (index < 0 || index >= levelCount()) {
    Log::Error("QualitySettings: no level {0} (there are {1}); keeping {2}", index, levelCount(), current().name);
    return;
  }
  current_ = index;
}

bool QualitySettings::SetLevel(const std::string& name) {
  for (int i = 0; i < levelCount(); ++i)
    if (levels_[static_cast<size_t>(i)].name == name) {
      current_ = i;
      return true;
    }
  Log::Error("QualitySettings: no level named {0}; keeping {1}", name, current().name);
  return false;
}

// The reference points into levels_, so a later SetLevels leaves it dangling. Edits to the row in
// use reach the next frame built.
QualityLevel& QualitySettings::level(int index) {
  if (index < 0 || index >= levelCount()) {
    Log::Error("QualitySettings: no level {0}; giving the current one", index);
    return levels_[static_cast<size_t>(current_)];
  }
  return levels_[static_cast<size_t>(index)];
}

void QualitySettings::SetLevels(std::vector<QualityLevel> levels) {
  if (levels.empty()) {
    Log::Error("QualitySettings: an empty level table is refused");
    return;
  }
  levels_ = std::move(levels);
  // A shorter table pulls the index down to its last row: with 2 in use and two rows given, it
  // becomes 1.
  if (current_ >= levelCount()) current_ = levelCount() - 1;
}

}  // namespace engine
