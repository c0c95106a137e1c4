#pragma once
// Authoring a level in place: pick a template from the configuration, place it at the grid cursor,
// move, turn and scale what is selected, undo and redo, and save through the level store.
//
//   arrows          move the cursor one grid step (x, z); PageUp / PageDown: up and down
//   mouse click     put the cursor where the pointer meets the ground (snapped to the grid)
//   Tab             next template              Space     place it at the cursor (and select it)
//   [ / ]           select the previous / next object        G   move the selected object to the cursor
//   Q / E           turn it by rotateStep       - / =     scale it down / up      Delete: remove it
//   Ctrl+Z / Ctrl+Y undo / redo (the last maxUndo edits)      Ctrl+S    save the level
//
// The edited level is the record; the objects in the scene are rebuilt from it after every edit, so
// what is seen is what is saved.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/vector3.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "game/levels/level_forge_config.h"
#include "game/levels/level_json.h"

namespace engine {
class Text;
}

namespace game {

class LevelEditor : public engine::Component {
 public:
  std::shared_ptr<LevelForgeConfig> config;  // its folder is where the level is read from and saved to
  int levelNumber = 0;                       // the level edited; 0: a new one after the last
  float gridStep = 1;                        // m
  float rotateStep = 15;                     // deg
  float scaleStep = 0.25f;                   // added to or taken from each axis
  int maxUndo = 50;                          // edits kept for undo
  engine::Ref<engine::Text> statusText;      // what is chosen and what happened
  engine::Ref<engine::Transform> cursorMarker;

  void OnStart() override;
  void OnFrame() override;

  // The same operations the keys reach, for tools and tests.
  void NextTemplate();
  void Place();
  void MoveCursor(const engine::Vector3& by);
  void SetCursor(const engine::Vector3& at);  // snapped to the grid
  void Select(int index);
  void MoveSelectedToCursor();
  void RotateSelected(float degrees);
  void ScaleSelected(float by);
  void DeleteSelected();
  void Undo();
  void Redo();
  // Empty on success, else the store's message.
  std::string Save();

  const LevelJSON& level() const { return level_; }
  int selected() const { return selected_; }
  const std::string& chosenTemplate() const;
  engine::Vector3 cursor() const { return cursor_; }
  size_t undoDepth() const { return undo_.size(); }

 private:
  void Edit();  // before a change: remember the level for undo
  void Rebuild();
  void Show(const LevelJSONGameObject& entry, engine::Transform& parent, bool top);
  void ShowStatus(const std::string& message);

  LevelJSON level_;
  std::vector<LevelJSON> undo_, redo_;
  int template_ = 0;
  int selected_ = -1;
  engine::Vector3 cursor_;
  std::vector<engine::Ref<engine::SceneObject>> shown_;
};

}  // namespace game
