#pragma once
// The frame-rate button of the on-screen controls: on its first frame and on every click it asks
// for 60 frames a second and shows "Max FPS: {0}". Phones otherwise run games at 30.
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace engine {
class Text;
}

namespace game {

class TargetFrameSwitch : public engine::Component {
 public:
  static constexpr int kTargetFrameRate = 60;  // frames per second

  engine::Ref<engine::Text> CurrentFpsText;  // optional

  void OnStart() override;
  // Also the click handler of the button on the same object.
  void Switch();
};

}  // namespace game
