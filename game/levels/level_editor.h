#pragma once
// Authoring a level in place: pick a template from the configuration, place it at the grid cursor,
// move, turn and scale what is selected, edit the key/value pairs of the level or of the selected
// object, undo and redo, drive it, and save through the level store.
//
//   arrows          move the cursor one grid step (x, z); PageUp / PageDown: up and down
//   mouse click     put the cursor where the pointer meets the ground (snapped to the grid)
//   Tab             next template              Space     place it at the cursor (and select it)
//   [ / ]           select the previous / next object        G   move the selected object to the cursor
//   Q / E           turn it by rotateStep       - / =     scale it down / up      Delete: remove it
//   I               edit the pairs of the selected object / of the level
//   F5              drive the level as it stands; F5 again comes back to the edit
//   Ctrl+Z / Ctrl+Y undo / redo (the last maxUndo edits)      Ctrl+S    save the level
//
// The edited level is the record; the objects in the scene are rebuilt from it after every edit, so
// what is seen is what is saved. The edit lives in the runtime's LevelEditSession, so it survives
// the scene being rebuilt for a drive. Shortcuts stay quiet while a text field has the keyboard,
// and a click on the UI does not move the cursor.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/vector3.h"
#include "engine/input/key_code.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "game/levels/level_edit_session.h"
#include "game/levels/level_forge_config.h"
#include "game/levels/level_json.h"

namespace engine {
class Text;
}

namespace game {

class LevelEditor : public engine::Component {
 public:
  // Used when the editor opens a level; a resumed edit brings its own.
  std::shared_ptr<LevelForgeConfig> config;  // its folder is where the level is read from and saved to
  int levelNumber = 0;                       // the level edited; 0: a new one after the last
  float gridStep = 1;                        // m
  float rotateStep = 15;                     // deg
  float scaleStep = 0.25f;                   // added to or taken from each axis
  int maxUndo = 50;                          // edits kept for undo
  engine::KeyCode driveKey = engine::KeyCode::F5;
  engine::Ref<engine::Text> statusText;  // what is chosen and what happened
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
  // Rebuilds the scene as a drive of the level as it stands (the edit stays in the session).
  void DriveLevel();

  // ---- Key/value pairs: the selected object's when objectInfo(), else the level's ----
  void ToggleInfoTarget();  // between the selected object and the level; the level when none is selected
  bool objectInfo() const;
  const std::vector<LevelJSONExtraInfo>& pairs() const;
  std::string pairsOwner() const;  // "level 3", "object 2 (Enemy)"
  void AddPair();                  // an empty pair at the end
  void SetPair(int index, std::string id, std::string val);
  void RemovePair(int index);
  // Counts changes to anything shown (level, selection, pairs), so views know when to refresh.
  int revision() const { return revision_; }

  const LevelJSON& level() const;
  int selected() const;
  const std::string& chosenTemplate() const;
  engine::Vector3 cursor() const;
  size_t undoDepth() const;

 private:
  void Edit();  // before a change: remember the level for undo
  void Rebuild();
  void Show(const LevelJSONGameObject& entry, engine::Transform& parent, bool top);
  void ShowStatus(const std::string& message);
  std::vector<LevelJSONExtraInfo>* EditedPairs();

  std::shared_ptr<LevelEditSession> session_;
  std::vector<engine::Ref<engine::SceneObject>> shown_;
  int revision_ = 0;
};

}  // namespace game
