#pragma once
// The chaser: needs no route. It waits with the hand brake on until it sees its target body (near
// enough, or in a clear line of sight ahead of it), then for good chases a point ahead of the
// target predicted from the target's velocity. TargetRB is set by the scene or game code.
#include <limits>

#include "engine/core/vector3.h"
#include "engine/scene/ref.h"
#include "game/ai/base_ai_control.h"

namespace engine {
class RigidBody;
}

namespace game {

class PursuitAIControl : public BaseAIControl {
 public:
  engine::Ref<engine::RigidBody> TargetRB;  // the body to chase

  const game::PursuitAIConfig& PursuitAIConfig() const { return pursuitConfig_; }
  bool InPursuit() const { return inPursuit_; }
  const engine::Vector3& TargetPoint() const { return targetPoint_; }
  const engine::Vector3& TurnPredictionPoint() const { return turnPredictionPoint_; }

 protected:
  void Setup() override;
  void AIStep() override;

 private:
  void ForwardDriving();
  void Detection();

  game::PursuitAIConfig pursuitConfig_;
  engine::Vector3 targetPoint_;
  engine::Vector3 turnPredictionPoint_;
  float visibilityAreaIgnoreObstacleSqr_ = 0.0f;
  bool inPursuit_ = false;
  float lastHitTime_ = -std::numeric_limits<float>::max();
  float startHitPointDistance_ = 0.0f;  // sight ray start from the car's centre (m)
  bool setUp_ = false;
};

}  // namespace game
