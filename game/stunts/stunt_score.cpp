/*
 * Accumulates a stunt's points through Add and settles them on the first Idle.
 */
#include "game/stunts/stunt_score.h"

namespace game {

bool StuntScore::Add(float amount) {
  score_ += amount;
  saved_ = false;
  const bool started = !inStunt_;
  inStunt_ = true;
  return started;
}

void StuntScore::StepFactor() {
  if (inStunt_) factor_ += 1;
}

// A score of 12.7 at factor 3 gives 38. Since saved_ starts false, an Idle before any stunt also
// returns an ending, with result 0.
std::optional<StuntScore::Ending> StuntScore::Idle() {
  std::optional<Ending> ending;
  if (!saved_) {
    Ending e;
    e.result = static_cast<int>(score_ * factor_);
    e.previousBest = best_;
    e.newBest = best_ < e.result;
    if (e.newBest) best_ = e.result;
    ending = e;
    saved_ = true;
  }
  score_ = 0;
  factor_ = 1;
  inStunt_ = false;
  return ending;
}

}  // namespace game
