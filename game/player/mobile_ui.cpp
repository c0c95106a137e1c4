/*
 * Sets up the on-screen panel and keeps one control scheme visible. OnCreate finds the aggregator
 * and hands it to the schemes; OnStart then restores the saved scheme and connects the command
 * buttons. Buttons act through handlers that look up their target when clicked, so a target that
 * is missing makes the click do nothing. On platforms that are not mobile, OnCreate hides the
 * object and both setup steps end early.
 */
#include "game/player/mobile_ui.h"

#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene_object.h"
#include "engine/storage/key_value_store.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/core/settings.h"
#include "game/flow/player_data.h"
#include "game/player/car_controller_input.h"
#include "game/player/game_controller.h"
#include "game/player/mobile_controls.h"
#include "game/player/player_controller.h"

namespace game {

void MobileUI::OnCreate() {
  shown_ = GameSettings::IsMobilePlatform(runtime());
  if (!shown_) {
    object().SetActive(false);
    return;
  }
  // A panel built inside the player object finds the player's aggregator when none was set.
  if (!UserInput) UserInput = GetComponentInParent<CarControllerInput>(true);
  if (!UserInput) {
    if (auto* player = GetComponentInParent<game::PlayerController>(true))
      UserInput = player->GetComponentInChildren<CarControllerInput>(true);
  }
  if (!UserInput) engine::Log::Error("[{0}] MobileUI without CarControllerInput", object().name());
  // Hidden schemes are initialized too, so switching to one later only has to activate it. Empty
  // entries are skipped.
  for (auto& controls : AllControls)
    if (controls) controls->Init(UserInput.get());
}

void MobileUI::OnStart() {
  if (!shown_) return;
  if (!PlayerController) PlayerController = GetComponentInParent<game::PlayerController>(true);
  const int count = static_cast<int>(AllControls.size());
  // The index is read only when there are schemes, since with a count of 0 there is no valid range
  // to read it into.
  selectedIndex_ = count > 0 ? ReadIndex(runtime().store(), keys::kMobileControlsIndex, count) : 0;
  SelectControl(selectedIndex_);
  ConnectButtons();
}

void MobileUI::OnFrame() {
  // The player object may get into or out of a car at any time; the exit button follows.
  if (ExitFromCar) {
    const bool canExit = PlayerController && PlayerController->CanExitFromCar();
    // Touches the object only when its state has to change, not on every frame.
    if (ExitFromCar->object().activeSelf() != canExit) ExitFromCar->object().SetActive(canExit);
  }
}

void MobileUI::ConnectButtons() {
  // Takes a pointer to a member function so that one helper serves all the plain commands. The
  // aggregator is read at click time, not captured here.
  auto command = [this](engine::Ref<engine::Button>& button, void (CarControllerInput::*run)()) {
    if (!button) return;
    button->onClick.Subscribe(this, [this, run] {
      if (CarControllerInput* in = UserInput.get()) (in->*run)();
    });
  };
  command(NextGearBtn, &CarControllerInput::NextGear);
  command(PrevGearBtn, &CarControllerInput::PrevGear);
  command(SwitchLightsBtn, &CarControllerInput::SwitchLights);
  command(SwitchLeftTurnSignalBtn, &CarControllerInput::SwitchLeftTurnSignal);
  command(SwitchRightTurnSignalBtn, &CarControllerInput::SwitchRightTurnSignal);
  command(SwitchAlarmBtn, &CarControllerInput::SwitchAlarm);
  command(ConnectTrailerBtn, &CarControllerInput::ConnectTrailer);
  command(ResetCarBtn, &CarControllerInput::ResetCar);
  command(ChangeViewBtn, &CarControllerInput::ChangeView);
  command(RestoreCarBtn, &CarControllerInput::RestoreCar);
  if (RestartSceneBtn)
    RestartSceneBtn->onClick.Subscribe(this, [this] {
      if (GameController* controller = GameController::Instance(runtime())) controller->RestartScene();
    });
  if (SetNextCarBtn)
    SetNextCarBtn->onClick.Subscribe(this, [this] {
      if (GameController* controller = GameController::Instance(runtime())) controller->SetNextCar();
    });
  if (ExitFromCar) {
    ExitFromCar->onClick.Subscribe(this, [this] {
      if (PlayerController) PlayerController->ExitFromCar();
    });
    // Gives the exit button its correct visibility right away instead of leaving it as set in the
    // scene until the next frame.
    OnFrame();
  }
  if (SelectNextControl) SelectNextControl->onClick.Subscribe(this, [this] { OnSelectNextControl(); });
}

void MobileUI::SelectControl(int index) {
  const int count = static_cast<int>(AllControls.size());
  if (count == 0) return;
  // A saved index from a build with more schemes falls back into range instead of hiding them all.
  if (index < 0 || index >= count) {
    engine::Log::Warning("[{0}] MobileUI: control scheme {1} of {2} does not exist; showing the first", object().name(),
                         index, count);
    index = 0;
  }
  // The corrected index is kept in memory only; the store changes when the player picks another
  // scheme.
  selectedIndex_ = index;
  // The other schemes are hidden before the chosen one is shown, so any steering reset from a
  // scheme being hidden comes before the new scheme starts. The chosen one is left out, so
  // selecting it again does not switch it off and on.
  for (int i = 0; i < count; ++i)
    if (AllControls[static_cast<size_t>(i)] && i != index)
      AllControls[static_cast<size_t>(i)]->object().SetActive(false);
  if (BaseControls* active = AllControls[static_cast<size_t>(index)].get()) {
    active->object().SetActive(true);
    if (CurrentControlText) CurrentControlText->text = active->object().name();
  }
}

void MobileUI::OnSelectNextControl() {
  const int count = static_cast<int>(AllControls.size());
  if (count == 0) return;
  // Both bounds are inclusive: with three schemes, index 2 moves on to 0.
  selectedIndex_ = engine::math::RepeatInt(selectedIndex_ + 1, 0, count - 1);
  Write(runtime().store(), keys::kMobileControlsIndex, selectedIndex_);
  SelectControl(selectedIndex_);
}

}  // namespace game
