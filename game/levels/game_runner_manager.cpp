/*
 * Runs a demo level from load to restart. OnStart loads the level number held in the store,
 * OnLoaded themes the buildings and shows the start button, and OnLevelStart hands over to the
 * runner. A win stores the next number while a loss leaves the store alone; both then show the
 * button for OnNextLevel, which reloads the scene so that OnStart reads the store again. Which
 * button is visible is the state OnFrame acts on.
 */
#include "game/levels/game_runner_manager.h"

#include "engine/input/input.h"
#include "engine/render/mesh_renderer.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/flow/player_data.h"
#include "game/levels/json_level_loader.h"
#include "game/levels/json_level_reader.h"
#include "game/levels/player_runner_controller.h"

namespace game {

namespace {
void Show(const engine::Ref<engine::Button>& button, bool shown) {
  if (button) button->object().SetActive(shown);
}
// Looks at the whole hierarchy: a button under a hidden parent does not answer to the keys.
bool Shown(const engine::Ref<engine::Button>& button) {
  return button && button->object().activeInHierarchy();
}
}  // namespace

int GameRunnerManager::LevelCount() {
  JSONLevelLoader* loader = JSONLevelLoader::Instance(runtime());
  const LevelForgeConfig* config = loader ? loader->GetConfig() : nullptr;
  return config ? JSONLevelReader::GetLevelCount(*config) : 0;
}

void GameRunnerManager::OnStart() {
  JSONLevelLoader* loader = JSONLevelLoader::Instance(runtime());
  if (!loader) {
    engine::Log::Error("[{0}] GameRunnerManager without JSONLevelLoader in the scene", object().name());
    return;
  }
  currLevel = Read(runtime().store(), keys::kLevelForgeRunnerDemoLevel);
  // A stored number past the last level starts over at 1.
  if (LevelCount() < currLevel) currLevel = 1;
  loader->LoadLevel(currLevel);
  if (levelText) levelText->text = "Level " + std::to_string(currLevel);
  Show(startBtn, false);
  Show(nextLevelBtn, false);
  // Subscribing comes after the hiding above: if the level is already loaded, the callback runs at
  // once and shows the start button, which a later Show(startBtn, false) would hide again.
  loader->SubscribeLoadedEvent(this, [this] { OnLoaded(); });
}

void GameRunnerManager::OnFrame() {
  const engine::Input& input = engine::Input::Of(runtime());
  if (!input.GetKeyDown(engine::KeyCode::Space) && !input.GetKeyDown(engine::KeyCode::Return)) return;
  if (Shown(startBtn))
    OnLevelStart();
  else if (Shown(nextLevelBtn))
    OnNextLevel();
}

void GameRunnerManager::OnLoaded() {
  Show(startBtn, true);
  JSONLevelLoader* loader = JSONLevelLoader::Instance(runtime());
  const std::optional<int> theme = loader ? loader->GetInt("theme") : std::nullopt;
  // A missing or unparsable theme counts as theme 1; any other number takes the second material.
  const std::shared_ptr<engine::Material>& material = theme && *theme != 1 ? buildingMatTheme2 : buildingMatTheme1;
  if (engine::SceneObject* world = scene().FindByName(kWorldName))
    for (engine::Transform* child : world->transform().children())
      if (child->object().name().starts_with(kBuildingPrefix))
        if (auto* renderer = child->object().GetComponent<engine::MeshRenderer>()) renderer->material = material;
}

void GameRunnerManager::OnLevelStart() {
  Show(startBtn, false);
  if (tutorialText) tutorialText->object().SetActive(false);
  if (auto* runner = scene().FindFirst<PlayerRunnerController>()) runner->OnLevelStart();
}

void GameRunnerManager::OnLevelWin() {
  // With 5 levels, winning level 2 stores 3 and winning level 5 stores 1.
  const int next = currLevel < LevelCount() ? currLevel + 1 : 1;
  Write(runtime().store(), keys::kLevelForgeRunnerDemoLevel, next);
  Show(nextLevelBtn, true);
  if (tutorialText) {
    tutorialText->object().SetActive(true);
    tutorialText->text = "You win!";
  }
}

void GameRunnerManager::OnLevelLose() {
  // The caption is the Text on the button's first child; without one the button is still shown,
  // unrelabelled.
  if (nextLevelBtn && nextLevelBtn->transform().childCount() > 0)
    if (auto* label = nextLevelBtn->transform().GetChild(0)->object().GetComponent<engine::Text>())
      label->text = "Restart";
  Show(nextLevelBtn, true);
}

void GameRunnerManager::OnNextLevel() {
  runtime().LoadScene(scene().name());
}

}  // namespace game
