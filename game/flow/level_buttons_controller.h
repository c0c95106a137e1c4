#pragma once
// The career's level-select screen: one entry per level, open or locked by the saved unlock flags,
// and the operations its buttons call before the menu loads the gameplay scene. ModController locks
// a mode button until career level 15 is open.
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace engine {
class SceneObject;
}

namespace game {

class LevelButtonsController : public engine::Component {
 public:
  static constexpr int kFaceChild = 0;  // child of an entry shown while the level is open
  static constexpr int kLockChild = 4;  // child of an entry shown while it is locked

  // One per career level, in order; each carries a Button.
  std::vector<engine::Ref<engine::SceneObject>> Levels;

  // Reads the unlock flags again and shows every entry open or locked.
  void Refresh();

  void OnCreate() override;
};

// The level-select buttons' operations: store the career mode and the level to play.
void CareerModSelector(engine::Runtime& runtime, int ModValue);
void SetCurrentLevel(engine::Runtime& runtime, int leveValue);

class ModController : public engine::Component {
 public:
  static constexpr int kUnlockLevel = 15;  // career level whose unlock opens the mode

  void OnCreate() override;
};

}  // namespace game
