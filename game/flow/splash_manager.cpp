/*
 * Sets the frame rate, then carries the boot scene from the consent question to the next scene.
 * With a stored answer the start schedules the move itself; without one, nothing is scheduled
 * until EntryButton runs. Both paths set answered_, switch the adverts on and end in the same
 * chain of delayed calls, which refers to its steps by name.
 */
#include "game/flow/splash_manager.h"

#include "engine/core/log.h"
#include "engine/render/render_system.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene_object.h"
#include "engine/storage/key_value_store.h"
#include "engine/ui/text.h"
#include "game/flow/player_data.h"

namespace game {

namespace {
constexpr float kStepDelay = 1.0f;  // s of game time, each of the two steps before the next scene
}

void SplashManager::OnCreate() {
  if (auto* render = runtime().GetSystem<engine::RenderSystem>()) render->quality.targetFrameRate = kTargetFrameRate;
}

// The two names must be registered before ScheduleCall uses them, and must match its strings
// exactly.
void SplashManagerScript::OnCreate() {
  RegisterCall("LoadNextScene", [this] { LoadNextScene(); });
  RegisterCall("LatePass", [this] { LatePass(); });
  const bool asked = Has(runtime().store(), keys::kUseUserContent);
  if (engine::SceneObject* att = iosAttPanel.get()) att->SetActive(false);
  if (asked) {
    // Set here as well, so that a press of Continue cannot overwrite the stored answer or start a
    // second chain.
    answered_ = true;
    if (engine::SceneObject* panel = AndroidPanel.get()) panel->SetActive(false);
    ScheduleCall("LoadNextScene", kStepDelay);
    SwitchAdvertsOn();
  } else if (engine::SceneObject* panel = AndroidPanel.get()) {
    panel->SetActive(true);
  }
}

void SplashManagerScript::EntryButton(bool use) {
  // Without this guard a second press within the two seconds before the load would store again and
  // schedule another LoadNextScene.
  if (answered_) return;
  answered_ = true;
  engine::KeyValueStore& store = runtime().store();
  Write(store, keys::kUseUserContent, use ? "True" : "False");
  Write(store, keys::kResultGdpr, kUnlocked);
  engine::Log::Info("consent: {0}", use ? "True" : "False");
  SwitchAdvertsOn();
  ScheduleCall("LoadNextScene", kStepDelay);
}

void SplashManagerScript::ExitButton() {
  engine::Log::Info("consent: quit without an answer");
  runtime().RequestQuit();
}

// Despite its name this loads nothing yet: it adds the second delay, so the scene changes about 2
// s of game time after the answer.
void SplashManagerScript::LoadNextScene() {
  ScheduleCall("LatePass", kStepDelay);
}

void SplashManagerScript::LatePass() {
  runtime().LoadScene(NextSceneValue);
}

void SplashManagerScript::SwitchAdvertsOn() {
  if (engine::SceneObject* ads = AdsManager.get()) ads->SetActive(true);
}

void SplashToggleController::OnToggle(bool on) {
  if (engine::Text* label = AgreeText.get()) label->text = on ? "I AGREE" : "I DISAGREE";
  // Continue and Quit take opposite states, so one toggle change swaps them.
  if (engine::SceneObject* next = ContinueButton.get()) next->SetActive(on);
  if (engine::SceneObject* quit = QuitButton.get()) quit->SetActive(!on);
}

void SplashToggleController::QuitGame() {
  engine::Log::Info("consent: quit without an answer");
  runtime().RequestQuit();
}

}  // namespace game
