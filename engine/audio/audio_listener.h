#pragma once
// The ears of the scene, usually on the camera or the player's car. One listener is active per
// runtime: the most recently enabled live one. When it is disabled or destroyed, the one enabled
// before it takes over again if it is still live (the car hands the listener back to the camera).
// Without any, positional sounds are silent and plain stereo ones still play.
#include <cstdint>

#include "engine/audio/audio_spatial.h"
#include "engine/scene/component.h"

namespace engine {

class AudioListener final : public Component {
 public:
  void OnEnable() override;
  void OnDisable() override;

  ListenerPose pose() const;
  static AudioListener* Active(Runtime& runtime);

 private:
};

}  // namespace engine
