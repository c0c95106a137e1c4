#pragma once
// A small read-out in the top-left corner for development runs: scene, frame rate, and the speed and
// gear of the player's car (or the scene's first car). Hidden until F1; the real dashboard is
// game/feedback's job. The frame rate is measured on the wall clock, so a fixed-step run (--frames,
// --screenshot) shows how fast it really renders, not the 60 it pretends.
#include <chrono>

#include "engine/input/key_code.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace engine {
class Scene;
class Text;
}  // namespace engine

namespace content {

class DevOverlay : public engine::Component {
 public:
  engine::Ref<engine::Text> label;
  engine::Ref<engine::SceneObject> panel;  // shown and hidden with the toggle key
  engine::KeyCode toggleKey = engine::KeyCode::F1;
  float refreshInterval = 0.25f;  // s of wall-clock time between text updates

  void OnStart() override;
  void OnFrame() override;

 private:
  using Clock = std::chrono::steady_clock;
  Clock::time_point lastRefresh_;
  int framesSinceRefresh_ = 0;
};

// Adds the overlay canvas to a scene, with the ready chime playing once.
void AddDevOverlay(engine::Scene& scene);

}  // namespace content
