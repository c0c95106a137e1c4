#pragma once
// The career's level-select panel, for the main menu to place: one tile per career level in a grid
// (the level's number, locked ones dimmed under a padlock), and the mode button that opens once
// career level 15 is unlocked. Picking an open level stores it as "CurrentLevel" and then runs
// `play` (by default: load the career scene).
#include <functional>

namespace engine {
class SceneObject;
}
namespace game {
class LevelButtonsController;
}

namespace content {

struct LevelSelectOptions {
  int columns = 4;
  float tileSize = 190;  // reference px
  float spacing = 28;    // between tiles (reference px)
  // Runs after a pick has been stored; empty: load the career scene.
  std::function<void(int level)> play;
};

// Builds the panel under `parent` (a node on a canvas) and returns its controller; the panel's
// object is the controller's.
game::LevelButtonsController& BuildLevelSelect(engine::SceneObject& parent, const LevelSelectOptions& options = {});

}  // namespace content
