#pragma once
// Gives a menu panel's first button the keyboard / game-pad focus whenever the panel opens, so a
// player on the keys or a pad lands on the panel's main action instead of the top-left widget of
// the screen, and never on a button of the panel just closed. A mouse or touch press drops the ring
// again, as everywhere.
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace engine {
class Selectable;
}

namespace game {

class MenuFocus : public engine::Component {
 public:
  engine::Ref<engine::Selectable> First;  // focused when the panel opens

  void OnEnable() override;
};

}  // namespace game
