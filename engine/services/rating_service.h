#pragma once
// The rating-prompt service: it keeps its own counters (launches, custom events, whether the player
// has answered) and shows its prompt only when its conditions are met, unless forced. A mobile build
// wraps the platform's review prompt; desktops use LocalRatingService. Answers arrive on the main
// thread.
#include <functional>

#include "engine/services/service_system.h"

namespace engine {

class Runtime;

enum class RatingAnswer { kRated, kNotNow, kNever };

// The answer's name as logs show it ("NotNow").
const char* ToText(RatingAnswer answer);

class RatingService {
 public:
  static constexpr const char* kName = "RatingService";
  using Closed = std::function<void(RatingAnswer)>;

  virtual ~RatingService() = default;

  // Shows the prompt when the conditions are met; `closed` runs when it closes. Otherwise nothing,
  // and `closed` never runs. Returns whether it showed.
  virtual bool ShowIfConditionsMet(Closed closed = {}) = 0;
  // Shows the prompt whatever the conditions (unless one is on screen).
  virtual bool ForceShow(Closed closed = {}) = 0;
  virtual void IncreaseCustomEvents() = 0;

  virtual void Update(Runtime&) {}
};

using RatingSystem = ServiceSystem<RatingService>;

}  // namespace engine
