#pragma once
// The drift scorer: while `isDrifting` is set, every rendered frame adds speed / 20 to the drift's
// score; its best result is kept under "BestDriftScore". The scene feeds `isDrifting` and `speed`
// (see StuntFeeder); the scorer only reads them.
#include "engine/scene/ref.h"
#include "game/stunts/stunt_scorer.h"

namespace game {

class DriftManager : public StuntScorer {
 public:
  static constexpr float kDivisor = 20;  // score per frame = speed / kDivisor

  engine::Ref<engine::Text> driftScoreText;      // running score, floored
  engine::Ref<engine::Text> driftFactorText;     // multiplier, as "3x"
  engine::Ref<engine::Text> bestDriftScoreText;  // best score
  engine::Ref<engine::SceneObject> bestScorePanel;
  engine::Ref<engine::SceneObject> scorePanel;
  float driftFactorDelay = 1;  // s of game time between multiplier steps
  float speed = 0;             // score rate input (the feeder gives the car's speed, m/s)
  bool isDrifting = false;     // input: the car is drifting

  DriftManager() : StuntScorer({keys::kBestDriftScore, "DriftFactor", "DriftAndAirPanelOff", kDivisor}) {}

  float driftScore() const { return Tally().Score(); }
  float driftFactor() const { return Tally().Factor(); }
  int bestDriftScore() const { return Tally().Best(); }
  bool saved() const { return Tally().Saved(); }

  void DriftAndAirPanelOff() { HideBestPanel(); }

  void OnFrame() override { Evaluate(isDrifting, speed); }

 protected:
  Widgets widgets() const override {
    return {driftScoreText.get(), driftFactorText.get(), bestDriftScoreText.get(),
            scorePanel.get(),     bestScorePanel.get(),  driftFactorDelay};
  }
};

}  // namespace game
