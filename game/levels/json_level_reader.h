#pragma once
// The level store: level n lives in file (n - 1) / levelsPerFile + 1 of the configuration's folder,
// at position (n - 1) % levelsPerFile of its "levels" array.
//
// A file that is not a well-formed level file (not JSON, wrong types, numbers out of range, number
// strings that are not numbers, nesting deeper than any level needs) is refused whole with one
// "LevelForge Error: " line naming it; it counts as the end of the levels. Writes and deletes
// change every file they touch or none: each new file is written beside its old one first and only
// then renamed over it, and a failure on the way puts back what was already replaced.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "game/levels/level_json.h"

namespace game {

class LevelForgeConfig;

class JSONLevelReader {
 public:
  static constexpr int kMaxFiles = 9999;    // counting stops here
  static constexpr int kMaxJsonDepth = 96;  // brackets open at once; a level's children nest ~45 deep

  // The level at that number, or none (with one error when its file is broken).
  static std::optional<LevelJSON> ReadLevel(const LevelForgeConfig& config, int levelNumber);
  // Levels in the consecutive files 1, 2, ... up to the first missing or broken one.
  static int GetLevelCount(const LevelForgeConfig& config);
  // Replaces level n, appends it when n is the next free number, or (with none) removes the entry.
  // Empty text on success, else what went wrong; on failure no file has changed.
  static std::string WriteLevel(const LevelForgeConfig& config, const std::optional<LevelJSON>& jsonLevel,
                                int levelNumber);
  // Removes level n and moves every later level down by one (their "level" values too); a last file
  // left empty is deleted. Empty text on success, else why nothing changed.
  static std::string DeleteLevel(const LevelForgeConfig& config, int levelNumber);

  // One level record from text (a file given to the level command, say), with the checks a level
  // file gets: none, and `error` saying what is wrong, when it would not be accepted in a file.
  static std::optional<LevelJSON> ParseLevel(std::string_view text, std::string& error);

  // File k of the configuration (k >= 1).
  static std::filesystem::path FilePath(const LevelForgeConfig& config, int fileIndex);
  // Why the configuration cannot name files (empty when it can): levelsPerFile below 1, or a base
  // name that is empty or holds anything but letters, digits, '_' and '-' (so no level file can be
  // named outside the folder).
  static std::string CheckConfig(const LevelForgeConfig& config);
};

}  // namespace game
