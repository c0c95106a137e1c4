/*
 * Slows game time when the player's car enters the zone and restores it when the effect ends.
 * Entry registers this zone as the current one, shows the screen controls, schedules the end and
 * starts the countdown. The timer and the skip button both finish in TimeScaleNormal, which
 * destroys the zone; OnDestroy covers the case where the zone goes while the effect is still
 * running.
 */
#include "game/stunts/slow_motion_trigger.h"

#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/slider.h"
#include "game/flow/ui_manager_game.h"
#include "game/stunts/player_car.h"

namespace game {
namespace {

// Null when the gameplay screen, its bar object or the slider is absent; the effect then runs
// without a countdown.
engine::Slider* CountdownBar(engine::Runtime& runtime) {
  UiManagerGame* ui = UiManagerGame::Instance(runtime);
  engine::SceneObject* bar = ui ? ui->slowMotionSlider.get() : nullptr;
  return bar ? bar->GetComponent<engine::Slider>() : nullptr;
}

void SetActive(const engine::Ref<engine::SceneObject>& object, bool active) {
  if (engine::SceneObject* o = object.get()) o->SetActive(active);
}

}  // namespace

void SlowMotionTrigger::OnCreate() {
  runtime().Services().Replace(*this);
  RegisterCall("TimeScaleNormal", [this] { TimeScaleNormal(); });
}

void SlowMotionTrigger::OnStart() {
  if (engine::Slider* bar = CountdownBar(runtime())) {
    bar->SetMaxValue(SMtime);
    bar->SetValue(SMtime);
  }
}

void SlowMotionTrigger::OnTriggerEnter(engine::Collider& other) {
  engine::Log::Info("Camera is changed{0}", object().name());
  if (active_ || !IsPlayerCar(other)) return;
  // Set before anything else, so the car's other colliders cannot start the effect again.
  active_ = true;
  // A zone created later may have taken the slot in OnCreate; taking it back makes the skip button
  // end this effect.
  runtime().Services().Replace(*this);
  UiManagerGame* ui = UiManagerGame::Instance(runtime());
  if (ui) {
    SetActive(ui->camRotationImage, true);
    SetActive(ui->SlowMotionSkipButton, true);
  }
  runtime().time().setTimeScale(TimeScaleValue);
  // Counted in game time: the default 3 s at scale 0.5 last 6 real seconds.
  ScheduleCall("TimeScaleNormal", SMtime);
  if (engine::Slider* bar = CountdownBar(runtime()))
    if (auto* tweens = runtime().GetSystem<engine::TweenSystem>())
      tweens
          ->To<float>(
              bar, [bar](float v) { bar->SetValue(v); }, bar->value(), 0.0f, SMtime)
          .SetEase(engine::Ease::Linear);
  if (ui)
    if (engine::SceneObject* controls = ui->MobileUIObject()) controls->SetActive(false);
}

// TimeScaleNormal clears active_ before it destroys the zone, so the normal ending does not set
// the time scale a second time here.
void SlowMotionTrigger::OnDestroy() {
  // A restart or scene change in the middle of the effect must not leave the next scene slowed.
  if (active_) runtime().time().setTimeScale(1);
}

void SlowMotionTrigger::TimeScaleNormal() {
  runtime().time().setTimeScale(1);
  if (UiManagerGame* ui = UiManagerGame::Instance(runtime())) SetActive(ui->SlowMotionSkipButton, false);
  // After a skip the timed call is still pending and has to be dropped.
  CancelCall("TimeScaleNormal");
  active_ = false;
  scene().Destroy(object());
}

}  // namespace game
