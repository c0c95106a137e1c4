#include "engine/audio/audio_listener.h"

#include <algorithm>
#include <vector>

#include "engine/scene/transform.h"

namespace engine {

namespace {
// Enabled listeners of every runtime in the process; each keeps the order it was enabled in.
std::vector<AudioListener*>& Registry() {
  static std::vector<AudioListener*> listeners;
  return listeners;
}
std::uint64_t nextOrder = 1;
}  // namespace

void AudioListener::OnEnable() {
  enabledOrder_ = nextOrder++;
  if (std::find(Registry().begin(), Registry().end(), this) == Registry().end()) Registry().push_back(this);
}

void AudioListener::OnDisable() {
  std::erase(Registry(), this);
}

AudioListener::~AudioListener() {
  std::erase(Registry(), this);
}

ListenerPose AudioListener::pose() const {
  return {transform().position(), transform().right()};
}

AudioListener* AudioListener::Active(Runtime& runtime) {
  AudioListener* best = nullptr;
  for (AudioListener* l : Registry())
    if (&l->runtime() == &runtime && l->IsLive() && (!best || l->enabledOrder_ > best->enabledOrder_)) best = l;
  return best;
}

}  // namespace engine
