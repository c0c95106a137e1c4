#pragma once
// The racing opponent: steers at a point a speed-dependent distance ahead on its route, takes its
// speed from the route's limit and from how sharply the route turns further on, slows behind a car
// its forward probes see, moves sideways within the route's overtaking widths to pass, holds with
// the hand brake at the end of an open route, and reverses or respawns when stuck. The probes run
// every MainHitDellayTime / AdditionalHitDellayTime seconds, not every step.
#include <array>
#include <limits>

#include "engine/core/vector3.h"
#include "engine/physics/raycast_hit.h"
#include "engine/scene/ref.h"
#include "game/ai/positioning_ai_control.h"

namespace engine {
class RigidBody;
}

namespace game {

class RaceAIControl : public PositioningAIControl {
 public:
  float CurrentHorizontalOffset() const { return currentHorizontalOffset_; }
  void SetCurrentHorizontalOffset(float o) { currentHorizontalOffset_ = o; }
  const game::RaceAIConfig& RaceAIConfig() const { return raceConfig_; }
  engine::RigidBody* AheadRB() const { return aheadRB_.get(); }
  float DistanceToAheadCollider() const { return distanceToAheadCollider_; }

 protected:
  void Setup() override;
  void AIStep() override;

 private:
  // A ray result as the driver keeps it.
  struct Probe {
    bool hit = false;
    float distance = 0.0f;
  };

  void ForwardDriving();
  void ForwardProbes();
  void SideProbes();

  game::RaceAIConfig raceConfig_;
  float currentHorizontalOffset_ = 0.0f;  // m, + right of the line
  engine::Vector3 horizontalOffset_;
  engine::Ref<engine::RigidBody> aheadRB_;
  float distanceToAheadCollider_ = std::numeric_limits<float>::max();
  std::array<Probe, 3> mainHits_{};        // left corner, right corner, centre
  std::array<Probe, 2> additionalHits_{};  // left, right
  std::array<engine::Vector3, 3> mainHitPoints_{};
  std::array<engine::Vector3, 2> additionalHitPoints_{};
  float lastMainHitsTime_ = -std::numeric_limits<float>::max();
  float lastAdditionalHitsTime_ = -std::numeric_limits<float>::max();
  bool setUp_ = false;
};

}  // namespace game
