#pragma once
// A small read-out in the top-left corner for development runs and screenshots: scene, frame rate,
// and the speed and gear of the player's car (or the scene's first car). The real dashboard is game/feedback's job.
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
  float refreshInterval = 0.25f;  // s of real time between text updates

  void OnFrame() override;

 private:
  float sinceRefresh_ = 1e9f;
  int framesSinceRefresh_ = 0;
};

// Adds the overlay canvas to a scene, with the ready chime playing once.
void AddDevOverlay(engine::Scene& scene);

}  // namespace content
