#pragma once
// The special-offer panel: shows one car pack at a time.
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace engine {
class SceneObject;
}

namespace game {

class SpecialPackController : public engine::Component {
 public:
  engine::Ref<engine::SceneObject> Panel;
  std::vector<engine::Ref<engine::SceneObject>> SpecialPacks;  // one per pack

  // Shows the panel with pack specialPackValue only.
  void SpecialPackOpen(int specialPackValue);
  // Hides every pack and the panel.
  void SpecialPacksBackBUtton();
};

}  // namespace game
