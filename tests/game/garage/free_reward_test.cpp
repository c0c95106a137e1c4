#include "game/garage/free_reward.h"

#include <gtest/gtest.h>

#include "engine/run/runtime.h"
#include "engine/services/advert_system.h"
#include "engine/storage/key_value_store.h"
#include "engine/tween/tween_system.h"
#include "game/garage/t_money.h"
#include "game/services/ads_manager.h"
#include "game/services/ads_settings.h"

namespace game {
namespace {

// Rewarded adverts only: ready or not, shown, and a reward the test raises.
class RewardedOnly final : public engine::AdvertService {
 public:
  bool ready = false;
  int shows = 0;
  void SetSdkKey(std::string_view) override {}
  void Initialise() override {}
  bool IsInitialised() const override { return true; }
  void SetHasUserConsent(bool) override {}
  bool HasUserConsent() const override { return true; }
  void SetIsAgeRestrictedUser(bool) override {}
  bool IsAgeRestrictedUser() const override { return false; }
  void LoadInterstitial(std::string_view) override {}
  bool IsInterstitialReady(std::string_view) const override { return false; }
  void ShowInterstitial(std::string_view) override {}
  void LoadRewardedAd(std::string_view) override {}
  bool IsRewardedAdReady(std::string_view) const override { return ready; }
  void ShowRewardedAd(std::string_view) override { ++shows; }
  void ShowMediationDebugger() override {}
};

TEST(FreeRewardTest, TheGiftIsPaidOnTheRewardAndNeverWithoutAnAdvert) {
  engine::Runtime rt;
  rt.AddSystem(std::make_unique<engine::TweenSystem>());
  auto owned = std::make_unique<RewardedOnly>();
  // The reference is taken before the move hands the service to the AdvertSystem, so the test can
  // still steer it for as long as rt lives.
  RewardedOnly& service = *owned;
  rt.AddSystem(std::make_unique<engine::AdvertSystem>(std::move(owned)));
  auto settings = std::make_shared<AdsSettings>();
  settings->sdkKey = std::string(86, 'k');
  settings->android = {"inter", "reward"};
  rt.resources().Add(kAdsSettingsResource, settings);
  rt.activeScene().CreateObject("Ads").AddComponent<AdsManager>();
  rt.activeScene().CreateObject("Wallet").AddComponent<T_Money>();
  auto& gift = rt.activeScene().CreateObject("Gift").AddComponent<FreeReward>();
  rt.Frame(1 / 60.0f);
  // Initialise() does nothing in this service, so the test has to raise the event itself.
  service.onInitialised.SafeInvoke();

  EXPECT_FALSE(gift.IsAvailable());
  EXPECT_FALSE(gift.Reward());
  EXPECT_EQ(service.shows, 0);
  EXPECT_EQ(rt.store().GetInt("Coins"), 0);

  service.ready = true;
  ASSERT_TRUE(gift.Reward());
  EXPECT_EQ(service.shows, 1);
  EXPECT_EQ(rt.store().GetInt("Coins"), 0) << "not for showing the advert";
  service.rewarded.onHidden.SafeInvoke({"reward", "Test", 0});  // closed early: no reward follows
  // 200 frames are about 3.3 s, long enough for a gift paid late after the close to show up.
  for (int i = 0; i < 200; ++i) rt.Frame(1 / 60.0f);
  EXPECT_EQ(rt.store().GetInt("Coins"), 0);

  // The advert closed early must not block the next request, so Reward() has to succeed again
  // here.
  ASSERT_TRUE(gift.Reward());
  service.rewarded.onRewardReceived.SafeInvoke({"reward", "Test", 0}, {"coins", 1});
  EXPECT_EQ(rt.store().GetInt("Coins"), FreeReward::kGift);
}

}  // namespace
}  // namespace game
