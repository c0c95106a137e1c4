#pragma once
// The air scorer: every physics step in which a 2 m ray straight down from `rayCastTransform` meets
// nothing on the layers "CarFloor" and "Ramps" adds speed / 100 to the jump's score; its best result
// is kept under "BestAirScore". Without a probe there is nothing to score.
#include "engine/scene/ref.h"
#include "game/stunts/stunt_scorer.h"

namespace engine {
class Transform;
}

namespace game {

class AirManager : public StuntScorer {
 public:
  static constexpr float kDivisor = 100;    // score per physics step = speed / kDivisor
  static constexpr float kProbeLength = 2;  // m of the downward ray

  engine::Ref<engine::Text> airScoreText;      // running score, floored
  engine::Ref<engine::Text> airFactorText;     // multiplier, as "3x"
  engine::Ref<engine::Text> bestAirScoreText;  // best score
  engine::Ref<engine::SceneObject> bestScorePanel;
  engine::Ref<engine::SceneObject> scorePanel;
  float airFactorDelay = 1;                         // s of game time between multiplier steps
  float speed = 0;                                  // score rate input (the feeder gives the car's speed, m/s)
  engine::Ref<engine::Transform> rayCastTransform;  // probe point on the car

  AirManager() : StuntScorer({keys::kBestAirScore, "AirFactor", "BestAirPAnelOff", kDivisor}) {}

  float airScore() const { return Tally().Score(); }
  float airFactor() const { return Tally().Factor(); }
  int bestAirScore() const { return Tally().Best(); }
  bool saved() const { return Tally().Saved(); }

  void BestAirPAnelOff() { HideBestPanel(); }

  // Nothing of the ground or of a ramp within the probe's reach below it.
  // A scene whose layers name neither is never airborne (one warning).
  bool IsAirborne();

  void OnStep() override;

 protected:
  Widgets widgets() const override {
    return {airScoreText.get(), airFactorText.get(),  bestAirScoreText.get(),
            scorePanel.get(),   bestScorePanel.get(), airFactorDelay};
  }

 private:
  bool warnedNoLayers_ = false;
};

}  // namespace game
