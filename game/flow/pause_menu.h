#pragma once
// The pause panel of a gameplay scene, until the menus exist: the pause button (Escape, the pad's
// Start) stops game time and the car's sound and shows Resume, Restart, Controls and Quit. The panel
// works with the mouse (buttons), the keys (up/down, Return, Escape) and a pad (d-pad, A, B). While it
// is open the player's input is switched off, so keys pressed on the panel never reach the car.
//
// Log lines "pause: opened", "pause: resumed", "pause: restart", "pause: main menu" and "pause: quit"
// say what happened (the window test reads them).
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/color.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace engine {
class AudioSource;
class Button;
class Input;
class SceneObject;
class Text;
}  // namespace engine

namespace game {

class PauseMenu : public engine::Component {
 public:
  enum class Entry { Resume, Restart, Controls, Quit };
  static constexpr int kEntryCount = 4;

  engine::Ref<engine::SceneObject> Panel;            // the entries; shown while paused
  engine::Ref<engine::SceneObject> ControlsPanel;    // the key list; shown from Controls until Back
  std::vector<engine::Ref<engine::Button>> Buttons;  // one per Entry, in Entry order
  std::vector<engine::Ref<engine::Text>> Labels;     // the buttons' captions, in Entry order
  engine::Color NormalLabelColor{0.92f, 0.94f, 0.97f, 1};
  engine::Color SelectedLabelColor{1.0f, 0.78f, 0.2f, 1};

  std::string PauseButton = "Pause";    // opens and closes (Escape, pad Start)
  std::string CancelButton = "Cancel";  // closes, or leaves the key list (Escape, pad B)
  std::string SubmitButton = "Submit";  // activates the selected entry (Return, pad A)
  std::string VerticalAxis = "DpadY";   // pad d-pad up/down moves the selection
  // Quit leads to the main menu instead of the desktop (a career scene; its label says so).
  bool QuitToMainMenu = false;

  bool IsOpen() const { return open_; }
  bool ShowsControls() const { return showsControls_; }
  Entry Selected() const { return static_cast<Entry>(selected_); }

  void Open();
  void Resume();
  void Restart();
  void ShowControls();
  void HideControls();
  void Quit();
  void Activate(Entry entry);
  // Moves the selection by `delta` entries, wrapping round.
  void MoveSelection(int delta);

  void OnStart() override;
  void OnFrame() override;
  void OnDestroy() override;

 private:
  void ReadNavigation(const engine::Input& input);
  void SetPlayerInputEnabled(bool enabled);
  void PauseSounds(bool pause);
  void ShowSelection();

  bool open_ = false;
  bool showsControls_ = false;
  int selected_ = 0;
  std::int64_t openedFrame_ = -1;
  float timeScaleBefore_ = 1;
  int previousDpad_ = 0;
  std::vector<engine::Ref<engine::AudioSource>> pausedSources_;
  std::vector<engine::Ref<engine::Component>> disabledInputs_;
};

}  // namespace game
