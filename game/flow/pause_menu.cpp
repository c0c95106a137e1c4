/*
 * Freezes the game behind a pause panel and runs the panel's entries from the mouse, the keys or a
 * pad. OnFrame opens the panel and then sends input either to the controls page or to the
 * selection; clicks and the submit button meet in Activate. Open records the time scale, the
 * enabled player inputs and the playing sounds, and Resume puts back exactly those. Restart and
 * the way to the main menu call Resume first, so the scene change is asked for in the unpaused
 * state.
 */
#include "game/flow/pause_menu.h"

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/flow/level_controller_script.h"
#include "game/player/car_controller_input.h"

namespace game {

void PauseMenu::OnStart() {
  // Buttons are matched to entries by position, so their order in the scene must follow the Entry
  // enum. A short list or an unset button just leaves that entry without a click.
  for (int i = 0; i < kEntryCount && i < static_cast<int>(Buttons.size()); ++i)
    if (engine::Button* button = Buttons[static_cast<size_t>(i)].get()) {
      const auto entry = static_cast<Entry>(i);
      button->onClick.Subscribe(this, [this, entry] { Activate(entry); });
      // The mouse and the keys share one selection, so the highlight never shows two entries.
      button->onPointerEnter.Subscribe(this, [this, i](const engine::PointerEventData&) {
        selected_ = i;
        ShowSelection();
      });
    }
  if (engine::SceneObject* panel = Panel.get()) panel->SetActive(false);
  if (engine::SceneObject* controls = ControlsPanel.get()) controls->SetActive(false);
}

void PauseMenu::OnDestroy() {
  // A scene load while paused must not leave the next scene frozen.
  if (open_) runtime().time().setTimeScale(timeScaleBefore_);
}

void PauseMenu::Open() {
  // A second Open would record the paused scale of 0 as the one to return to, and Resume would
  // then leave the game frozen.
  if (open_) return;
  open_ = true;
  openedFrame_ = time().frameCount();
  // Recorded rather than taken to be 1, so a game paused at half speed resumes at 0.5.
  timeScaleBefore_ = time().timeScale();
  runtime().time().setTimeScale(0);
  selected_ = 0;
  SetPlayerInputEnabled(false);
  PauseSounds(true);
  if (engine::SceneObject* panel = Panel.get()) panel->SetActive(true);
  ShowSelection();
  engine::Log::Info("pause: opened");
}

void PauseMenu::Resume() {
  if (!open_) return;
  // Closes the controls page too, so that the next Open starts on the entries and not with
  // showsControls_ still set.
  HideControls();
  open_ = false;
  runtime().time().setTimeScale(timeScaleBefore_);
  if (engine::SceneObject* panel = Panel.get()) panel->SetActive(false);
  SetPlayerInputEnabled(true);
  PauseSounds(false);
  engine::Log::Info("pause: resumed");
}

void PauseMenu::Restart() {
  Resume();
  engine::Log::Info("pause: restart");
  // A career level restarts through its controller (the same level, with its advert).
  if (LevelControllerScript* career = LevelControllerScript::Instance(runtime()))
    career->RestartGame();
  else
    runtime().LoadScene(scene().buildIndex());
}

void PauseMenu::ShowControls() {
  if (engine::SceneObject* controls = ControlsPanel.get()) {
    controls->SetActive(true);
    // Set only when there is a page to show; otherwise OnFrame would wait for a press to close
    // something the player cannot see.
    showsControls_ = true;
  }
}

void PauseMenu::HideControls() {
  if (engine::SceneObject* controls = ControlsPanel.get()) controls->SetActive(false);
  showsControls_ = false;
}

// Leaves for the main menu only when QuitToMainMenu is set and the scene has a career controller;
// in the other cases the program itself is asked to quit.
void PauseMenu::Quit() {
  if (QuitToMainMenu)
    if (LevelControllerScript* career = LevelControllerScript::Instance(runtime())) {
      Resume();
      engine::Log::Info("pause: main menu");
      career->MainMenu();
      return;
    }
  engine::Log::Info("pause: quit");
  runtime().RequestQuit();
}

void PauseMenu::Activate(Entry entry) {
  // Keeps a click that arrives while the menu is closed from restarting or quitting.
  if (!open_) return;
  switch (entry) {
    case Entry::Resume:
      Resume();
      break;
    case Entry::Restart:
      Restart();
      break;
    case Entry::Controls:
      ShowControls();
      break;
    case Entry::Quit:
      Quit();
      break;
  }
}

void PauseMenu::MoveSelection(int delta) {
  // In C++ the remainder keeps the sign of the left side, so one is added back before the second
  // remainder: with 4 entries, moving up from 0 gives -1, then 3, the last entry.
  selected_ = ((selected_ + delta) % kEntryCount + kEntryCount) % kEntryCount;
  ShowSelection();
}

void PauseMenu::OnFrame() {
  const engine::Input& input = engine::Input::Of(runtime());
  if (!open_) {
    if (input.GetButtonDown(PauseButton)) Open();
    return;
  }
  // The press that opened the panel is also a Cancel press: it must not close it again.
  if (time().frameCount() == openedFrame_) return;
  // While the controls page shows, it takes all input. The return matters: without it, the press
  // that closes the page would go on to resume the game or activate the selected entry.
  if (showsControls_) {
    if (input.GetButtonDown(CancelButton) || input.GetButtonDown(SubmitButton) || input.GetButtonDown(PauseButton))
      HideControls();
    return;
  }
  if (input.GetButtonDown(CancelButton) || input.GetButtonDown(PauseButton)) {
    Resume();
    return;
  }
  // Read before the submit test, so a move and a submit in the same frame activate the newly
  // selected entry.
  ReadNavigation(input);
  if (input.GetButtonDown(SubmitButton) || input.GetKeyDown(engine::KeyCode::Space)) Activate(Selected());
}

void PauseMenu::ReadNavigation(const engine::Input& input) {
  using engine::KeyCode;
  if (input.GetKeyDown(KeyCode::UpArrow) || input.GetKeyDown(KeyCode::W)) MoveSelection(-1);
  if (input.GetKeyDown(KeyCode::DownArrow) || input.GetKeyDown(KeyCode::S)) MoveSelection(1);
  // The d-pad is an axis: a step on each new push, not one per frame while held.
  const float dpad = input.GetAxisRaw(VerticalAxis);
  const int pushed = dpad > 0.5f ? 1 : dpad < -0.5f ? -1 : 0;
  // Up on the axis is positive but entries count downwards, hence the minus sign. A swing straight
  // from up to down also counts as a new push, and a return to the middle re-arms the same
  // direction.
  if (pushed != 0 && pushed != previousDpad_) MoveSelection(-pushed);
  previousDpad_ = pushed;
}

void PauseMenu::ShowSelection() {
  for (int i = 0; i < static_cast<int>(Labels.size()); ++i)
    if (engine::Text* label = Labels[static_cast<size_t>(i)].get())
      label->color = i == selected_ ? SelectedLabelColor : NormalLabelColor;
  // The selected entry wears the focus look (colour, ring) the menus give the keyboard focus.
  for (int i = 0; i < static_cast<int>(Buttons.size()); ++i)
    if (engine::Button* button = Buttons[static_cast<size_t>(i)].get()) button->SetFocused(i == selected_);
}

void PauseMenu::SetPlayerInputEnabled(bool enabled) {
  if (!enabled) {
    disabledInputs_.clear();
    // Only inputs enabled at this moment are switched off and noted, so one that was already off
    // for another reason stays off after Resume.
    for (CarControllerInput* input : runtime().FindAll<CarControllerInput>())
      if (input->enabled()) {
        input->SetEnabled(false);
        disabledInputs_.push_back(engine::Ref<engine::Component>(input));
      }
    return;
  }
  for (const engine::Ref<engine::Component>& input : disabledInputs_)
    if (engine::Component* c = input.get()) c->SetEnabled(true);
  disabledInputs_.clear();
}

void PauseMenu::PauseSounds(bool pause) {
  if (!pause) {
    for (const engine::Ref<engine::AudioSource>& source : pausedSources_)
      if (engine::AudioSource* s = source.get()) s->UnPause();
    pausedSources_.clear();
    return;
  }
  pausedSources_.clear();
  // Sources already paused are left out of the list, so Resume does not start a sound that was
  // paused before the menu opened.
  for (engine::AudioSource* source : engine::AudioSource::Enabled(runtime()))
    if (source->isPlaying() && !source->isPaused()) {
      source->Pause();
      pausedSources_.push_back(source);
    }
}

}  // namespace game
