/*
 * Runs two independent advert cycles, interstitial and rewarded, on the events of one service.
 * OnStart reads the settings and starts the service; OnInitialised passes on consent, subscribes
 * the handlers and asks for the first adverts. From then on the handlers keep each cycle going: a
 * hidden advert or a failed display loads the next one, and a failed load schedules a retry by
 * name. A rewarded advert also carries a pending reward, set by ShowRewardedAd and paid or dropped
 * by the handlers.
 */
#include "game/services/ads_manager.h"

#include <algorithm>

#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/core/number_text.h"
#include "engine/run/runtime.h"
#include "engine/services/advert_system.h"
#include "engine/storage/key_value_store.h"
#include "game/flow/player_data.h"
#include "game/services/ads_settings.h"

namespace game {

namespace {
constexpr int kMaxRetryExponent = 6;  // the back-off stops growing at 64 s
}  // namespace

AdsManager::AdsManager() {
  dontDestroyOnLoad = true;
}

// The clamp bounds the shift at both ends: attempt 3 gives 8 s, attempt 9 gives 64 s, and a
// negative attempt gives 1 s.
float AdsManager::RetryDelay(int attempt) {
  return static_cast<float>(1 << std::clamp(attempt, 0, kMaxRetryExponent));
}

void AdsManager::OnCreate() {
  AdsManager* registered = Instance(runtime());
  // The object comparison matters when a second AdsManager sits on the same object: destroying
  // that object would take the registered one with it.
  if (registered && registered != this && &registered->object() != &object()) {
    scene().Destroy(object());  // a later scene's copy: the first one keeps running
    return;
  }
  // ScheduleCall finds the retries by these names, so they must match the strings used in the
  // load-failed handlers.
  RegisterCall("LoadInterstitial", [this] { LoadInterstitial(); });
  RegisterCall("LoadRewardedAd", [this] { LoadRewardedAd(); });
  Singleton<AdsManager>::OnCreate();
}

void AdsManager::OnStart() {
  // Only the registered instance starts the service; another one would initialise it again and
  // double the handlers.
  if (Instance(runtime()) != this) return;
  auto& resources = runtime().resources();
  std::shared_ptr<AdsSettings> settings =
      resources.Has(kAdsSettingsResource) ? resources.Get<AdsSettings>(kAdsSettingsResource) : nullptr;
  if (!settings) {
    engine::Log::Error("AdsManager: no advertising settings were loaded; adverts are off");
    return;
  }
  const AdUnitIds& ids = settings->ForThisBuild();
  InterstitialAdUnitId = ids.interstitial;
  RewardedAdUnitId = ids.rewarded;
  ageRestrictedUser_ = settings->ageRestrictedUser;

  engine::AdvertService* service = Service();
  if (!service) {
    engine::Log::Error("AdsManager: the runtime has no advert service; adverts are off");
    return;
  }
  // Subscribed before Initialise, so the notification is not missed even if the service reports at
  // once. The key has to be in place by then as well.
  service->onInitialised.Subscribe(this, [this] { OnInitialised(); });
  service->SetSdkKey(settings->sdkKey);
  service->Initialise();
}

engine::AdvertService* AdsManager::Service() const {
  return engine::AdvertSystem::Of(runtime());
}

bool AdsManager::NoAds() const {
  // Read from the store on every call, so a purchase counts from the next show or reload without a
  // restart.
  return IsOwned(runtime().store(), keys::kNoAds);
}

void AdsManager::OnInitialised() {
  engine::AdvertService* service = Service();
  if (!service) return;
  engine::Log::Info("Advertising service initialised");
  // The player's own answer stands; never asked reads as no consent. Age is a separate question.
  service->SetHasUserConsent(ReadConsent(runtime().store()).value_or(false));
  service->SetIsAgeRestrictedUser(ageRestrictedUser_);
  engine::Log::Info("Advertising consent: {0}", service->HasUserConsent());

  // A repeated initialisation passes consent on and loads again, but must not subscribe twice:
  // doubled handlers would count each failure twice.
  if (!subscribed_) {
    SubscribeInterstitial(*service);
    SubscribeRewarded(*service);
    subscribed_ = true;
  }
  ReloadInterstitial();
  LoadRewardedAd();
}

void AdsManager::SubscribeInterstitial(engine::AdvertService& service) {
  auto& events = service.interstitial;
  // A successful load ends the run of failures, so the next failure waits 2 s again.
  events.onLoaded.Subscribe(this, [this](const engine::AdvertInfo&) { interstitialRetryAttempt_ = 0; });
  events.onLoadFailed.Subscribe(this, [this](const std::string&, engine::AdvertErrorCode code) {
    // Counted before the delay is worked out: the first failure gives attempt 1 and so 2 s, the
    // second 4 s.
    ++interstitialRetryAttempt_;
    engine::Log::Info("Interstitial failed to load with error code: {0}", code);
    if (!NoAds()) ScheduleCall("LoadInterstitial", RetryDelay(interstitialRetryAttempt_));
  });
  events.onDisplayFailed.Subscribe(this, [this](const engine::AdvertInfo&, engine::AdvertErrorCode code) {
    engine::Log::Info("Interstitial failed to display with error code: {0}", code);
    ReloadInterstitial();
  });
  events.onHidden.Subscribe(this, [this](const engine::AdvertInfo&) {
    engine::Log::Info("Interstitial dismissed");
    ReloadInterstitial();
  });
  events.onRevenuePaid.Subscribe(this, [this](const engine::AdvertInfo& info) {
    engine::Log::Info("Interstitial revenue paid");
    TrackAdRevenue(info);
  });
}

void AdsManager::SubscribeRewarded(engine::AdvertService& service) {
  auto& events = service.rewarded;
  // Clears all the state of one pending reward together, so no owner or hidden time is left over
  // for the next advert.
  auto dropReward = [this] {
    pendingReward_ = nullptr;
    pendingRewardOwner_.reset();
    pendingRewardOwned_ = false;
    pendingRewardHidden_ = false;
  };
  events.onLoaded.Subscribe(this, [this](const engine::AdvertInfo&) {
    engine::Log::Info("Rewarded ad loaded");
    rewardedRetryAttempt_ = 0;
  });
  events.onLoadFailed.Subscribe(this, [this](const std::string&, engine::AdvertErrorCode code) {
    ++rewardedRetryAttempt_;
    engine::Log::Info("Rewarded ad failed to load with error code: {0}", code);
    ScheduleCall("LoadRewardedAd", RetryDelay(rewardedRetryAttempt_));
  });
  events.onDisplayFailed.Subscribe(this, [this, dropReward](const engine::AdvertInfo&, engine::AdvertErrorCode code) {
    engine::Log::Info("Rewarded ad failed to display with error code: {0}", code);
    // An advert that was not shown cannot be earned, so its reward goes before the next load.
    dropReward();
    LoadRewardedAd();
  });
  events.onDisplayed.Subscribe(this, [](const engine::AdvertInfo&) { engine::Log::Info("Rewarded ad displayed"); });
  events.onClicked.Subscribe(this, [](const engine::AdvertInfo&) { engine::Log::Info("Rewarded ad clicked"); });
  events.onHidden.Subscribe(this, [this, dropReward](const engine::AdvertInfo&) {
    engine::Log::Info("Rewarded ad dismissed");
    // The reward may still be on its way; it is dropped when it comes after the grace time.
    pendingRewardHidden_ = true;
    // Real time, so that a paused or slowed game does not stretch the grace time.
    pendingRewardHiddenAt_ = time().realtimeSinceStartup();
    LoadRewardedAd();
  });
  events.onRewardReceived.Subscribe(this, [this, dropReward](const engine::AdvertInfo&, const engine::AdvertReward&) {
    engine::Log::Info("Rewarded ad received reward");
    // Moved out first because dropReward clears the fields. Running it last lets the reward itself
    // show another advert without having that advert's pending reward wiped.
    std::function<void()> reward = std::move(pendingReward_);
    // The separate flag tells a reward asked for without an owner, which is paid regardless, from
    // one whose owner has gone.
    const bool ownerGone = pendingRewardOwned_ && (!pendingRewardOwner_ || !pendingRewardOwner_->alive);
    // With the default 2 s, an advert hidden at 100.0 still pays at 101.5 and no longer at 102.5.
    // While the advert has not been hidden, a reward is not late.
    const bool late =
        pendingRewardHidden_ && time().realtimeSinceStartup() - pendingRewardHiddenAt_ > RewardGraceTime;
    dropReward();  // paid once, even if the service repeats the notification
    if (reward && !ownerGone && !late) reward();
  });
  events.onRevenuePaid.Subscribe(this, [this](const engine::AdvertInfo& info) {
    engine::Log::Info("Rewarded ad revenue paid");
    TrackAdRevenue(info);
  });
}

void AdsManager::ShowInterstitial() {
  engine::AdvertService* service = Service();
  if (!service || NoAds() || !service->IsInterstitialReady(InterstitialAdUnitId)) return;
  service->ShowInterstitial(InterstitialAdUnitId);
}

bool AdsManager::ShowRewardedAd(std::function<void()> reward) {
  engine::AdvertService* service = Service();
  // Returns before touching the pending reward, so a refused request does not disturb one that is
  // still waiting within its grace time.
  if (!service || !service->IsRewardedAdReady(RewardedAdUnitId)) return false;
  // Replaces any reward still pending. The state is complete before the service is called, so
  // events raised during the call find it.
  pendingReward_ = std::move(reward);
  pendingRewardOwner_.reset();
  pendingRewardOwned_ = false;
  pendingRewardHidden_ = false;
  service->ShowRewardedAd(RewardedAdUnitId);
  return true;
}

bool AdsManager::ShowRewardedAd(const engine::Object& owner, std::function<void()> reward) {
  if (!ShowRewardedAd(std::move(reward))) return false;
  // Holds the owner's life token instead of a pointer to the owner; its alive flag is looked at
  // only when the reward arrives.
  pendingRewardOwner_ = owner.LifeTokenOf();
  pendingRewardOwned_ = true;
  return true;
}

bool AdsManager::IsRewardedAdReady() const {
  engine::AdvertService* service = Service();
  return service && service->IsRewardedAdReady(RewardedAdUnitId);
}

void AdsManager::LoadInterstitial() {
  engine::AdvertService* service = Service();
  if (!service) return;
  engine::Log::Info("LoadInterstitial");
  service->LoadInterstitial(InterstitialAdUnitId);
}

void AdsManager::ReloadInterstitial() {
  // LoadInterstitial itself does not ask about no-ads, so the component's own reloads go through
  // this check.
  if (!NoAds()) LoadInterstitial();
}

void AdsManager::LoadRewardedAd() {
  if (engine::AdvertService* service = Service()) service->LoadRewardedAd(RewardedAdUnitId);
}

void AdsManager::setHasUserContent(const std::string& choose) {
  // An answer that is not a boolean counts as a refusal towards the service. The text is stored as
  // given, even when there is no service to tell.
  std::optional<bool> consent = engine::ParseBool(choose);
  if (!consent) engine::Log::Warning("AdsManager: consent answer '{0}' is not a boolean; no consent", choose);
  if (engine::AdvertService* service = Service()) service->SetHasUserConsent(consent.value_or(false));
  Write(runtime().store(), keys::kUseUserContent, choose);
}

void AdsManager::showMediationDebugger() {
  if (engine::AdvertService* service = Service()) service->ShowMediationDebugger();
}

void AdsManager::TrackAdRevenue(const engine::AdvertInfo& /*info*/) {}

}  // namespace game
