#pragma once
// The runner of the demo: runs forward on its own once allowed, steered sideways with A and D,
// picks up coins, dies on obstacles or by running off the track, and wins at the level end.
#include <string>

#include "engine/physics/layers.h"
#include "engine/run/sequence.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace engine {
class Animator;
class RigidBody;
class SceneObject;
}  // namespace engine

namespace game {

class GameRunnerManager;

class PlayerRunnerController : public engine::Component {
 public:
  static constexpr const char* kObstacleTag = "DemoObstacle";
  static constexpr const char* kCoinTag = "Coin";
  static constexpr const char* kLevelEndTag = "LevelEndTrigger";

  float speed = 1;                             // forward speed (m/s); a level without "playerSpeed" runs at 5
  float sideSpeed = 1;                         // sideways speed of the steering keys (m/s)
  float maxXRange = 6;                         // largest sideways offset either side (m)
  engine::Ref<engine::Transform> groundCheck;  // point tested for ground below the runner
  engine::LayerMask groundLayer;               // what counts as ground
  std::string modelName = "Model";             // the animated child (animator parameter "speed")
  float groundProbeRadius = 0.2f;              // m
  float fallSeconds = 5;                       // length of the fall (s of game time)

  void OnStart() override;
  void OnStep() override;
  void OnFrame() override;
  void OnContactBegin(const engine::Collision& collision) override;
  void OnTriggerEnter(engine::Collider& other) override;

  void OnLevelStart() { canMove_ = true; }
  // Stops the runner where it is.
  void OnLevelEnd();
  void HitObstacle();
  void OnTakeCoin(engine::SceneObject& coin);

  bool IsDead() const { return isDead_; }
  bool canMove() const { return canMove_; }
  float currX() const { return currX_; }
  int coins() const { return coins_; }

 private:
  void OnLoaded();
  void Die();  // what falling and hitting share
  void Fall();
  engine::Sequence Falling(float seconds);

  engine::Ref<engine::Animator> anim_;
  engine::Ref<engine::RigidBody> rb_;
  engine::Ref<GameRunnerManager> gameManager_;
  engine::Ref<engine::Transform> cam_;
  bool canMove_ = false;
  bool isDead_ = false;
  float currX_ = 0;
  int coins_ = 0;
  engine::SequenceHandle fall_;
};

}  // namespace game
