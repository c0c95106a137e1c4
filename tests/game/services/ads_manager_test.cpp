/*
 * Tests AdsManager against a fake advert service that only records requests, so a test decides
 * when a load, a display, a reward or a dismissal is reported. Rig puts the service and the
 * settings into a runtime, and Start creates the component, runs its first frame and then raises
 * the initialised notification. Stored consent, the NoAds purchase and the settings must be in
 * place before Start when a test is about startup. Later steps follow one pattern: ask the
 * component, raise a notification on the service, then look at the recorded lists or the paid
 * counter.
 */
#include "game/services/ads_manager.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/log.h"
#include "engine/run/runtime.h"
#include "engine/services/advert_system.h"
#include "engine/storage/key_value_store.h"
#include "game/flow/player_data.h"
#include "game/services/ads_settings.h"

namespace game {
namespace {

constexpr float kDt = 1 / 60.0f;
// Has 86 characters, the length the settings check asks for, and a text that is easy to search for
// in log lines.
const std::string kSdkKey(86, 'k');

// Records what the component asks of the service; tests raise the notifications.
class FakeAdvertService final : public engine::AdvertService {
 public:
  std::string sdkKey;
  int initialiseCalls = 0;
  bool consent = false;
  bool ageRestricted = false;
  int consentCalls = 0;
  std::vector<std::string> interstitialLoads, rewardedLoads, interstitialShows, rewardedShows;
  bool interstitialReady = false;
  bool rewardedReady = false;

  void SetSdkKey(std::string_view key) override { sdkKey = key; }
  void Initialise() override { ++initialiseCalls; }
  // Turns true as soon as Initialise is called, while the onInitialised notification is raised
  // separately by the test.
  bool IsInitialised() const override { return initialiseCalls > 0; }
  void SetHasUserConsent(bool c) override { consent = c, ++consentCalls; }
  bool HasUserConsent() const override { return consent; }
  void SetIsAgeRestrictedUser(bool r) override { ageRestricted = r; }
  bool IsAgeRestrictedUser() const override { return ageRestricted; }
  // Only notes the id. No loaded or failed notification follows by itself, so a load stays open
  // until the test answers it.
  void LoadInterstitial(std::string_view id) override { interstitialLoads.emplace_back(id); }
  // Ignores the id: one flag stands for every interstitial, and another below for every rewarded
  // advert.
  bool IsInterstitialReady(std::string_view) const override { return interstitialReady; }
  void ShowInterstitial(std::string_view id) override { interstitialShows.emplace_back(id); }
  void LoadRewardedAd(std::string_view id) override { rewardedLoads.emplace_back(id); }
  bool IsRewardedAdReady(std::string_view) const override { return rewardedReady; }
  void ShowRewardedAd(std::string_view id) override { rewardedShows.emplace_back(id); }
  void ShowMediationDebugger() override {}
};

// A runtime with the fake service and settings in place.
struct Rig {
  Rig() {
    auto fake = std::make_unique<FakeAdvertService>();
    // Taken before the move, because the AdvertSystem owns the fake afterwards. The pointer is
    // good for as long as the runtime keeps that system.
    service = fake.get();
    rt.AddSystem(std::make_unique<engine::AdvertSystem>(std::move(fake)));
    auto owned = std::make_shared<AdsSettings>();
    owned->sdkKey = kSdkKey;
    owned->android = {"and-inter", "and-reward"};
    owned->ios = {"ios-inter", "ios-reward"};
    // Lets a test alter the settings after the rig is built; the consent test changes the age flag
    // this way before Start.
    settings = owned.get();
    rt.resources().Add(kAdsSettingsResource, owned);
  }

  // Creates the component, runs its first frame and reports the service initialised.
  AdsManager& Start() {
    // The component has to live through its first frame before the notification is raised, since
    // that frame is where it meets the service.
    AdsManager& ads = rt.activeScene().CreateObject("Ads").AddComponent<AdsManager>();
    rt.Frame(kDt);
    service->onInitialised.SafeInvoke();
    return ads;
  }
  // Runs frames until the service is asked for another load of that kind; the game seconds it took.
  float SecondsUntilNextLoad(const std::vector<std::string>& loads) {
    // The argument is a reference to the fake's own list, so a load recorded during a frame
    // changes the size compared below. If none comes, the loop gives up after 200 game seconds,
    // far above the longest expected delay of 64, and the caller's comparison fails instead of
    // hanging.
    const size_t before = loads.size();
    const double start = rt.time().timeAsDouble();
    while (loads.size() == before && rt.time().timeAsDouble() - start < 200) rt.Frame(kDt);
    return static_cast<float>(rt.time().timeAsDouble() - start);
  }

  engine::Runtime rt;
  FakeAdvertService* service = nullptr;
  AdsSettings* settings = nullptr;
};

class AdsManagerTest : public ::testing::Test {
 protected:
  // Must stay the first member: the two references below are bound from it during construction.
  Rig rig;
  FakeAdvertService& service = *rig.service;
  engine::KeyValueStore& store = rig.rt.store();
  engine::AdvertInfo info{"and-reward", "Fake", 0};
};

TEST_F(AdsManagerTest, StartsTheServiceWithTheConfiguredKeyAndIdsNeverLogged) {
  // Starts before the component exists, so the search for the key at the end covers the startup
  // messages too.
  engine::LogCapture cap;
  AdsManager& ads = rig.Start();
  EXPECT_EQ(service.sdkKey, kSdkKey);
  EXPECT_EQ(service.initialiseCalls, 1);
  EXPECT_EQ(ads.InterstitialAdUnitId, "and-inter") << "a desktop build uses the android pair by default";
  EXPECT_EQ(ads.RewardedAdUnitId, "and-reward");
  EXPECT_EQ(service.interstitialLoads, std::vector<std::string>{"and-inter"}) << "one load in flight";
  EXPECT_EQ(service.rewardedLoads, std::vector<std::string>{"and-reward"});
  for (const auto& line : cap.Lines()) EXPECT_EQ(line.text.find(kSdkKey), std::string::npos) << line.text;
}

TEST(AdsManager, ConsentComesFromThePlayersAnswerAndStaysApartFromAge) {
  struct Case {
    // Empty means the player was never asked. That counts as no consent, and the key must still be
    // absent afterwards, so reading the answer may not write a default. Both "True" and "true"
    // count as consent.
    std::optional<std::string> stored;
    bool ageRestricted;
    bool consent;
  };
  const Case cases[] = {
      {std::nullopt, false, false}, {"True", false, true}, {"false", false, false}, {"true", true, true}};
  for (const auto& c : cases) {
    Rig rig;
    // Set independently of the stored answer; the last case has age restriction and consent both
    // true, which would fail if one were computed as the opposite of the other.
    rig.settings->ageRestrictedUser = c.ageRestricted;
    if (c.stored) Write(rig.rt.store(), keys::kUseUserContent, *c.stored);
    rig.Start();
    const std::string label = c.stored.value_or("(absent)");
    EXPECT_EQ(rig.service->consent, c.consent) << label;
    EXPECT_EQ(rig.service->ageRestricted, c.ageRestricted) << label << ": age is not derived from consent";
    EXPECT_EQ(Has(rig.rt.store(), keys::kUseUserContent), c.stored.has_value()) << label;
    if (c.stored) {
      EXPECT_EQ(Read(rig.rt.store(), keys::kUseUserContent), *c.stored) << label << ": answer kept";
    }
  }
}

TEST_F(AdsManagerTest, TheConsentScreensAnswerIsPassedOnAndStored) {
  AdsManager& ads = rig.Start();
  ads.setHasUserContent("True");
  EXPECT_TRUE(service.consent);
  ads.setHasUserContent("False");
  EXPECT_FALSE(service.consent);
  EXPECT_EQ(Read(store, keys::kUseUserContent), "False");
}

TEST(AdsManager, InterstitialShowsOnlyWhenReadyAndNotBoughtOff) {
  struct Case {
    bool ready;
    // A stored 3 blocks the interstitial while 2 does not, so a test for any nonzero value would
    // be wrong here.
    std::optional<int> noAds;
    bool shown;
  };
  const Case cases[] = {
      {false, std::nullopt, false}, {true, std::nullopt, true}, {true, 3, false}, {true, 2, true}, {false, 3, false}};
  for (const auto& c : cases) {
    Rig rig;
    AdsManager& ads = rig.Start();
    rig.service->interstitialReady = c.ready;
    // Written after Start, so the component passes only if it looks at the store when asked to
    // show, not just once at startup.
    if (c.noAds) Write(rig.rt.store(), keys::kNoAds, *c.noAds);  // bought during the run
    ads.ShowInterstitial();
    EXPECT_EQ(rig.service->interstitialShows.size(), c.shown ? 1u : 0u)
        << "ready " << c.ready << ", NoAds " << c.noAds.value_or(-1);
  }
}

TEST_F(AdsManagerTest, NoAdsBoughtBeforeStartStillLeavesRewardedAdverts) {
  Write(store, keys::kNoAds, kOwned);
  AdsManager& ads = rig.Start();
  EXPECT_TRUE(service.interstitialLoads.empty()) << "no interstitial is fetched for a player who bought them off";
  EXPECT_EQ(service.rewardedLoads.size(), 1u);
  service.rewardedReady = true;
  EXPECT_TRUE(ads.IsRewardedAdReady());
  int paid = 0;
  EXPECT_TRUE(ads.ShowRewardedAd([&] { ++paid; }));
  // The callback runs here, not in ShowRewardedAd, which only reports that the advert was started.
  service.rewarded.onRewardReceived.SafeInvoke(info, {"coins", 1});
  EXPECT_EQ(paid, 1);
}

TEST_F(AdsManagerTest, TheRewardIsPaidOnlyOnTheRewardNotification) {
  AdsManager& ads = rig.Start();
  int paid = 0;
  auto reward = [&] { ++paid; };

  // A refused request must leave no trace: the show count further down is 1, from the second
  // request alone.
  EXPECT_FALSE(ads.ShowRewardedAd(reward)) << "nothing ready";
  service.rewardedReady = true;
  ASSERT_TRUE(ads.ShowRewardedAd(reward));
  EXPECT_EQ(service.rewardedShows.size(), 1u);
  service.rewarded.onDisplayed.SafeInvoke(info);
  EXPECT_EQ(paid, 0) << "showing pays nothing";
  service.rewarded.onHidden.SafeInvoke(info);
  // Runs half a second past the grace time, so the reward raised next arrives too late and the
  // pending callback is no longer paid.
  for (float t = 0; t <= ads.RewardGraceTime + 0.5f; t += kDt) rig.rt.Frame(kDt);
  // The reward's content is empty here and the later payments still count, so what is paid depends
  // on the callback and not on the advert's label or amount.
  service.rewarded.onRewardReceived.SafeInvoke(info, {});
  EXPECT_EQ(paid, 0) << "closed before the reward, which came long after";

  ASSERT_TRUE(ads.ShowRewardedAd(reward));
  // A failed display ends the request, so the reward notification after it finds nothing to pay.
  service.rewarded.onDisplayFailed.SafeInvoke(info, engine::AdvertErrorCode::kAdDisplayFailed);
  service.rewarded.onRewardReceived.SafeInvoke(info, {});
  EXPECT_EQ(paid, 0) << "a failed display pays nothing";

  ASSERT_TRUE(ads.ShowRewardedAd(reward));
  service.rewarded.onRewardReceived.SafeInvoke(info, {});
  // The first notification used up the callback, so the second leaves the counter at 1.
  service.rewarded.onRewardReceived.SafeInvoke(info, {});
  EXPECT_EQ(paid, 1) << "paid once";

  {
    engine::SceneObject& shop = rig.rt.activeScene().CreateObject("Shop");
    // This overload ties the callback to an object. No frame runs between Destroy and the reward
    // notification, so the component has to recognise the destroyed asker at once.
    ASSERT_TRUE(ads.ShowRewardedAd(shop, reward));
    rig.rt.activeScene().Destroy(shop);
  }
  service.rewarded.onRewardReceived.SafeInvoke(info, {});
  EXPECT_EQ(paid, 1) << "the asker is gone";
}

TEST_F(AdsManagerTest, TheRewardCountsInEitherOrderWithinTheGraceTime) {
  AdsManager& ads = rig.Start();
  service.rewardedReady = true;
  struct Case {
    const char* order;
    bool hiddenFirst;
    float gap;  // s of real time between the two notifications
    int paid;
  };
  // Taken from the component so that the cases follow its setting: gaps of half and one and a half
  // times the grace lie clearly on either side of the limit.
  const float grace = ads.RewardGraceTime;
  for (const Case c : {Case{"reward, then hidden", false, 0.0f, 1}, Case{"hidden, then reward at once", true, 0.0f, 1},
                       Case{"hidden, then reward within the grace", true, grace * 0.5f, 1},
                       Case{"hidden, then reward after the grace", true, grace * 1.5f, 0}}) {
    SCOPED_TRACE(c.order);
    int paid = 0;
    // The same component serves all four cases, so each must leave no pending callback that could
    // block or pay the next one.
    ASSERT_TRUE(ads.ShowRewardedAd([&] { ++paid; }));
    auto first = [&] {
      if (c.hiddenFirst)
        service.rewarded.onHidden.SafeInvoke(info);
      else
        service.rewarded.onRewardReceived.SafeInvoke(info, {});
    };
    auto second = [&] {
      if (c.hiddenFirst)
        service.rewarded.onRewardReceived.SafeInvoke(info, {});
      else
        service.rewarded.onHidden.SafeInvoke(info);
    };
    first();
    // Starts at one frame length, so a gap of zero runs no frame and the second notification
    // follows the first directly.
    for (float t = kDt; t <= c.gap; t += kDt) rig.rt.Frame(kDt);
    second();
    service.rewarded.onRewardReceived.SafeInvoke(info, {});  // a repeated notification pays nothing more
    EXPECT_EQ(paid, c.paid);
  }
}

TEST_F(AdsManagerTest, FailedLoadsRetryAfterDoublingDelaysCountedPerKind) {
  AdsManager& ads = rig.Start();
  // The delay is two to the power of the failure count, held at 64 from the sixth failure on. The
  // seventh would give 128 but still waits 64, while the counter itself goes on to 7.
  const float expected[] = {2, 4, 8, 16, 32, 64, 64};
  for (float delay : expected) {
    service.interstitial.onLoadFailed.SafeInvoke("and-inter", engine::AdvertErrorCode::kNoFill);
    // The retry can only be noticed at a frame boundary, hence the tolerance of two frames.
    EXPECT_NEAR(rig.SecondsUntilNextLoad(service.interstitialLoads), delay, 2 * kDt);
  }
  EXPECT_EQ(ads.interstitialRetryAttempt(), 7);
  EXPECT_EQ(ads.rewardedRetryAttempt(), 0);

  service.rewarded.onLoadFailed.SafeInvoke("and-reward", engine::AdvertErrorCode::kNoFill);
  EXPECT_NEAR(rig.SecondsUntilNextLoad(service.rewardedLoads), 2, 2 * kDt) << "rewarded counts on its own";

  // A successful load sets the count back to 0, so the next failure is the first again and waits 2
  // seconds rather than 64.
  service.interstitial.onLoaded.SafeInvoke(info);
  EXPECT_EQ(ads.interstitialRetryAttempt(), 0);
  service.interstitial.onLoadFailed.SafeInvoke("and-inter", engine::AdvertErrorCode::kNoFill);
  EXPECT_NEAR(rig.SecondsUntilNextLoad(service.interstitialLoads), 2, 2 * kDt) << "a success resets the delay";
}

TEST_F(AdsManagerTest, DisplayFailuresAndDismissalsLoadTheNextAtOnce) {
  rig.Start();
  service.interstitial.onHidden.SafeInvoke(info);
  service.interstitial.onDisplayFailed.SafeInvoke(info, engine::AdvertErrorCode::kAdDisplayFailed);
  service.rewarded.onHidden.SafeInvoke(info);
  // One load from Start, one after the dismissal and one after the failed display.
  EXPECT_EQ(service.interstitialLoads.size(), 3u);
  EXPECT_EQ(service.rewardedLoads.size(), 2u);
  Write(store, keys::kNoAds, kOwned);
  // The purchase was stored in the middle of the run, so the component has to check it again
  // before each new fetch.
  service.interstitial.onHidden.SafeInvoke(info);
  EXPECT_EQ(service.interstitialLoads.size(), 3u) << "bought off: no more interstitials fetched";
}

TEST(AdsManager, SurvivesSceneLoadsAndALaterCopyRemovesItself) {
  Rig rig;
  for (int i = 0; i < 2; ++i)
    rig.rt.scenes().Add(i, "Scene" + std::to_string(i), [i](engine::Scene& scene) {
      // Each scene builds its own manager, so loading the second scene creates a copy while the
      // first one is still alive.
      scene.CreateObject("Ads" + std::to_string(i)).AddComponent<AdsManager>();
    });
  rig.rt.LoadScene(0);
  rig.rt.Frame(kDt);
  AdsManager* first = AdsManager::Instance(rig.rt);
  ASSERT_NE(first, nullptr);
  rig.rt.LoadScene(1);
  rig.rt.Frame(kDt);
  rig.rt.Frame(kDt);
  EXPECT_EQ(AdsManager::Instance(rig.rt), first);
  // Living in the persistent scene is what keeps the first manager through the load of scene 1.
  EXPECT_EQ(&first->object().scene(), &rig.rt.persistentScene());
  EXPECT_EQ(rig.rt.FindByName("Ads1"), nullptr) << "the copy's object is destroyed";
  EXPECT_EQ(rig.rt.FindAll<AdsManager>().size(), 1u);
  // The copy must step aside before it touches the service, otherwise this would be 2.
  EXPECT_EQ(rig.service->initialiseCalls, 1);
}

TEST(AdsManager, WithoutServiceOrSettingsItLogsAndShowsNothing) {
  engine::LogCapture cap;
  engine::Runtime rt;
  AdsManager& ads = rt.activeScene().CreateObject("Ads").AddComponent<AdsManager>();
  rt.Frame(kDt);
  // With both the service and the settings absent there is a single error, not one for each. The
  // calls below must then return quietly.
  EXPECT_EQ(cap.Count(engine::LogLevel::Error), 1);
  ads.ShowInterstitial();
  EXPECT_FALSE(ads.ShowRewardedAd());
  EXPECT_FALSE(ads.IsRewardedAdReady());
}

}  // namespace
}  // namespace game
