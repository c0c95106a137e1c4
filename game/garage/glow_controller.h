#pragma once
// Highlights one of a row of objects (a glow behind the chosen button).
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace engine {
class SceneObject;
}

namespace game {

class GlowController : public engine::Component {
 public:
  std::vector<engine::Ref<engine::SceneObject>> Glows;

  // Hides every glow, then shows glow GlowValue (none for an index past the list).
  void GlowSelector(int GlowValue);
};

}  // namespace game
