/*
 * Checks an offer that restores the car in exchange for a watched advert. A rig wires a local
 * advert service, the ads manager, a car whose controller merely counts restores, and the offer.
 * Tests let an advert load, call Restore(), run frames through the countdown, close the advert and
 * read the counter. Load failure, display failure, a destroyed offer and an absent manager must
 * all leave the counter at zero.
 */
#include "game/damage/restore_car.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/mesh.h"
#include "engine/render/mesh_filter.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene.h"
#include "engine/services/advert_system.h"
#include "engine/services/local_advert_service.h"
#include "engine/ui/button.h"
#include "game/damage/vehicle_damage_controller.h"
#include "game/services/ads_manager.h"
#include "game/services/ads_settings.h"

namespace game {
namespace {

constexpr float kFrame = 0.05f;  // real and game seconds per frame

// Counts the restores it is asked for instead of running them.
class CountingDamageController : public VehicleDamageController {
 public:
  int restores = 0;
  void RestoreCar() override { ++restores; }
};

// The game's ads manager over the local advert service, a car with its damage controller and the
// restore offer. One at a time: the ads manager is a single instance.
struct Rig {
  Rig() {
    auto owned = std::make_unique<engine::LocalAdvertService>(rt);
    // The pointer is taken before ownership moves to the advert system below; it stays usable as
    // long as the runtime keeps that system.
    service = owned.get();
    service->loadDelay = 0.5f;
    service->countdown = 2.0f;
    rt.AddSystem(std::make_unique<engine::AdvertSystem>(std::move(owned)));
    auto settings = std::make_shared<AdsSettings>();
    settings->sdkKey = std::string(86, 'k');
    settings->android = {"inter-unit", "reward-unit"};
    settings->ios = settings->android;
    // Registered before the manager component is created, so the settings are there whenever it
    // looks for them.
    rt.resources().Add(kAdsSettingsResource, settings);

    engine::Scene& s = rt.activeScene();
    ads = &s.CreateObject("Ads").AddComponent<AdsManager>();
    engine::SceneObject& body = s.CreateObject("Car");
    // One triangle is enough to give the damage controller a mesh; with none it would log an error
    // at set-up.
    body.AddComponent<engine::MeshFilter>().mesh = std::make_shared<engine::Mesh>(
        std::vector<engine::Vector3>{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, std::vector<int>{0, 1, 2});
    car = &body.AddComponent<CountingDamageController>();
    offer = &s.CreateObject("RestoreButton").AddComponent<RestoreCar>();
  }

  void Advance(float seconds) {
    // Runs whole frames, rounding up. The small tolerance keeps float error from adding one: 0.1 s
    // gives two frames, at t = 0 and 0.05.
    for (float t = 0; t < seconds - 1e-4f; t += kFrame) rt.Frame(kFrame);
  }
  // Until the manager's first rewarded advert is loaded.
  void AdvertLoaded() {
    Advance(service->initialiseDelay + service->loadDelay + 3 * kFrame);
    ASSERT_TRUE(service->IsRewardedAdReady("reward-unit"));
  }
  // Watches the advert on screen to the end and closes it.
  void WatchToTheEnd() {
    // The close button exists only after the countdown, and two more frames after the press let
    // the result reach the offer. A failed ASSERT leaves this helper, not the calling test.
    Advance(service->countdown + 2 * kFrame);
    ASSERT_NE(service->closeButton(), nullptr);
    service->closeButton()->Press();
    Advance(2 * kFrame);
  }

  engine::Runtime rt;
  engine::LocalAdvertService* service = nullptr;
  AdsManager* ads = nullptr;
  CountingDamageController* car = nullptr;
  RestoreCar* offer = nullptr;
};

class RestoreCarTest : public ::testing::Test, public Rig {};

TEST_F(RestoreCarTest, TheCarIsRestoredOnlyOnceTheRewardIsEarned) {
  AdvertLoaded();
  EXPECT_EQ(offer->ResolvedAdUnitId(), "reward-unit") << "the ads manager's unit by default";
  offer->Restore();
  EXPECT_TRUE(service->isShowing());
  // Stops at 1.8 s of the 2 s countdown, where the reward must still be outstanding.
  Advance(service->countdown - 4 * kFrame);
  EXPECT_EQ(car->restores, 0) << "not while the advert runs";
  WatchToTheEnd();
  EXPECT_FALSE(service->isShowing());
  EXPECT_EQ(car->restores, 1);
  Advance(1);
  EXPECT_EQ(car->restores, 1) << "once per advert";
}

TEST(RestoreCar, NoAdvertReadyMeansNothingHappens) {
  struct Case {
    const char* what;
    bool failLoads;
    std::string adUnit;
  };
  const Case cases[] = {
      {"no advert could be loaded", true, ""},
      {"an advert, but not for the restore's unit", false, "other-unit"},
  };
  for (const Case& c : cases) {
    // A new rig per case, destroyed at the end of the pass, keeps to one ads manager at a time.
    Rig rig;
    rig.service->failLoads = c.failLoads;
    rig.offer->AdUnitId = c.adUnit;
    // The wait is written out because AdvertLoaded() asserts that an advert is ready, which the
    // failed load contradicts.
    rig.Advance(rig.service->initialiseDelay + rig.service->loadDelay + 3 * kFrame);
    rig.offer->Restore();
    EXPECT_FALSE(rig.service->isShowing()) << c.what;
    rig.Advance(rig.service->countdown + 1);
    EXPECT_EQ(rig.car->restores, 0) << c.what;
  }
}

TEST_F(RestoreCarTest, AFailedDisplayRestoresNothing) {
  // Loading still succeeds, so the failure comes only when the advert is to be shown.
  service->failDisplays = true;
  AdvertLoaded();
  offer->Restore();
  Advance(service->countdown + 1);
  EXPECT_EQ(car->restores, 0);
}

TEST_F(RestoreCarTest, TheRewardIsDroppedWhenTheOfferIsGone) {
  AdvertLoaded();
  offer->Restore();
  ASSERT_TRUE(service->isShowing());
  // The offer disappears while its advert is on screen, and its pointer must not be used after
  // this. The advert still runs to its end and is closed normally.
  rt.activeScene().Destroy(offer->object());
  WatchToTheEnd();
  EXPECT_EQ(car->restores, 0);
}

TEST(RestoreCar, WithoutAnAdsManagerItLogsAndDoesNothing) {
  engine::Runtime rt;
  rt.AddSystem(std::make_unique<engine::AdvertSystem>(std::make_unique<engine::LocalAdvertService>(rt)));
  auto& car = rt.activeScene().CreateObject("Car").AddComponent<CountingDamageController>();
  auto& offer = rt.activeScene().CreateObject("RestoreButton").AddComponent<RestoreCar>();
  rt.Frame(kFrame);
  // Opened after the first frame, so that the error this car's controller logs at set-up for
  // having no mesh is not counted.
  engine::LogCapture cap;
  offer.Restore();
  EXPECT_EQ(cap.Count(engine::LogLevel::Error), 1);
  EXPECT_TRUE(cap.Contains(engine::LogLevel::Error, "RestoreCar: no AdsManager"));
  EXPECT_EQ(car.restores, 0);
}

}  // namespace
}  // namespace game
