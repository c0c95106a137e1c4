#pragma once
// The on-screen control panel of the player object on phones: one visible control scheme out of
// AllControls (the choice is saved under "MobileControlsIndex"), a button that switches to the next
// scheme, and the command buttons (gears, lights, indicators, trailer, reset, restore, camera view,
// restart, next car, leave the car). Hidden, and idle, on other platforms.
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

namespace game {

class BaseControls;
class CarControllerInput;
class PlayerController;

class MobileUI : public engine::Component {
 public:
  engine::Ref<CarControllerInput> UserInput;             // the aggregator the controls write into; none: the ancestors'
  engine::Ref<game::PlayerController> PlayerController;  // none: looked up among the ancestors
  engine::Ref<engine::Text> CurrentControlText;          // name of the visible scheme; optional
  std::vector<engine::Ref<BaseControls>> AllControls;    // in selection order

  // Command buttons, each optional.
  engine::Ref<engine::Button> NextGearBtn;
  engine::Ref<engine::Button> PrevGearBtn;
  engine::Ref<engine::Button> SwitchLightsBtn;
  engine::Ref<engine::Button> SwitchLeftTurnSignalBtn;
  engine::Ref<engine::Button> SwitchRightTurnSignalBtn;
  engine::Ref<engine::Button> SwitchAlarmBtn;
  engine::Ref<engine::Button> ConnectTrailerBtn;
  engine::Ref<engine::Button> ResetCarBtn;
  engine::Ref<engine::Button> ChangeViewBtn;
  engine::Ref<engine::Button> RestoreCarBtn;
  engine::Ref<engine::Button> RestartSceneBtn;
  engine::Ref<engine::Button> SetNextCarBtn;
  engine::Ref<engine::Button> ExitFromCar;        // shown while the player object may leave the car
  engine::Ref<engine::Button> SelectNextControl;  // switches to the next scheme

  void OnCreate() override;
  void OnStart() override;
  void OnFrame() override;

  int SelectedIndex() const { return selectedIndex_; }
  // Shows the next scheme (wrapping round) and saves the choice; what SelectNextControl does.
  void OnSelectNextControl();

 private:
  void SelectControl(int index);
  void ConnectButtons();

  int selectedIndex_ = 0;
  bool shown_ = false;
};

}  // namespace game
