#pragma once
// The walking controls of the on-foot character: movement and look axes (or two on-screen
// thumb-sticks on phones) and the enter-car request from a key, a pad button or an on-screen button.
#include <string>

#include "engine/core/vector2.h"
#include "engine/input/key_code.h"
#include "engine/run/event.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace engine {
class SceneObject;
}

namespace game {

class ButtonCustom;
class MobileStickUI;

class CharacterInput : public engine::Component {
 public:
  std::string HorizontalMoveAxis = "Horizontal";
  std::string VerticalMoveAxis = "Vertical";
  std::string HorizontalViewAxis = "Mouse X";
  std::string VerticalViewAxis = "Mouse Y";
  engine::KeyCode EnterExitKeyboardKey = engine::KeyCode::F;
  engine::KeyCode EnterExitGamepadKey = engine::KeyCode::JoystickButton3;
  engine::Ref<engine::SceneObject> PfrentForUI;  // root of the on-screen walking controls; shown on phones only
  engine::Ref<MobileStickUI> MoveStick;
  engine::Ref<MobileStickUI> ViewStick;
  float MobileViewMultiplier = 10.0f;  // look degrees per frame at full stick
  engine::Ref<ButtonCustom> EntrerInCarBtn;
  engine::Event<> OnEntrerInCar;  // the enter-car request

  void OnStart() override;
  void OnFrame() override;
  void OnDestroy() override;

  // This frame's movement: x sideways (+ right), y forward; each -1..1.
  engine::Vector2 MoveInput() const { return moveInput_; }
  // This frame's look in degrees: x yaw (+ right), y pitch (+ up).
  engine::Vector2 ViewInput() const { return viewInput_; }

 private:
  engine::Vector2 moveInput_;
  engine::Vector2 viewInput_;
  engine::SubscriptionId buttonSubscription_ = 0;
};

}  // namespace game
