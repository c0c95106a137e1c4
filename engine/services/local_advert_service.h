#pragma once
// An advert service that works without any network: an "advert" is a full-screen overlay in the
// runtime's persistent scene (a dark panel, "Advert" with a countdown, and a close button that works
// once the countdown ends). Loads complete after a short delay. Delays are real time, so a paused
// game (time scale 0) still gets its adverts. Switches make loads or displays fail, to exercise the
// game's failure paths on a desktop.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/ref.h"
#include "engine/services/advert_service.h"

namespace engine {

class Button;
class SceneObject;
class Text;

class LocalAdvertService final : public AdvertService {
 public:
  float initialiseDelay = 0.1f;  // from Initialise to the initialised notification (s, real time)
  float loadDelay = 1.0f;        // from a load request to loaded or load failed (s, real time)
  float countdown = 5.0f;        // an advert's length before it can be closed (s, real time)
  bool failLoads = false;        // every load fails with kNoFill
  bool failDisplays = false;     // every show fails with kAdDisplayFailed (the loaded advert is used up)
  std::string rewardLabel = "coins";
  int rewardAmount = 1;

  explicit LocalAdvertService(Runtime& runtime);
  ~LocalAdvertService() override;

  void SetSdkKey(std::string_view key) override;
  void Initialise() override;
  bool IsInitialised() const override { return initialised_; }
  void SetHasUserConsent(bool consent) override { consent_ = consent; }
  bool HasUserConsent() const override { return consent_; }
  void SetIsAgeRestrictedUser(bool restricted) override { ageRestricted_ = restricted; }
  bool IsAgeRestrictedUser() const override { return ageRestricted_; }

  void LoadInterstitial(std::string_view adUnitId) override { Load(interstitialSlots_, interstitial, adUnitId); }
  bool IsInterstitialReady(std::string_view adUnitId) const override { return IsReady(interstitialSlots_, adUnitId); }
  void ShowInterstitial(std::string_view adUnitId) override;
  void LoadRewardedAd(std::string_view adUnitId) override { Load(rewardedSlots_, rewarded, adUnitId); }
  bool IsRewardedAdReady(std::string_view adUnitId) const override { return IsReady(rewardedSlots_, adUnitId); }
  void ShowRewardedAd(std::string_view adUnitId) override;

  // Logs that a local service has no networks to debug.
  void ShowMediationDebugger() override;

  void Update(Runtime& runtime) override;

  // The advert on screen, if any.
  bool isShowing() const { return showing_.active; }
  SceneObject* overlay() const { return overlay_.get(); }
  Button* closeButton() const { return closeButton_.get(); }

 private:
  enum class SlotState { kLoading, kReady };
  struct Slot {
    std::string adUnitId;
    SlotState state = SlotState::kLoading;
    double due = 0;  // real time the load completes
  };
  struct Showing {
    bool active = false;
    bool rewardedKind = false;
    bool countdownDone = false;
    AdvertInfo info;
    double start = 0;  // real time
  };

  double Now() const;
  void Load(std::vector<Slot>& slots, AdvertNotifications& events, std::string_view adUnitId);
  static bool IsReady(const std::vector<Slot>& slots, std::string_view adUnitId);
  void Show(std::vector<Slot>& slots, AdvertNotifications& events, std::string_view adUnitId, bool rewardedKind);
  void CompleteLoads(std::vector<Slot>& slots, AdvertNotifications& events, double now);
  void UpdateShowing(double now);
  void BuildOverlay();
  void Close();
  // Notifications wait for the next Update, like a platform SDK's callbacks.
  void Post(std::function<void()> notification) { posted_.push_back(std::move(notification)); }

  Runtime& runtime_;
  bool initialised_ = false;
  bool initialising_ = false;
  double initialiseDue_ = 0;
  bool consent_ = false;
  bool ageRestricted_ = false;
  std::vector<Slot> interstitialSlots_;
  std::vector<Slot> rewardedSlots_;
  Showing showing_;
  Ref<SceneObject> overlay_;
  Ref<Text> label_;
  Ref<Button> closeButton_;
  std::vector<std::function<void()>> posted_;
};

}  // namespace engine
