#pragma once
// Settings of the level builder: how level files are named and split, where they live, and the
// object templates a level may place.
#include <filesystem>
#include <string>
#include <vector>

#include "engine/scene/resources.h"
#include "engine/scene/template.h"

namespace game {

// One object template a level may use, matched by `id` against an entry's "n".
struct BuilderConfigPrefab {
  std::string id;
  engine::Template prefab;
};

class LevelForgeConfig : public engine::DataAsset {
 public:
  static constexpr const char* kFolderName = "LevelForge";  // resource folder of the level files

  std::string fileName = "Levels";  // base name: file k is <fileName>_<k>.json
  int levelsPerFile = 30;           // consecutive levels per file (at least 1)
  std::vector<BuilderConfigPrefab> prefabs;
  // The LevelForge folder that is read and written. Empty: <text resources>/LevelForge, filled in
  // by the loader from the runtime's resources.
  std::filesystem::path folder;
};

}  // namespace game
