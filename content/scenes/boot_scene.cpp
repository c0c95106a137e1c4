// Scene 0. The game starts here; consent and the main menu will follow it.
#include "content/scenes/scenes.h"
#include "engine/scene/scene.h"

namespace content {

void BuildBootScene(engine::Scene& scene) { scene.CreateObject("Boot"); }

}  // namespace content
