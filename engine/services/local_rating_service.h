#pragma once
// A rating prompt drawn as an overlay: "Enjoying Crumple?", five stars, "Later" and "Never". Its
// counters live in the player's key-value store under keys of its own ("RatePrompt.*"): launches
// (one per service made), custom events, the events counted when the player last said "Later", and
// whether the player rated or refused. The conditions: enough launches and enough custom events
// since the last "Later", and no answer for good yet.
#include "engine/scene/ref.h"
#include "engine/services/rating_service.h"

namespace engine {

class Button;
class SceneObject;

class LocalRatingService final : public RatingService {
 public:
  int minLaunches = 3;      // launches before the first prompt
  int minCustomEvents = 5;  // custom events before the first prompt, and again after each "Later"
  const char* storeUrl = "https://crumple.example/rate";  // where a rating of 4 or 5 stars would go

  static constexpr const char* kLaunchesKey = "RatePrompt.Launches";
  static constexpr const char* kEventsKey = "RatePrompt.CustomEvents";
  static constexpr const char* kEventsAtLaterKey = "RatePrompt.EventsAtLater";
  static constexpr const char* kAnsweredKey = "RatePrompt.Answered";  // 1: rated or refused for good

  // Counts one launch in the runtime's store.
  explicit LocalRatingService(Runtime& runtime);
  ~LocalRatingService() override;

  bool ShowIfConditionsMet(Closed closed = {}) override;
  bool ForceShow(Closed closed = {}) override;
  void IncreaseCustomEvents() override;
  void Update(Runtime& runtime) override;

  bool ConditionsMet() const;
  bool isShowing() const { return showing_; }
  // Buttons of the prompt on screen (tests press them): stars 1..5.
  Button* starButton(int stars) const;
  Button* laterButton() const { return later_.get(); }
  Button* neverButton() const { return never_.get(); }

 private:
  void Show(Closed closed);
  void Close(RatingAnswer answer, int stars);

  Runtime& runtime_;
  bool showing_ = false;
  Closed closed_;
  Ref<SceneObject> overlay_;
  Ref<Button> stars_[5];
  Ref<Button> later_;
  Ref<Button> never_;
};

}  // namespace engine
