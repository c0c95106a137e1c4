#pragma once
// The way back from the level editor's test drive: the key rebuilds the editor's scene around the
// edit, which the LevelEditSession kept.
#include "engine/input/key_code.h"
#include "engine/scene/component.h"

namespace game {

class LevelTestDrive : public engine::Component {
 public:
  engine::KeyCode backKey = engine::KeyCode::F5;

  void OnFrame() override;
  void Back();
};

}  // namespace game
