#pragma once
// Two fixed time scales for buttons and animation events.
#include "engine/scene/component.h"

namespace game {

class SlowMotionScript : public engine::Component {
 public:
  static constexpr float kSlowTimeScale = 0.3f;

  void SlowMotion();  // time scale 0.3
  void NormalTime();  // time scale 1
};

}  // namespace game
