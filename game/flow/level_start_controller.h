#pragma once
// The intro of a career level: the level's own camera ("LevelStartCam") shows the way for 3 s, or
// until the skip button; then the on-screen controls appear and "GO!" shows for 2 s. The level-start
// analytics event goes as the intro starts.
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace engine {
class SceneObject;
}

namespace game {

class LevelStartController : public engine::Component {
 public:
  static constexpr const char* kStartCamName = "LevelStartCam";

  float IntroSeconds = 3;                          // s of game time before the intro ends by itself
  float GoTextSeconds = 2;                         // s of game time "GO!" stays
  engine::Ref<engine::SceneObject> LevelStartCam;  // found by name on the first frame

  // Ends the intro; later calls do nothing.
  void SkipCam();
  bool IntroOver() const { return introOver_; }

  void OnCreate() override;
  void OnStart() override;

 private:
  bool introOver_ = false;
};

}  // namespace game
