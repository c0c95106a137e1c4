// The boot scene as the app starts it: with an answer stored, the advertising component comes on
// with it and survives the load of the main menu, two seconds later; never asked, the consent
// question waits and the adverts stay off.
//   crumple --headless
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "content/content.h"
#include "engine/physics/physics_system.h"
#include "engine/render/render_system.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/services/advert_system.h"
#include "engine/services/local_advert_service.h"
#include "engine/storage/key_value_store.h"
#include "game/flow/player_data.h"
#include "game/services/ads_manager.h"
#include "game/services/ads_settings.h"

namespace content {
namespace {

// Each case gets a fresh runtime, so no answer or advert state carries over. The answer is written
// to the store before the boot scene loads, as if an earlier run had left it there. A stored
// "false" still has to switch the advertising component on; the two cases differ only in the
// consent that reaches the service.
TEST(BootScene, SwitchesTheAdvertsOnWithTheStoredConsentAndOpensTheMenu) {
  struct Case {
    std::optional<std::string> stored;  // "useUserContent"; none: never asked
    bool consent;
  };
  for (const Case& c : {Case{"True", true}, Case{"false", false}}) {
    SCOPED_TRACE(c.stored.value_or("never asked"));
    engine::Runtime rt;
    if (c.stored) game::Write(rt.store(), game::keys::kUseUserContent, *c.stored);
    rt.AddSystem(std::make_unique<engine::PhysicsSystem>());
    rt.AddSystem(std::make_unique<engine::RenderSystem>());
    auto& adverts =
        rt.AddSystem(std::make_unique<engine::AdvertSystem>(std::make_unique<engine::LocalAdvertService>(rt)));
    ASSERT_TRUE(game::LoadAdsSettings(rt, std::filesystem::path(ContentDir()) / "settings" / "ads.json"));
    Register(rt);
    ASSERT_TRUE(rt.LoadScene(0));
    // 115 frames of 1/60 s make about 1.92 s, just short of the two steps. The ten frames after
    // the check bring the total to 125, about 2.08 s, so the change of scene is pinned to a window
    // of roughly 0.17 s.
    for (int f = 0; f < 115; ++f) rt.Frame(1 / 60.0f);
    EXPECT_EQ(rt.activeScene().name(), "Boot") << "the menu follows after two steps of 1 s";
    for (int f = 0; f < 10; ++f) rt.Frame(1 / 60.0f);

    EXPECT_EQ(rt.activeScene().name(), "Main menu sahnesi");
    game::AdsManager* ads = game::AdsManager::Instance(rt);
    ASSERT_NE(ads, nullptr) << "the boot scene did not switch the adverts on";
    EXPECT_EQ(&ads->scene(), &rt.persistentScene()) << "the advertising component must outlive the boot scene";
    // Initialised is expected for both answers: a refusal is passed on as consent false and does
    // not keep the service from starting.
    ASSERT_TRUE(adverts.service()->IsInitialised());
    EXPECT_EQ(adverts.service()->HasUserConsent(), c.consent);
  }
}

TEST(BootScene, AFirstLaunchWaitsForTheAnswerWithTheAdvertsOff) {
  engine::Runtime rt;
  rt.AddSystem(std::make_unique<engine::PhysicsSystem>());
  rt.AddSystem(std::make_unique<engine::RenderSystem>());
  auto& adverts =
      rt.AddSystem(std::make_unique<engine::AdvertSystem>(std::make_unique<engine::LocalAdvertService>(rt)));
  ASSERT_TRUE(game::LoadAdsSettings(rt, std::filesystem::path(ContentDir()) / "settings" / "ads.json"));
  Register(rt);
  ASSERT_TRUE(rt.LoadScene(0));
  // 300 frames are 5 s, well over twice the time after which a stored answer has led to the menu,
  // so a scene that is still "Boot" is waiting and not merely slow.
  for (int f = 0; f < 300; ++f) rt.Frame(1 / 60.0f);
  EXPECT_EQ(rt.activeScene().name(), "Boot");
  engine::SceneObject* panel = rt.FindByName("AndroidPanel");
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->activeInHierarchy());
  EXPECT_EQ(game::AdsManager::Instance(rt), nullptr) << "no adverts before an answer";
  EXPECT_FALSE(adverts.service()->IsInitialised());
}

}  // namespace
}  // namespace content
