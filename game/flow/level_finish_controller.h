#pragma once
// The finish of a career level, and the two ways a level ends. The player's car entering the trigger
// pays 5000 coins at once (written to the store before anything else happens, so quitting during
// the wait keeps them) and opens the claim screen 6 s later; the claim unlocks the next level and
// makes it current. FailFunc opens the fail screen and leaves the career as it was. Each end runs
// once per scene, and the level-end analytics event with it.
#include "engine/scene/ref.h"
#include "game/core/singleton.h"

namespace engine {
class Collider;
class SceneObject;
}  // namespace engine

namespace game {

class LevelFinishController : public Singleton<LevelFinishController> {
 public:
  static constexpr int kReward = 5000;                          // coins paid on entering
  static constexpr const char* kScriptHolder = "ScriptHolder";  // where the failure detector sits

  float FinishDelay = 6;                 // s of game time from entering to the claim screen
  bool isFinish = false;                 // the player's car has entered
  engine::Ref<engine::SceneObject> Car;  // the "Player"-tagged object, looked up on the first frame

  void FinishFunc();
  void FailFunc();
  bool Won() const { return won_; }
  bool Failed() const { return failed_; }

  void OnStart() override;
  void OnTriggerEnter(engine::Collider& other) override;

 protected:
  void AwakeSingleton() override;

 private:
  bool won_ = false;
  bool failed_ = false;
};

}  // namespace game
