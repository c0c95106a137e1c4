/*
 * Ends a career level as won or lost and records the result. The trigger pays and schedules
 * FinishFunc by the name registered in AwakeSingleton; FinishFunc then shows the claim screen,
 * reports the win and moves the saved career on. won_ and failed_ shut each other out, so
 * whichever end runs first blocks the other.
 */
#include "game/flow/level_finish_controller.h"

#include "engine/core/log.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "game/flow/level_controller_script.h"
#include "game/flow/level_fail_controller.h"
#include "game/flow/player_data.h"
#include "game/flow/ui_manager_game.h"
#include "game/services/analytics_event_trigger.h"
#include "game/stunts/player_car.h"

namespace game {

void LevelFinishController::AwakeSingleton() {
  RegisterCall("FinishFunc", [this] { FinishFunc(); });
}

void LevelFinishController::OnStart() {
  Car = runtime().FindWithTag(kPlayerTag);
}

void LevelFinishController::OnTriggerEnter(engine::Collider& other) {
  if (isFinish || !IsPlayerCar(other)) return;
  // A car that has already failed (stuck for too long, then pushed over the line) has no finish.
  if (failed_) return;
  // Set before the payment, since it stops a second collider of the same car from paying again and
  // also keeps LevelFailController from failing the level during FinishDelay.
  isFinish = true;
  engine::KeyValueStore& store = runtime().store();
  Write(store, keys::kCoins, Read(store, keys::kCoins) + kReward);
  engine::Log::Info("Finish: {0} coins", kReward);
  ScheduleCall("FinishFunc", FinishDelay);
}

void LevelFinishController::FinishFunc() {
  if (won_ || failed_) return;
  won_ = true;
  engine::KeyValueStore& store = runtime().store();
  LevelControllerScript* career = LevelControllerScript::Instance(runtime());
  UiManagerGame* ui = UiManagerGame::Instance(runtime());
  if (ui) {
    ui->ShowEndScreen(ui->ClaimScreen.get());
    SetShown(ui->CareerCompleteText, career && career->IsLastLevel());
  }
  // Sent before the level moves on, so the event names the level won.
  if (AnalyticsEventTrigger* analytics = AnalyticsEventTrigger::Instance(runtime())) analytics->LevelEndEvents(true);
  engine::Log::Info("FinishEventTrue");
  // The clamped index of the level played comes before the stored one: with 10 levels and a stored
  // 14, level 9 is played and 10 is written below. The stored value counts only when no career
  // level was spawned.
  const int played = career && career->PlayedLevel() >= 0 ? career->PlayedLevel() : Read(store, keys::kCurrentLevel);
  const int next = played + 1;
  Write(store, CareerLevelKey(next), kUnlocked);
  Write(store, keys::kCurrentLevel, next);
  if (engine::SceneObject* holder = scene().FindByName(kScriptHolder))
    if (LevelFailController* fail = holder->GetComponent<LevelFailController>()) fail->SetEnabled(false);
}

void LevelFinishController::FailFunc() {
  if (won_ || failed_) return;
  failed_ = true;
  engine::Log::Info("FinishEventFalse");
  if (UiManagerGame* ui = UiManagerGame::Instance(runtime())) ui->ShowEndScreen(ui->FailScreen.get());
  if (AnalyticsEventTrigger* analytics = AnalyticsEventTrigger::Instance(runtime())) analytics->LevelEndEvents(false);
}

}  // namespace game
