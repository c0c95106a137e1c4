#pragma once
// The markers of one choice button of a chooser: owned, selected, and a lock the scene may use.
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace engine {
class SceneObject;
}

namespace game {

class CarSelectButtonProperties : public engine::Component {
 public:
  engine::Ref<engine::SceneObject> ownPanel;
  engine::Ref<engine::SceneObject> selectedPanel;
  engine::Ref<engine::SceneObject> lockPanel;  // left to the scene; the choosers use their LockPanels
};

}  // namespace game
