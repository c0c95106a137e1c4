// Scene 0. The game starts here. Until consent and the main menu exist, it goes straight to free
// driving, so a newcomer can drive at once.
#include "content/scenes/scenes.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene.h"

namespace content {

namespace {
class BootToFreeDrive : public engine::Component {
 public:
  void OnStart() override { runtime().LoadScene("free-drive"); }
};
}  // namespace

void BuildBootScene(engine::Scene& scene) { scene.CreateObject("Boot").AddComponent<BootToFreeDrive>(); }

}  // namespace content
