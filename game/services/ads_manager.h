#pragma once
// The game's one advertising component. It starts the advert service with the configured SDK key,
// passes the player's consent answer to it, keeps one interstitial and one rewarded advert loaded
// (reloading after each display, retrying failed loads after 2, 4, 8, 16, 32 and then 64 s of game
// time) and offers the game: show an interstitial, show a rewarded advert with its reward, and ask
// whether a rewarded advert is ready. It lives for the whole run (its object survives scene loads);
// a copy brought in by a later scene destroys its own object.
//
// The no-ads purchase ("NoAds" = 3) stops interstitials only: rewarded adverts are the player's
// choice, so the features that pay for watching one keep working.
//
// The service and its settings are found through the runtime: AdvertSystem::Of(runtime) and the
// resource kAdsSettingsResource. Without either, the component logs one error and shows nothing.
#include <functional>
#include <memory>
#include <string>

#include "engine/scene/ref.h"
#include "game/core/singleton.h"

namespace engine {
class AdvertService;
enum class AdvertErrorCode;
struct AdvertInfo;
}  // namespace engine

namespace game {

class AdsManager : public Singleton<AdsManager> {
 public:
  // Filled on the first frame from the settings' pair for this build's platform.
  std::string InterstitialAdUnitId;
  std::string RewardedAdUnitId;
  // s of real time a "reward received" may follow the advert's "hidden" and still pay: mediation
  // services on some phones report the close first.
  float RewardGraceTime = 2.0f;

  AdsManager();

  // Shows an interstitial when one is ready and "NoAds" does not read 3; otherwise nothing.
  void ShowInterstitial();
  // Shows a rewarded advert when one is ready. `reward` runs once, when the service reports that the
  // player earned it (before the advert is hidden or within RewardGraceTime after); never when the
  // advert fails or is closed early. Returns whether it showed.
  bool ShowRewardedAd(std::function<void()> reward = {});
  // As above; the reward is dropped when `owner` is gone by the time it is earned.
  bool ShowRewardedAd(const engine::Object& owner, std::function<void()> reward);
  bool IsRewardedAdReady() const;

  void LoadInterstitial();
  void LoadRewardedAd();
  // The consent screens' answer ("True" / "False", any letter case): passed to the service and stored.
  void setHasUserContent(const std::string& choose);
  void showMediationDebugger();
  void TrackAdRevenue(const engine::AdvertInfo& info);

  int interstitialRetryAttempt() const { return interstitialRetryAttempt_; }
  int rewardedRetryAttempt() const { return rewardedRetryAttempt_; }
  // Seconds before a retry after `attempt` failures in a row: 2^min(6, attempt).
  static float RetryDelay(int attempt);

  void OnCreate() override;
  void OnStart() override;

 private:
  engine::AdvertService* Service() const;
  bool NoAds() const;
  void OnInitialised();
  void SubscribeInterstitial(engine::AdvertService& service);
  void SubscribeRewarded(engine::AdvertService& service);
  // Loads that the component starts itself; interstitials are skipped once no-ads is bought.
  void ReloadInterstitial();

  int interstitialRetryAttempt_ = 0;
  int rewardedRetryAttempt_ = 0;
  bool subscribed_ = false;
  // The reward of the rewarded advert on screen, and the life of whoever asked for it.
  std::function<void()> pendingReward_;
  std::shared_ptr<const engine::LifeToken> pendingRewardOwner_;
  bool pendingRewardOwned_ = false;
  // The advert of the pending reward has been hidden, at this real time (s).
  bool pendingRewardHidden_ = false;
  float pendingRewardHiddenAt_ = 0.0f;
  bool ageRestrictedUser_ = false;
};

}  // namespace game
