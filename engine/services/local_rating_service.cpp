/*
 * Decides when to ask the player for a rating, draws the prompt and records the answer. The
 * counters sit in the runtime's key-value store and are read afresh at each check, while showing_
 * and overlay_ track the prompt on screen. Both ways of asking lead to Show; a press of a button,
 * or the loss of the overlay, leads to Close, which stores the outcome before it runs the caller's
 * callback.
 */
#include "engine/services/local_rating_service.h"

#include "engine/core/log.h"
#include "engine/run/runtime.h"
#include "engine/services/service_overlay.h"
#include "engine/storage/key_value_store.h"
#include "engine/ui/button.h"

namespace engine {

const char* ToText(RatingAnswer answer) {
  switch (answer) {
    case RatingAnswer::kRated:
      return "Rated";
    case RatingAnswer::kNotNow:
      return "NotNow";
    case RatingAnswer::kNever:
      return "Never";
  }
  return "Unknown";
}

LocalRatingService::LocalRatingService(Runtime& runtime) : runtime_(runtime) {
  KeyValueStore& store = runtime.store();
  store.SetInt(kLaunchesKey, store.GetInt(kLaunchesKey) + 1);
}

LocalRatingService::~LocalRatingService() = default;

// Events count from the last "Later": with 12 stored and 8 at that moment, 4 is short of the
// default 5, and one more event is enough. A stored answer of 1 rules the prompt out whatever the
// counters say.
bool LocalRatingService::ConditionsMet() const {
  const KeyValueStore& store = runtime_.store();
  if (store.GetInt(kAnsweredKey) == 1) return false;
  const int events = store.GetInt(kEventsKey) - store.GetInt(kEventsAtLaterKey);
  return store.GetInt(kLaunchesKey) >= minLaunches && events >= minCustomEvents;
}

bool LocalRatingService::ShowIfConditionsMet(Closed closed) {
  if (showing_ || !ConditionsMet()) return false;
  Show(std::move(closed));
  return true;
}

bool LocalRatingService::ForceShow(Closed closed) {
  if (showing_) return false;
  Show(std::move(closed));
  return true;
}

void LocalRatingService::IncreaseCustomEvents() {
  KeyValueStore& store = runtime_.store();
  store.SetInt(kEventsKey, store.GetInt(kEventsKey) + 1);
}

Button* LocalRatingService::starButton(int stars) const {
  return stars >= 1 && stars <= 5 ? stars_[stars - 1].get() : nullptr;
}

void LocalRatingService::Update(Runtime& /*runtime*/) {
  // Without this, showing_ would stay true and block further prompts, and the caller's callback
  // would not run.
  if (showing_ && !overlay_) Close(RatingAnswer::kNotNow, 0);  // taken down by someone else
}

void LocalRatingService::Show(Closed closed) {
  showing_ = true;
  closed_ = std::move(closed);
  ServiceOverlay overlay(runtime_, "RatingPrompt", {1000, 560});
  overlay.AddText("Enjoying Crumple?", {0, 190}, {940, 80}, 52);
  overlay.AddText("Tap a star to rate it", {0, 110}, {940, 60}, 34);
  // Star centres run from -320 to 320 in steps of 160, so the third sits at 0. Each click captures
  // its own i by value, since the loop is over when the press comes.
  for (int i = 0; i < 5; ++i) {
    Button& star = overlay.AddButton("Star" + std::to_string(i + 1), std::to_string(i + 1) + " *",
                                     {-320.0f + 160.0f * static_cast<float>(i), 0}, {130, 130});
    star.onClick.Subscribe([this, i] { Close(RatingAnswer::kRated, i + 1); });
    stars_[i] = &star;
  }
  Button& later = overlay.AddButton("Later", "Later", {-200, -190}, {320, 100});
  Button& never = overlay.AddButton("Never", "Never", {200, -190}, {320, 100});
  overlay.SetCancel(later);
  later.onClick.Subscribe([this] { Close(RatingAnswer::kNotNow, 0); });
  never.onClick.Subscribe([this] { Close(RatingAnswer::kNever, 0); });
  later_ = &later;
  never_ = &never;
  overlay_ = &overlay.root();
}

void LocalRatingService::Close(RatingAnswer answer, int stars) {
  if (!showing_) return;
  showing_ = false;
  if (SceneObject* root = overlay_.get()) ServiceOverlay::Destroy(runtime_, *root);
  overlay_ = {};
  KeyValueStore& store = runtime_.store();
  if (answer == RatingAnswer::kNotNow)
    store.SetInt(kEventsAtLaterKey, store.GetInt(kEventsKey));
  else
    store.SetInt(kAnsweredKey, 1);
  if (answer == RatingAnswer::kRated && stars >= 4)
    Log::Info("LocalRatingService: {0} stars; a phone would open {1}", stars, storeUrl);
  // The callback is moved out before it runs because it may call ForceShow, which fills closed_
  // for a new prompt; showing_ is already false by then.
  Closed closed = std::move(closed_);
  closed_ = {};
  if (closed) closed(answer);
}

}  // namespace engine
