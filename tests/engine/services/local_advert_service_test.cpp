/*
 * Drives the local advert service frame by frame and checks the order in which its notifications
 * arrive. The fixture hands the service to an AdvertSystem inside the Runtime and turns each
 * notification into a short text, prefixed "i:" for interstitials and "r:" for rewarded adverts.
 * Tests then go through initialise, load, show, countdown and close, and compare the collected
 * texts with the expected list. Waiting times are computed from the service's own delay fields
 * where possible, so changed defaults don't upset those tests.
 */
#include "engine/services/local_advert_service.h"

#include <gtest/gtest.h>

#include "engine/core/format.h"
#include "engine/run/runtime.h"
#include "engine/services/advert_system.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"

namespace engine {
namespace {

constexpr float kFrame = 0.05f;  // real seconds per frame

class LocalAdvertServiceTest : public ::testing::Test {
 protected:
  LocalAdvertServiceTest() {
    // The raw pointer is taken before ownership moves to the AdvertSystem and on to the Runtime.
    // It stays usable as long as rt keeps that system.
    auto owned = std::make_unique<LocalAdvertService>(rt);
    service = owned.get();
    rt.AddSystem(std::make_unique<AdvertSystem>(std::move(owned)));
    service->onInitialised.Subscribe([this] { events.push_back("initialised"); });
    Record("i:", service->interstitial);
    Record("r:", service->rewarded);
    service->rewarded.onRewardReceived.Subscribe(
        [this](const AdvertInfo&, const AdvertReward& r) { events.push_back(Format("r:reward {0}", r.amount)); });
  }

  // The handlers outlive this call, so each one copies kind; a captured reference to the parameter
  // would dangle once Record returns.
  void Record(const std::string& kind, AdvertNotifications& n) {
    n.onLoaded.Subscribe([this, kind](const AdvertInfo& i) { events.push_back(kind + "loaded " + i.adUnitId); });
    n.onLoadFailed.Subscribe([this, kind](const std::string& id, AdvertErrorCode c) {
      events.push_back(Format("{0}load failed {1} {2}", kind, id, c));
    });
    n.onDisplayFailed.Subscribe([this, kind](const AdvertInfo&, AdvertErrorCode c) {
      events.push_back(Format("{0}display failed {1}", kind, c));
    });
    n.onDisplayed.Subscribe([this, kind](const AdvertInfo&) { events.push_back(kind + "displayed"); });
    n.onHidden.Subscribe([this, kind](const AdvertInfo&) { events.push_back(kind + "hidden"); });
    n.onRevenuePaid.Subscribe([this, kind](const AdvertInfo&) { events.push_back(kind + "revenue"); });
    n.onClicked.Subscribe([this, kind](const AdvertInfo&) { events.push_back(kind + "clicked"); });
  }

  void Advance(float seconds) {
    // Summing 0.05 in floats drifts a little, and the slack of 1e-4 keeps that from adding a
    // frame. For 0.15 seconds the loop runs at about 0, 0.05 and 0.10, then stops, even if the sum
    // lands just below 0.15.
    for (float t = 0; t < seconds - 1e-4f; t += kFrame) rt.Frame(kFrame);
  }
  // Waits one frame longer than the delay, then drops the "initialised" entry, so that a test
  // starts with a ready service and an empty list.
  void Initialised() {
    service->Initialise();
    Advance(service->initialiseDelay + kFrame);
    events.clear();
  }
  // Leaves the list empty, so each expectation covers only what happened since the last call.
  std::vector<std::string> TakeEvents() { return std::exchange(events, {}); }

  Runtime rt;
  LocalAdvertService* service = nullptr;
  std::vector<std::string> events;
};

TEST_F(LocalAdvertServiceTest, InitialisesAndLoadsAfterTheirDelaysInRealTime) {
  // A load before Initialise is refused, not queued: once the service is initialised, the list
  // holds no late "loaded" for it.
  service->LoadInterstitial("inter");
  rt.Frame(kFrame);
  EXPECT_EQ(TakeEvents(), std::vector<std::string>{"i:load failed inter NotInitialised"});

  rt.time().setTimeScale(0);  // a paused game still gets its adverts
  service->Initialise();
  Advance(service->initialiseDelay + kFrame);
  EXPECT_TRUE(service->IsInitialised());
  EXPECT_EQ(TakeEvents(), std::vector<std::string>{"initialised"});

  service->LoadInterstitial("inter");
  service->LoadInterstitial("inter");  // a second request while loading changes nothing
  // Stops two frames short of the delay, then goes three further, ending one frame past it. The
  // margins on both sides keep float rounding from deciding the result.
  Advance(service->loadDelay - 2 * kFrame);
  EXPECT_FALSE(service->IsInterstitialReady("inter"));
  Advance(3 * kFrame);
  EXPECT_TRUE(service->IsInterstitialReady("inter"));
  EXPECT_FALSE(service->IsInterstitialReady("other"));
  EXPECT_FALSE(service->IsRewardedAdReady("inter")) << "kinds are apart";
  EXPECT_EQ(TakeEvents(), std::vector<std::string>{"i:loaded inter"});
}

TEST_F(LocalAdvertServiceTest, ARewardedAdvertShowsCountsDownPaysAndHidesOnClose) {
  Initialised();
  service->LoadRewardedAd("rew");
  Advance(service->loadDelay + kFrame);
  TakeEvents();

  service->ShowRewardedAd("rew");
  ASSERT_TRUE(service->isShowing());
  ASSERT_NE(service->overlay(), nullptr);
  EXPECT_EQ(&service->overlay()->scene(), &rt.persistentScene()) << "an advert outlives scene loads";
  EXPECT_NE(service->overlay()->GetComponent<Canvas>(), nullptr);
  EXPECT_FALSE(service->IsRewardedAdReady("rew")) << "an advert is shown once";
  rt.Frame(kFrame);
  EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"r:displayed", "r:revenue"}));

  // "inter" was never loaded, yet the error is FullscreenAdAlreadyShowing and not
  // FullscreenAdNotReady: an open advert is reported ahead of a missing one.
  service->ShowInterstitial("inter");
  rt.Frame(kFrame);
  EXPECT_EQ(TakeEvents(), std::vector<std::string>{"i:display failed FullscreenAdAlreadyShowing"});

  Button* close = service->closeButton();
  ASSERT_NE(close, nullptr);
  close->Press();
  EXPECT_TRUE(service->isShowing()) << "the close button waits for the countdown";
  // The reward is paid when the countdown ends, not on closing, so it is in the list before the
  // button is pressed a second time.
  Advance(service->countdown);
  EXPECT_EQ(TakeEvents(), std::vector<std::string>{"r:reward 1"});
  // The button is asked for again, so the test doesn't depend on the earlier one surviving the
  // countdown.
  close = service->closeButton();
  ASSERT_NE(close, nullptr);
  close->Press();
  rt.Frame(kFrame);
  EXPECT_FALSE(service->isShowing());
  EXPECT_EQ(service->overlay(), nullptr);
  EXPECT_EQ(rt.FindByName("Advert"), nullptr);
  EXPECT_EQ(TakeEvents(), std::vector<std::string>{"r:hidden"});
}

TEST_F(LocalAdvertServiceTest, AnInterstitialClosesWithoutAReward) {
  Initialised();
  service->LoadInterstitial("inter");
  Advance(service->loadDelay + kFrame);
  service->ShowInterstitial("inter");
  Advance(service->countdown + kFrame);
  service->closeButton()->Press();
  rt.Frame(kFrame);
  // Nothing was taken from the list since Initialised, so this is the full course of an
  // interstitial, and a stray reward would show up in it.
  EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"i:loaded inter", "i:displayed", "i:revenue", "i:hidden"}));
}

TEST_F(LocalAdvertServiceTest, FailureSwitchesAndShowingWhatIsNotLoaded) {
  struct Case {
    bool failLoads;
    bool failDisplays;
    std::vector<std::string> expected;
  };
  // With failLoads there is never an advert to show, so the show fails as FullscreenAdNotReady.
  // With failDisplays the load succeeds and the show itself fails with AdDisplayFailed.
  const Case cases[] = {
      {true, false, {"r:load failed rew NoFill", "r:display failed FullscreenAdNotReady"}},
      {false, true, {"r:loaded rew", "r:display failed AdDisplayFailed"}},
  };
  for (const auto& c : cases) {
    // Each case gets its own Runtime and service in place of the fixture's, so neither switches
    // nor loaded adverts carry over from one case to the next.
    Runtime local;
    auto owned = std::make_unique<LocalAdvertService>(local);
    LocalAdvertService& s = *owned;
    local.AddSystem(std::make_unique<AdvertSystem>(std::move(owned)));
    std::vector<std::string> seen;
    s.rewarded.onLoaded.Subscribe([&](const AdvertInfo& i) { seen.push_back("r:loaded " + i.adUnitId); });
    s.rewarded.onLoadFailed.Subscribe(
        [&](const std::string& id, AdvertErrorCode e) { seen.push_back(Format("r:load failed {0} {1}", id, e)); });
    s.rewarded.onDisplayFailed.Subscribe(
        [&](const AdvertInfo&, AdvertErrorCode e) { seen.push_back(Format("r:display failed {0}", e)); });
    s.rewarded.onDisplayed.Subscribe([&](const AdvertInfo&) { seen.push_back("r:displayed"); });
    s.failLoads = c.failLoads;
    s.failDisplays = c.failDisplays;
    s.Initialise();
    // These fixed counts have to outlast the service's default delays: 10 frames are 0.5 seconds
    // for initialising, and the 30 below are 1.5 seconds for loading.
    for (int i = 0; i < 10; ++i) local.Frame(kFrame);
    s.LoadRewardedAd("rew");
    for (int i = 0; i < 30; ++i) local.Frame(kFrame);
    // This bites only when loads fail; in the other case the advert may well be ready here, before
    // the failing display uses it up.
    EXPECT_FALSE(s.IsRewardedAdReady("rew") && c.failLoads);
    s.ShowRewardedAd("rew");
    local.Frame(kFrame);
    EXPECT_FALSE(s.isShowing());
    EXPECT_EQ(s.overlay(), nullptr);
    EXPECT_FALSE(s.IsRewardedAdReady("rew")) << "a failed display uses the advert up";
    EXPECT_EQ(seen, c.expected) << "failLoads " << c.failLoads << ", failDisplays " << c.failDisplays;
  }
}

TEST(AdvertSystem, GameCodeFindsTheServiceThroughTheRuntime) {
  Runtime rt;
  // Without the system the lookup gives null, so callers have to expect that. Once it is added,
  // they get the very object that was handed over.
  EXPECT_EQ(AdvertSystem::Of(rt), nullptr);
  auto owned = std::make_unique<LocalAdvertService>(rt);
  AdvertService* raw = owned.get();
  rt.AddSystem(std::make_unique<AdvertSystem>(std::move(owned)));
  EXPECT_EQ(AdvertSystem::Of(rt), raw);
}

}  // namespace
}  // namespace engine
