#pragma once
// What the drift and the air scorer share: per evaluation the stunt either lasts (the score grows by
// speed / divisor, the running-score panel shows, a multiplier grows by one every factor delay) or
// not (the stunt just ended is evaluated once). A result above the stored best is written to the store
// at once, then counted up on the best-score panel over 1 s, which hides 2 s later. Leaving the scene
// during that count loses nothing.
//
// Derived scorers name their widgets and decide when a stunt lasts; they call Evaluate once per
// evaluation (a frame for drifts, a physics step for jumps).
#include <string>

#include "engine/run/event.h"
#include "engine/scene/component.h"
#include "engine/tween/tween.h"
#include "game/flow/player_data.h"
#include "game/stunts/stunt_score.h"

namespace engine {
class SceneObject;
class Text;
}  // namespace engine

namespace game {

class StuntScorer : public engine::Component {
 public:
  static constexpr float kBestCountSeconds = 1.0f;  // s of game time the best panel counts up
  static constexpr float kBestPanelHold = 2.0f;     // s the best panel stays after counting

  // A stunt ended with a result above the stored best (already saved): the result.
  engine::Event<int> NewBestAction;

  const StuntScore& Tally() const { return score_; }

  void OnCreate() override;
  void OnStart() override;

 protected:
  struct Kind {
    IntKey bestKey;
    const char* factorSequence;  // name of the multiplier sequence
    const char* hideCall;        // name of the best-panel hide operation
    float divisor;               // score added per evaluation = speed / divisor
  };
  struct Widgets {
    engine::Text* score = nullptr;
    engine::Text* factor = nullptr;
    engine::Text* best = nullptr;
    engine::SceneObject* scorePanel = nullptr;
    engine::SceneObject* bestPanel = nullptr;
    float factorDelay = 1;  // s of game time between multiplier steps
  };

  explicit StuntScorer(Kind kind) : kind_(kind) {}
  virtual Widgets widgets() const = 0;

  void Evaluate(bool inStunt, float speed);
  void HideBestPanel();

 private:
  engine::Sequence FactorSequence();
  void ShowFactor();
  void ShowBest(int value);
  void EndStunt();

  Kind kind_;
  StuntScore score_;
  engine::TweenHandle bestCount_;
  int shownBest_ = 0;
};

}  // namespace game
