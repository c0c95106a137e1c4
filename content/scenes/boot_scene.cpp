// Scene 0. The game starts here: it switches on the advertising component, which lives for the whole
// run and passes the player's stored consent answer to the advert service. Until the consent screens
// and the main menu exist, boot then goes straight to free driving, so a newcomer can drive at once.
#include "content/scenes/scenes.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene.h"
#include "game/services/ads_manager.h"
#include "game/services/initialize_analytics.h"

namespace content {

namespace {
class BootToFreeDrive : public engine::Component {
 public:
  void OnStart() override { runtime().LoadScene("free-drive"); }
};
}  // namespace

void BuildBootScene(engine::Scene& scene) {
  scene.CreateObject("AdsManager").AddComponent<game::AdsManager>();
  // Its check completes after boot has moved on; the continuation needs only the service.
  scene.CreateObject("InitializeAnalytics").AddComponent<game::InitializeAnalytics>();
  scene.CreateObject("Boot").AddComponent<BootToFreeDrive>();
}

}  // namespace content
