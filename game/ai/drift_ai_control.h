#pragma once
// The drifting driver: follows its route like the race driver but steers between its target and
// turn-prediction points, keeps its speed from its own MaxSpeed (under the route limit), and pulls
// the hand brake to throw the car sideways when the turn ahead is sharp and the car is not sliding
// yet. Through a corner of its route it holds the slide at DriftAngle with steering and throttle
// (see DriftSlide), from before the corner to past it. One forward probe, along the way the car
// travels, slows it behind another car (and stops the hold while it sees one).
#include <limits>

#include "engine/core/vector3.h"
#include "engine/scene/ref.h"
#include "game/ai/positioning_ai_control.h"

namespace engine {
class RigidBody;
}

namespace game {

class DriftAIControl : public PositioningAIControl {
 public:
  const engine::Vector3& TargetPointResult() const { return targetPointResult_; }
  const game::DriftAIConfig& DriftAIConfig() const { return driftConfig_; }
  engine::RigidBody* AheadRB() const { return aheadRB_.get(); }

 protected:
  void Setup() override;
  void AIStep() override;

 private:
  void ForwardDriving();
  void ForwardProbe();
  // Through a corner the slide is held rather than left to the aim: steering at the aim alone
  // counter-steers the slide away before the corner and lets it start only once the car is in it.
  // Overrides the step's controls there; `aimAngle` is the aim point's angle off the nose (deg).
  void HoldSlide(float v, float aimAngle);
  // The route's turn from CornerExitDistance behind the progress point to CornerLookTime of travel
  // at speed `v` ahead of it (deg, + right).
  float CornerTurn(float v);

  game::DriftAIConfig driftConfig_;
  engine::Vector3 targetPointResult_;
  engine::Ref<engine::RigidBody> aheadRB_;
  float distanceToAheadRB_ = std::numeric_limits<float>::max();
  float lastMainHitTime_ = -std::numeric_limits<float>::max();
  float startPointDistance_ = 0.0f;  // probe start ahead of the car's centre (m)
  bool setUp_ = false;
};

}  // namespace game
