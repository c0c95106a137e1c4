#pragma once
// A button that cycles the engine's graphics quality levels: each click takes the next level (after
// the last, the first), applies it, stores it under "Quality" (the level later runs start at) and
// shows "Quality: <name>". Its first frame applies the stored level, or keeps the current one when
// none is stored.
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace engine {
class Text;
}

namespace game {

class QualitySwitch : public engine::Component {
 public:
  engine::Ref<engine::Text> CurrentFpsText;  // shows the level's name

  // The stored "Quality", or the engine's current level when none is stored.
  int QualityIndex() const;
  void SetQualityIndex(int index);
  void Click();

  void OnStart() override;

 private:
  void Apply();
};

}  // namespace game
