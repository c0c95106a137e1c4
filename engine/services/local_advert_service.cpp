/*
 * Imitates an advert network with timers and an overlay. A load request adds a slot, Update marks
 * it ready once its delay has passed, Show uses the slot up and builds the overlay, and the end of
 * the countdown unlocks the button that runs Close. Notifications go through Post into a queue
 * that Update drains in order, so without Update nothing completes and no handler runs. Both kinds
 * of advert share one Showing record, so one advert at most is on screen.
 */
#include "engine/services/local_advert_service.h"

#include <algorithm>
#include <cmath>

#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/run/runtime.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace engine {

namespace {

constexpr const char* kNetworkName = "Local";
constexpr int kOverlaySortOrder = 1000;  // above every game canvas

}  // namespace

LocalAdvertService::LocalAdvertService(Runtime& runtime) : runtime_(runtime) {}

LocalAdvertService::~LocalAdvertService() = default;

double LocalAdvertService::Now() const {
  return runtime_.time().realtimeSinceStartup();
}

void LocalAdvertService::SetSdkKey(std::string_view key) {
  if (key.empty()) Log::Warning("LocalAdvertService: empty SDK key");
}

void LocalAdvertService::Initialise() {
  if (initialised_) {
    Post([this] { onInitialised.SafeInvoke(); });
    return;
  }
  // The pending completion will notify for this call too, and its due time is not pushed back.
  if (initialising_) return;
  initialising_ = true;
  // Update finishes the job on the first frame at or past this time: a call at 2.0 s with a delay
  // of 0.5 s completes from 2.5 s on.
  initialiseDue_ = Now() + initialiseDelay;
}

void LocalAdvertService::ShowMediationDebugger() {
  Log::Info("LocalAdvertService: mediation debugger: local adverts only, no networks");
}

void LocalAdvertService::Load(std::vector<Slot>& slots, AdvertNotifications& events, std::string_view adUnitId) {
  // A copy, because the view may be gone by the time the posted lambda runs. The notifications can
  // be captured by reference since they are members of this service.
  const std::string id(adUnitId);
  if (!initialised_) {
    Post([&events, id] { events.onLoadFailed.SafeInvoke(id, AdvertErrorCode::kNotInitialised); });
    return;
  }
  // At most one slot exists per id in each list. A repeated request posts nothing and leaves the
  // due time alone.
  auto it = std::find_if(slots.begin(), slots.end(), [&](const Slot& s) { return s.adUnitId == id; });
  if (it != slots.end()) return;  // already loading or loaded
  slots.push_back({id, SlotState::kLoading, Now() + loadDelay});
}

bool LocalAdvertService::IsReady(const std::vector<Slot>& slots, std::string_view adUnitId) {
  return std::any_of(slots.begin(), slots.end(),
                     [&](const Slot& s) { return s.adUnitId == adUnitId && s.state == SlotState::kReady; });
}

void LocalAdvertService::ShowInterstitial(std::string_view adUnitId) {
  Show(interstitialSlots_, interstitial, adUnitId, false);
}

void LocalAdvertService::ShowRewardedAd(std::string_view adUnitId) {
  Show(rewardedSlots_, rewarded, adUnitId, true);
}

void LocalAdvertService::Show(std::vector<Slot>& slots, AdvertNotifications& events, std::string_view adUnitId,
                              bool rewardedKind) {
  AdvertInfo info{std::string(adUnitId), kNetworkName, 0};
  auto fail = [&](AdvertErrorCode code) {
    Post([&events, info, code] { events.onDisplayFailed.SafeInvoke(info, code); });
  };
  // The order of the checks decides what happens to the slot: a show refused here, while another
  // advert is up, leaves it loaded for a later try, whereas a failed display below has already
  // used it up.
  if (showing_.active) return fail(AdvertErrorCode::kFullscreenAdAlreadyShowing);
  auto it = std::find_if(slots.begin(), slots.end(),
                         [&](const Slot& s) { return s.adUnitId == adUnitId && s.state == SlotState::kReady; });
  if (it == slots.end()) return fail(AdvertErrorCode::kFullscreenAdNotReady);
  slots.erase(it);  // an advert is shown once
  if (failDisplays) return fail(AdvertErrorCode::kAdDisplayFailed);

  // Must come before BuildOverlay, which reads the kind and the info from showing_ for its click
  // handler.
  showing_ = Showing{true, rewardedKind, false, info, Now()};
  BuildOverlay();
  // One queue entry raises both, so nothing can come between displayed and revenue paid.
  Post([&events, info] {
    events.onDisplayed.SafeInvoke(info);
    events.onRevenuePaid.SafeInvoke(info);
  });
}

// The timers run before the queue is drained, so a load or initialisation that falls due in this
// frame is also announced in it.
void LocalAdvertService::Update(Runtime& /*runtime*/) {
  const double now = Now();
  if (initialising_ && now >= initialiseDue_) {
    initialising_ = false;
    initialised_ = true;
    Post([this] { onInitialised.SafeInvoke(); });
  }
  CompleteLoads(interstitialSlots_, interstitial, now);
  CompleteLoads(rewardedSlots_, rewarded, now);
  UpdateShowing(now);

  // Handlers may load or show again; what they post waits for the next frame.
  std::vector<std::function<void()>> due;
  due.swap(posted_);
  // Walking the swapped-out vector keeps the loop valid while handlers push into posted_.
  for (auto& notification : due) notification();
}

void LocalAdvertService::CompleteLoads(std::vector<Slot>& slots, AdvertNotifications& events, double now) {
  for (auto it = slots.begin(); it != slots.end();) {
    if (it->state != SlotState::kLoading || now < it->due) {
      ++it;
      continue;
    }
    // Copied before the erase below destroys the slot.
    const std::string id = it->adUnitId;
    if (failLoads) {
      // Removing the failed slot lets the same id be requested again. erase returns the next slot,
      // so the iterator is not advanced here.
      it = slots.erase(it);
      Post([&events, id] { events.onLoadFailed.SafeInvoke(id, AdvertErrorCode::kNoFill); });
      continue;
    }
    it->state = SlotState::kReady;
    Post([&events, id] { events.onLoaded.SafeInvoke(AdvertInfo{id, kNetworkName, 0}); });
    ++it;
  }
}

// Taking the overlay down before the countdown ends leads to onHidden without a reward, because
// Close returns control before the reward step.
void LocalAdvertService::UpdateShowing(double now) {
  if (!showing_.active) return;
  if (!overlay_) {  // taken down by someone else: the advert is over
    Close();
    return;
  }
  // With a countdown of 5 and a start at 10, a time of 12.3 leaves 2.7, shown rounded up as 3; at
  // 15 nothing is left and the button unlocks.
  const double remaining = countdown - (now - showing_.start);
  if (!showing_.countdownDone && remaining <= 0) {
    // Set once per advert, which keeps the reward from being posted again on later frames.
    showing_.countdownDone = true;
    if (Button* close = closeButton_.get()) close->interactable = true;
    if (showing_.rewardedKind) {
      AdvertInfo info = showing_.info;
      AdvertReward reward{rewardLabel, rewardAmount};
      Post([this, info, reward] { rewarded.onRewardReceived.SafeInvoke(info, reward); });
    }
  }
  if (Text* label = label_.get())
    label->text = showing_.countdownDone ? "Advert" : Format("Advert\n{0}", static_cast<int>(std::ceil(remaining)));
}

void LocalAdvertService::Close() {
  if (!showing_.active) return;
  // Copied because the reset below clears showing_, while onHidden still needs the info.
  const AdvertInfo info = showing_.info;
  AdvertNotifications& events = showing_.rewardedKind ? static_cast<AdvertNotifications&>(rewarded) : interstitial;
  // Clearing the record first makes a repeated Close return at the guard, so onHidden is posted
  // once per advert.
  showing_ = Showing{};
  if (SceneObject* root = overlay_.get()) runtime_.persistentScene().Destroy(*root);
  overlay_ = {};
  label_ = {};
  closeButton_ = {};
  Post([&events, info] { events.onHidden.SafeInvoke(info); });
}

// Builds a canvas root with Background, Label and Close under it, and Cross under Close.
// Destroying the root is how Close removes them.
void LocalAdvertService::BuildOverlay() {
  Scene& scene = runtime_.persistentScene();
  SceneObject& root = scene.CreateObject("Advert");
  auto& canvas = root.AddComponent<Canvas>();
  canvas.sortOrder = kOverlaySortOrder;
  canvas.scaleMode = CanvasScaleMode::kScaleWithScreenSize;
  canvas.matchWidthOrHeight = 0.5f;
  canvas.dialog = true;  // Escape closes it once it may close; the menu under it hears no key
  root.AddComponent<RectTransform>();

  // The whole screen takes the pointer, so nothing under the advert can be pressed; a press on it is
  // a click on the advert.
  SceneObject& panel = scene.CreateObject("Background", &root.transform());
  panel.AddComponent<RectTransform>().Stretch();
  panel.AddComponent<Image>().color = Color(0.03f, 0.03f, 0.05f, 0.97f);
  auto& panelButton = panel.AddComponent<Button>();
  panelButton.colorTransition = false;
  panelButton.navigation.mode = NavigationMode::kNone;  // Return must not click the advert
  // Captured by value, since showing_ may already be reset when the posted click is delivered.
  const AdvertInfo info = showing_.info;
  AdvertNotifications& events = showing_.rewardedKind ? static_cast<AdvertNotifications&>(rewarded) : interstitial;
  panelButton.onClick.Subscribe(
      [this, &events, info] { Post([&events, info] { events.onClicked.SafeInvoke(info); }); });

  SceneObject& labelObject = scene.CreateObject("Label", &root.transform());
  auto& labelRect = labelObject.AddComponent<RectTransform>();
  labelRect.sizeDelta = {900, 400};
  auto& label = labelObject.AddComponent<Text>();
  label.fontSize = 96;
  label.alignment = TextAnchor::kMiddleCenter;
  label.color = Color::White();
  label.raycastTarget = false;
  // The same rounding as in UpdateShowing, so a countdown of 5 starts at 5.
  label.text = Format("Advert\n{0}", static_cast<int>(std::ceil(countdown)));

  SceneObject& closeObject = scene.CreateObject("Close", &root.transform());
  auto& closeRect = closeObject.AddComponent<RectTransform>();
  closeRect.ApplyPreset(AnchorPreset::kTopRight);
  closeRect.anchoredPosition = {-40, -40};
  closeRect.sizeDelta = {120, 120};
  closeObject.AddComponent<Image>().color = Color(0.85f, 0.85f, 0.88f, 1);
  auto& close = closeObject.AddComponent<Button>();
  // Locked until UpdateShowing sees the countdown end.
  close.interactable = false;
  close.navigation.focusFirst = true;
  close.onClick.Subscribe([this] { Close(); });
  canvas.cancel = &close;

  SceneObject& crossObject = scene.CreateObject("Cross", &closeObject.transform());
  crossObject.AddComponent<RectTransform>().Stretch();
  auto& cross = crossObject.AddComponent<Text>();
  cross.text = std::string(1, 'X');  // a literal here trips a false -Wrestrict in g++ 12
  cross.fontSize = 64;
  cross.alignment = TextAnchor::kMiddleCenter;
  cross.color = Color(0.1f, 0.1f, 0.12f, 1);
  cross.raycastTarget = false;

  // Held as Refs, which UpdateShowing tests every frame to notice an overlay destroyed elsewhere.
  overlay_ = &root;
  label_ = &label;
  closeButton_ = &close;
}

}  // namespace engine
