#pragma once
// The advert mediation service the game drives: one SDK key, an initialisation with a notification,
// the player's consent and age flags, and for interstitial and rewarded adverts load / is ready /
// show by ad unit id with notifications. A mobile build wraps the platform's mediation SDK; desktops
// use LocalAdvertService. Services deliver every notification on the main thread from Update, which
// AdvertSystem calls once per frame.
#include <string>
#include <string_view>

#include "engine/run/event.h"

namespace engine {

class Runtime;

enum class AdvertErrorCode {
  kUnspecified,
  kNoFill,  // no network had an advert to give
  kAdLoadFailed,
  kNetworkError,
  kNetworkTimeout,
  kNoNetwork,
  kFullscreenAdAlreadyShowing,
  kFullscreenAdNotReady,
  kAdDisplayFailed,
  kNotInitialised,
};

// The code's name as logs show it ("NoFill").
const char* ToText(AdvertErrorCode code);

// What the service knows of one advert.
struct AdvertInfo {
  std::string adUnitId;
  std::string networkName;
  double revenue = 0;  // USD; 0 when unknown
};

struct AdvertReward {
  std::string label;
  int amount = 0;
};

// Notifications shared by both kinds of advert.
struct AdvertNotifications {
  Event<const AdvertInfo&> onLoaded;
  Event<const std::string&, AdvertErrorCode> onLoadFailed;  // ad unit id, why
  Event<const AdvertInfo&, AdvertErrorCode> onDisplayFailed;
  Event<const AdvertInfo&> onDisplayed;
  Event<const AdvertInfo&> onClicked;
  Event<const AdvertInfo&> onHidden;  // closed by the player
  Event<const AdvertInfo&> onRevenuePaid;
};

struct RewardedNotifications : AdvertNotifications {
  // The player watched long enough to earn the reward; raised before onHidden.
  Event<const AdvertInfo&, const AdvertReward&> onRewardReceived;
};

class AdvertService {
 public:
  virtual ~AdvertService() = default;

  virtual void SetSdkKey(std::string_view key) = 0;
  // Starts the service; onInitialised follows (also when it was already initialised).
  virtual void Initialise() = 0;
  virtual bool IsInitialised() const = 0;

  // The player's advertising consent, and whether the player is a child (separate questions).
  virtual void SetHasUserConsent(bool consent) = 0;
  virtual bool HasUserConsent() const = 0;
  virtual void SetIsAgeRestrictedUser(bool restricted) = 0;
  virtual bool IsAgeRestrictedUser() const = 0;

  virtual void LoadInterstitial(std::string_view adUnitId) = 0;
  virtual bool IsInterstitialReady(std::string_view adUnitId) const = 0;
  virtual void ShowInterstitial(std::string_view adUnitId) = 0;

  virtual void LoadRewardedAd(std::string_view adUnitId) = 0;
  virtual bool IsRewardedAdReady(std::string_view adUnitId) const = 0;
  virtual void ShowRewardedAd(std::string_view adUnitId) = 0;

  virtual void ShowMediationDebugger() = 0;

  // Main-thread pump, once per frame.
  virtual void Update(Runtime&) {}

  Event<> onInitialised;
  AdvertNotifications interstitial;
  RewardedNotifications rewarded;
};

}  // namespace engine
