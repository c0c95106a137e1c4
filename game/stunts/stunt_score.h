#pragma once
// The arithmetic of one stunt scorer, apart from its screen: a raw score that grows per evaluation
// while the stunt lasts, a multiplier stepped from outside (once a second), and the best result.
// When the stunt ends its result is the score times the multiplier, truncated; only a result above
// the best is a new best. The scorer components own the panels, the timing and the store.
#include <optional>

namespace game {

class StuntScore {
 public:
  struct Ending {
    int result = 0;        // score × multiplier, truncated toward zero
    int previousBest = 0;  // the best before this stunt
    bool newBest = false;  // result > previousBest; Best() is already the result
  };

  float Score() const { return score_; }
  float Factor() const { return factor_; }
  int Best() const { return best_; }
  bool InStunt() const { return inStunt_; }
  // The stunt that last ended has been evaluated (false while a stunt lasts).
  bool Saved() const { return saved_; }

  void SetBest(int best) { best_ = best; }

  // One evaluation while the stunt lasts. True on the evaluation that starts it.
  bool Add(float amount);
  // One multiplier step; does nothing outside a stunt.
  void StepFactor();
  // One evaluation with no stunt in progress. On the first one after a stunt, the stunt's result;
  // the score and the multiplier are back at 0 and 1 either way.
  std::optional<Ending> Idle();

 private:
  float score_ = 0;
  float factor_ = 1;
  int best_ = 0;
  bool inStunt_ = false;
  bool saved_ = false;
};

}  // namespace game
