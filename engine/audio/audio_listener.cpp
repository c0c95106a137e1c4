#include "engine/audio/audio_listener.h"

#include <algorithm>
#include <vector>

#include "engine/run/runtime.h"
#include "engine/scene/transform.h"

namespace engine {

// The runtime's list keeps the order listeners were enabled in: the last one is the newest.
void AudioListener::OnEnable() { runtime().Enabled<AudioListener>().push_back(this); }
void AudioListener::OnDisable() { std::erase(runtime().Enabled<AudioListener>(), this); }

ListenerPose AudioListener::pose() const {
  return {transform().position(), transform().right()};
}

AudioListener* AudioListener::Active(Runtime& runtime) {
  const auto& listeners = runtime.Enabled<AudioListener>();
  for (auto it = listeners.rbegin(); it != listeners.rend(); ++it)
    if ((*it)->IsLive()) return *it;
  return nullptr;
}

}  // namespace engine
