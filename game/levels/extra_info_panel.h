#pragma once
// The level editor's key/value panel: one row per pair of what the editor edits (the level, or
// the selected object), each a key field, a value field and a remove button, and a button that adds
// a pair. A field's text reaches the level when it is kept (Enter, Tab from key to value, a click
// elsewhere); Escape leaves the pair as it was. The rows are authored; pairs beyond them are kept but not shown.
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace engine {
class Button;
class InputField;
class SceneObject;
class Text;
}  // namespace engine

namespace game {

class LevelEditor;

class ExtraInfoPanel : public engine::Component {
 public:
  struct Row {
    engine::Ref<engine::SceneObject> root;  // shown while the row has a pair
    engine::Ref<engine::InputField> key;
    engine::Ref<engine::InputField> value;
    engine::Ref<engine::Button> remove;
  };

  engine::Ref<LevelEditor> editor;
  engine::Ref<engine::Text> title;  // whose pairs these are
  std::vector<Row> rows;
  engine::Ref<engine::Button> add;

  void OnStart() override;
  void OnFrame() override;

 private:
  void Refresh();
  void Keep(int row);

  int shownRevision_ = -1;
  int focusRow_ = -1;  // a row just added: its key field takes the focus
};

}  // namespace game
