#pragma once
// The edit the level editor works on, kept in the runtime's resources so that it outlives the
// editor's scene: a test drive rebuilds the scene around the car and comes back to the same edit,
// with its undo history, cursor and selection.
#include <memory>
#include <vector>

#include "engine/core/vector3.h"
#include "engine/scene/resources.h"
#include "game/levels/level_json.h"

namespace engine {
class Runtime;
}

namespace game {

class LevelForgeConfig;

class LevelEditSession : public engine::DataAsset {
 public:
  static constexpr const char* kName = "LevelEditSession";

  std::shared_ptr<LevelForgeConfig> config;  // where the level is read from and saved to
  int levelNumber = 0;
  LevelJSON level;  // the edit, saved or not
  std::vector<LevelJSON> undo, redo;
  int templateIndex = 0;
  int selected = -1;  // index into level.objects, or -1
  engine::Vector3 cursor;
  bool objectInfo = false;  // the key/value pairs edited are the selected object's, else the level's
  bool driving = false;     // the editor's scene is built as a test drive of `level`
  bool live = false;        // an editor has taken it up; a new editor scene resumes it

  // The runtime's session; none before an editor made one.
  static std::shared_ptr<LevelEditSession> Find(engine::Runtime& runtime);
  // A fresh session in place of any other (its edit, if any, is dropped).
  static std::shared_ptr<LevelEditSession> Start(engine::Runtime& runtime);
};

}  // namespace game
