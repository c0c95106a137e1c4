#include "game/flow/level_controller_script.h"

#include <algorithm>
#include <memory>

#include "engine/core/log.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "game/flow/player_data.h"
#include "game/services/ads_manager.h"

namespace game {

int LevelControllerScript::LevelToPlay(int stored, int count) {
  return count <= 0 ? -1 : std::clamp(stored, 0, count - 1);
}

void LevelControllerScript::AwakeSingleton() {
  if (isFree) return;
  engine::KeyValueStore& store = runtime().store();
  // Level 0 is always open, however the scene was reached.
  Write(store, CareerLevelKey(0), kUnlocked);
  const int count = LevelCount();
  if (count == 0) {
    engine::Log::Error("[{0}] LevelControllerScript without levels: nothing to play", object().name());
    return;
  }
  const int stored = Read(store, keys::kCurrentLevel);
  playedLevel_ = LevelToPlay(stored, count);
  if (stored < 0)
    engine::Log::Warning("LevelControllerScript: CurrentLevel {0} is below 0; playing level 0", stored);
  else if (stored >= count)
    engine::Log::Warning("LevelControllerScript: CurrentLevel {0} is past the last level; replaying level {1}", stored,
                         count - 1);
  const engine::Template& level = Levels[static_cast<size_t>(playedLevel_)];
  if (!level) {
    engine::Log::Error("LevelControllerScript: level {0} has no template", playedLevel_);
    return;
  }
  spawned_ = scene().Instantiate(level);
  engine::Log::Info("LevelControllerScript: level {0} of {1}", playedLevel_, count);
}

// The advert goes first in every action below: a load outside a frame (a test, start-up) happens at
// once and takes this component with it. Inside a frame the load waits for its end, so the order
// makes no difference to the player.
void LevelControllerScript::ShowInterstitial() {
  if (AdsManager* ads = AdsManager::Instance(runtime())) ads->ShowInterstitial();
}

void LevelControllerScript::Reload() {
  runtime().LoadScene(scene().buildIndex());
}

void LevelControllerScript::NextLevel() {
  ShowInterstitial();
  Reload();
}

void LevelControllerScript::NextLevelWithAds() {
  if (AdsManager* ads = AdsManager::Instance(runtime())) ads->ShowRewardedAd();
  Reload();
}

void LevelControllerScript::RestartGame() {
  ShowInterstitial();
  Reload();
}

void LevelControllerScript::LevelEndRestart() {
  ShowInterstitial();
  // Written before the reload, so the level reloaded is the one just won however the load is timed.
  engine::KeyValueStore& store = runtime().store();
  Write(store, keys::kCurrentLevel, std::max(0, Read(store, keys::kCurrentLevel) - 1));
  Reload();
}

void LevelControllerScript::MainMenu() {
  ShowInterstitial();
  engine::Runtime& rt = runtime();
  if (rt.scenes().Find(kMainMenuScene)) {
    rt.LoadScene(kMainMenuScene);
    return;
  }
  // Until the menu exists the button must still lead somewhere, never leave the player stuck.
  engine::Log::Error("LevelControllerScript: no main menu scene (build index {0}); loading scene {1} instead",
                     kMainMenuScene, kFallbackScene);
  if (!rt.scenes().Find(kFallbackScene)) {
    Reload();
    return;
  }
  rt.LoadScene(kFallbackScene);
}

void LevelControllerScript::PauseGame() {
  if (engine::SceneObject* panel = PausePanel.get()) panel->SetActive(true);
  runtime().time().setTimeScale(0);
}

void LevelControllerScript::ResumeGame() {
  if (engine::SceneObject* panel = PausePanel.get()) panel->SetActive(false);
  runtime().time().setTimeScale(1);
}

void LevelControllerScript::TimeControl() {
  runtime().time().setTimeScale(1);
}

bool LevelControllerScript::ClaimReward() {
  AdsManager* ads = AdsManager::Instance(runtime());
  if (rewardPaid_ || !ads || !ads->IsRewardedAdReady()) return false;
  // The reward belongs to the player once earned, even if the scene has changed by then.
  engine::Runtime* rt = &runtime();
  std::shared_ptr<bool> paid = std::make_shared<bool>(false);
  engine::Ref<LevelControllerScript> self = this;
  auto pay = [rt, self, paid] {
    if (*paid) return;
    *paid = true;
    engine::KeyValueStore& store = rt->store();
    Write(store, keys::kCoins, Read(store, keys::kCoins) + kClaimReward);
    engine::Log::Info("ClaimReward: {0} coins", kClaimReward);
    if (LevelControllerScript* controller = self.get()) controller->rewardPaid_ = true;
  };
  return ads->ShowRewardedAd(pay);
}

}  // namespace game
