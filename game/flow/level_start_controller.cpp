/*
 * Runs the intro of a level and hands over to the driving controls. OnStart finds the camera,
 * hooks up the skip button and starts a timer; button and timer both end in SkipCam, where
 * introOver_ lets just the first one through. OnCreate registers the name under which the timer is
 * scheduled and cancelled, so it has to run before OnStart.
 */
#include "game/flow/level_start_controller.h"

#include "engine/core/log.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/ui/button.h"
#include "game/flow/ui_manager_game.h"
#include "game/services/analytics_event_trigger.h"

namespace game {

void LevelStartController::OnCreate() {
  RegisterCall("SkipCam", [this] { SkipCam(); });
}

void LevelStartController::OnStart() {
  // The level's own camera first, so that two levels in one scene never swap cameras.
  if (!LevelStartCam)
    for (engine::Transform* t : transform().GetComponentsInChildren<engine::Transform>(true))
      if (t->object().name() == kStartCamName) {
        LevelStartCam = &t->object();
        break;
      }
  // Reached with an empty reference only when no child carries the name; a camera assigned
  // beforehand skips both searches.
  if (!LevelStartCam) LevelStartCam = scene().FindByName(kStartCamName);
  if (!LevelStartCam) engine::Log::Warning("[{0}] LevelStartController: no {1}", object().name(), kStartCamName);
  if (UiManagerGame* ui = UiManagerGame::Instance(runtime()))
    if (engine::SceneObject* skip = ui->LevelStartCameraSkipButton.get())
      if (auto* button = skip->GetComponent<engine::Button>()) button->onClick.Subscribe(this, [this] { SkipCam(); });
  if (AnalyticsEventTrigger* analytics = AnalyticsEventTrigger::Instance(runtime())) analytics->LevelStartEvent();
  ScheduleCall("SkipCam", IntroSeconds);
}

void LevelStartController::SkipCam() {
  if (introOver_) return;
  introOver_ = true;
  // A skip at 1 s would otherwise leave the timer's call pending until 3 s.
  CancelCall("SkipCam");
  // The camera goes before the check for the UI manager, so the intro view ends even in a scene
  // that has none.
  if (engine::SceneObject* cam = LevelStartCam.get()) scene().Destroy(*cam);
  UiManagerGame* ui = UiManagerGame::Instance(runtime());
  if (!ui) return;
  if (engine::SceneObject* skip = ui->LevelStartCameraSkipButton.get()) scene().Destroy(*skip);
  ui->SetMobileUIVisible(true);
  SetShown(ui->StartTextLogo, false);
  if (engine::SceneObject* go = ui->GoText.get()) {
    go->SetActive(true);
    runtime().Destroy(*go, GoTextSeconds);
  }
}

}  // namespace game
