#pragma once
// The career in a gameplay scene: spawns the level indexed by the saved "CurrentLevel" (none in free
// mode) and does what the end screens' and the pause screen's buttons ask. Every action that leaves
// the level reloads a scene; there is no in-scene restart.
//
// "CurrentLevel" outside the level list is clamped with one warning: below 0 plays level 0, past the
// last level replays the last (the claim screen then says the career is complete). The clamped
// index is the level played, and a win moves on from it, so the store never runs past the list.
#include <string>
#include <vector>

#include "engine/scene/ref.h"
#include "engine/scene/template.h"
#include "game/core/singleton.h"

namespace engine {
class SceneObject;
}

namespace game {

class LevelControllerScript : public Singleton<LevelControllerScript> {
 public:
  static constexpr int kMainMenuScene = 1;   // build index of the main menu
  static constexpr int kFallbackScene = 0;   // where the main-menu button goes while there is no menu
  static constexpr int kClaimReward = 5000;  // coins of the doubled reward (an advert watched)

  engine::Ref<engine::SceneObject> PausePanel;  // the pause overlay
  std::vector<engine::Template> Levels;         // one level template per career level, in order
  bool isFree = false;                          // free mode: no level is spawned

  // The level a stored "CurrentLevel" plays among `count` levels (clamped; -1 when there are none).
  static int LevelToPlay(int stored, int count);

  // The index of the level being played (clamped), -1 in free mode or without levels.
  int PlayedLevel() const { return playedLevel_; }
  int LevelCount() const { return static_cast<int>(Levels.size()); }
  // The level spawned is the last one and a win has nowhere further to go.
  bool IsLastLevel() const { return playedLevel_ >= 0 && playedLevel_ == LevelCount() - 1; }
  engine::SceneObject* SpawnedLevel() const { return spawned_.get(); }
  // The doubled reward has been paid in this scene.
  bool RewardClaimed() const { return rewardPaid_; }

  void NextLevel();
  void NextLevelWithAds();
  void RestartGame();
  void LevelEndRestart();
  void MainMenu();
  void PauseGame();
  void ResumeGame();
  void TimeControl();
  // Shows a rewarded advert when one is ready; 5000 coins follow when the service reports the reward
  // earned (not when the advert shows), at most once per scene; an advert closed early pays
  // nothing and the player may try again. Returns whether an advert showed.
  bool ClaimReward();

 protected:
  void AwakeSingleton() override;

 private:
  void Reload();
  void ShowInterstitial();

  int playedLevel_ = -1;
  engine::Ref<engine::SceneObject> spawned_;
  bool rewardPaid_ = false;
};

}  // namespace game
