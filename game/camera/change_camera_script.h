#pragma once
// The on-screen "change view" button's action: the player's camera rig (on the object named
// "Camera") switches to its next view.
#include "engine/scene/component.h"

namespace game {

class ChangeCameraScript : public engine::Component {
 public:
  void ChangeCam();
};

}  // namespace game
