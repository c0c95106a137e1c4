/*
 * Turns the player's keyboard, pad, mouse and touch input into the control values a car reads and
 * into commands for the bound vehicle. Initialize can install this object as the car's CarControl,
 * and Uninitialize takes it back. In between, OnFrame eases the steering, updates the camera look,
 * and then refills the control values from one of two schemes, fixed keys or named bindings. While
 * a finger is on the screen that last step is skipped, so values written by the on-screen controls
 * stay in place. Commands pass to the bound vehicle, to its lighting or to event subscribers.
 */
#include "game/player/car_controller_input.h"

#include <algorithm>

#include "engine/core/math.h"
#include "engine/input/input.h"
#include "engine/run/runtime.h"
#include "engine/run/time.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/ui/ui_system.h"
#include "game/ai/positioning_ai_control.h"
#include "game/feedback/car_lighting.h"
#include "game/player/game_controller.h"
#include "game/player/player_controller.h"
#include "game/vehicle/car_controller.h"
#include "game/vehicle/scripted_car_control.h"

namespace game {
// The frame number is stored whether or not the base binding succeeds. Both key schemes compare
// against it before they let the enter/exit press leave the car.
bool CarControllerInput::Initialize(VehicleController* vehicle) {
  const bool ok = InitializePlayer::Initialize(vehicle);
  boundFrame_ = time().frameCount();
  // A route driver keeps its car; any other driver (a chaser, say) hands it to the player. A drive
  // file (--drive) keeps it too: the run is the file's, and the player only watches.
  if (CarController* car = Car();
      car && !car->GetComponent<PositioningAIControl>() && !car->GetComponent<ScriptedCarControl>())
    car->CarControl = engine::Ref<ICarControl>(this);
  return ok;
}

void CarControllerInput::Uninitialize() {
  // CarControl is cleared only if it still points here, so a driver installed since then keeps the
  // car. The cast makes both sides ICarControl pointers, because this class has two bases. The car
  // is looked up before the base class does its own unbinding.
  if (CarController* car = Car())
    if (car->CarControl.get() == static_cast<ICarControl*>(this)) car->CarControl = nullptr;
  InitializePlayer::Uninitialize();
}

void CarControllerInput::OnDestroy() {
  OnDestroyAction.SafeInvoke();
}

void CarControllerInput::OnFrame() {
  const engine::Input& input = engine::Input::Of(runtime());
  // The step is rate times frame time: at 10 per second and a 0.02 s frame, steering moves 0.2, so
  // going from 0 to 1 takes five frames. The target is the one left by the previous frame's key
  // reading or by SetSteer, since the keys are read further down.
  horizontal_ = engine::math::MoveTowards(horizontal_, targetHorizontal_, HorizontalChangeSpeed * time().deltaTime());
  if (input.isMobilePlatform())
    ReadTouchLook(input);
  else
    ReadMouseLook(input);

  // Placed before the touch check, so these keys also work while a finger is down.
  ReadDevShortcuts(input);
  // A finger on the screen belongs to the on-screen controls, which set the values themselves. A held
  // mouse button on a desktop only turns the camera: the keys are still read, so throttle cannot stick.
  if (input.touchCount() > 0) return;
  if (UseBindingsFromInputManager)
    ReadBindings(input);
  else
    ReadFixedKeys(input);
}

void CarControllerInput::ReadMouseLook(const engine::Input& input) {
  // Without the mouse-button option, movement itself counts as manual rotation. The squared length
  // is compared, so 0.05 stands for a movement of about 0.22, and viewDelta_ still holds the
  // previous frame's value at this point.
  manualCameraRotation_ = RotateCameraWithMousePressed ? input.GetMouseButton(0) : viewDelta_.sqrMagnitude() > 0.05f;
  viewDelta_ = {input.GetAxis(MouseX), input.GetAxis(MouseY)};
}

// With no UiSystem nothing counts as UI, and a finger anywhere may turn the camera.
bool CarControllerInput::OverUi(engine::Vector2 screen) const {
  const engine::UiSystem* ui = runtime().GetSystem<engine::UiSystem>();
  return ui && ui->Raycast(runtime(), screen) != nullptr;
}

// Follows one finger as the camera finger. A finger is chosen or replaced only when the number of
// touches changes; the movement is then read from that finger every frame.
void CarControllerInput::ReadTouchLook(const engine::Input& input) {
  const int count = input.touchCount();
  auto findFinger = [&](int fingerId) {
    for (int i = 0; i < count; ++i)
      if (input.GetTouch(i).fingerId == fingerId) return i;
    return -1;
  };
  if (count != touchCount_) {
    if (count > touchCount_ && rotateTouchId_ < 0) {
      rotateTouchId_ = -1;
      for (int i = 0; i < count; ++i) {
        const engine::Touch t = input.GetTouch(i);
        // Only a finger that landed this frame may take over the camera. The search ends at the
        // first such finger even if it is over UI, so a second one landing in the same frame is
        // not considered.
        if (t.phase != engine::TouchPhase::Began) continue;
        if (!OverUi(t.position)) {
          rotateTouchId_ = t.fingerId;
          manualCameraRotation_ = true;
        }
        break;
      }
    } else if (count < touchCount_ && rotateTouchId_ >= 0 && findFinger(rotateTouchId_) < 0) {
      manualCameraRotation_ = false;
      rotateTouchId_ = -1;
      // The camera finger has lifted, so the first remaining finger that is not over UI takes
      // over, whatever its phase. With one finger left and that one on a button, the id stays -1.
      for (int i = 0; i < count; ++i) {
        const engine::Touch t = input.GetTouch(i);
        if (OverUi(t.position)) continue;
        rotateTouchId_ = t.fingerId;
        manualCameraRotation_ = true;
        break;
      }
    }
    touchCount_ = count;
  }
  if (rotateTouchId_ < 0) return;
  // Looked up by finger id every frame: the touch's index shifts when an earlier finger lifts.
  const int index = findFinger(rotateTouchId_);
  // Reached when the camera finger is gone but the count did not fall, for example when it lifts
  // in the same frame as another lands.
  if (index < 0) {
    rotateTouchId_ = -1;
    manualCameraRotation_ = false;
    viewDelta_ = {};
    return;
  }
  viewDelta_ = input.GetTouch(index).deltaPosition;
}

void CarControllerInput::ReadDevShortcuts(const engine::Input& input) {
  // Without a GameController in the scene these shortcuts do nothing.
  GameController* gc = GameController::Instance(runtime());
  if (!gc) return;
  if (input.GetKeyDown(engine::KeyCode::F3)) gc->RestartScene();
  if (input.GetKeyDown(engine::KeyCode::N) && !GameController::SplitScreen()) gc->SetNextCar();
  if (input.GetKeyDown(engine::KeyCode::Equals)) gc->ChangeTimeScale(0.1f);
  if (input.GetKeyDown(engine::KeyCode::Minus)) gc->ChangeTimeScale(-0.1f);
}

// Runs only with no finger on the screen and overwrites the control values, so whatever an
// on-screen control last set ends once the fingers lift.
void CarControllerInput::ReadFixedKeys(const engine::Input& input) {
  targetHorizontal_ = input.GetAxis(HorizontalAxis);
  const float vertical = input.GetAxis(VerticalAxis);
  // One axis feeds both pedals: 0.7 gives throttle 0.7 and no brake, while -0.4 gives no throttle
  // and brake 0.4.
  acceleration_ = std::clamp(vertical, 0.0f, 1.0f);
  brakeReverse_ = -std::clamp(vertical, -1.0f, 0.0f);
  boost_ = input.GetKey(BoostKey);
  handBrake_ = input.GetKey(HandBrakeKey);
  // The up key wins when both pitch keys are held.
  pitch_ = input.GetKey(PichUpKey) ? 1.0f : input.GetKey(PichDownKey) ? -1.0f : 0.0f;

  if (input.GetKeyDown(NextGearKey)) NextGear();
  if (input.GetKeyDown(PrevGearKey)) PrevGear();
  if (input.GetKeyDown(SwitchLightsKey)) SwitchLights();
  if (input.GetKeyDown(SwitchLeftTurnLightsKey)) SwitchLeftTurnSignal();
  if (input.GetKeyDown(SwitchRightTurnLightsKey)) SwitchRightTurnSignal();
  if (input.GetKeyDown(SwitchAlarmKey)) SwitchAlarm();
  if (input.GetKeyDown(ConnectTrailerKey)) ConnectTrailer();
  if (input.GetKeyDown(ResetCarKey)) ResetCar();
  if (input.GetKeyDown(RestoreCarKey)) RestoreCar();
  if (input.GetKeyDown(ChangeViewKey)) ChangeView();
  // The press that got the player in (the walker's enter key is the same) is not also a leave.
  if (input.GetKeyDown(EnterExitKey) && time().frameCount() != boundFrame_) TryExitFromCar();
}

// Turns the pad axes into one-frame presses. A direction fires only if its axis was 0 on the
// previous read, so x going 0, 1, 1 fires once, and a jump straight from -1 to 1 fires nothing.
// The cast drops fractions, so 0.6 counts as 0.
void CarControllerInput::ReadDpad(const engine::Input& input) {
  const int x = static_cast<int>(input.GetAxis(DpadX));
  const int y = static_cast<int>(input.GetAxis(DpadY));
  dpadUpDown_ = y >= 1 && prevDpadValue_.y == 0;
  dpadDownDown_ = y < 0 && prevDpadValue_.y == 0;
  dpadRightDown_ = x >= 1 && prevDpadValue_.x == 0;
  dpadLeftDown_ = x < 0 && prevDpadValue_.x == 0;
  prevDpadValue_ = {x, y};
}

void CarControllerInput::ReadBindings(const engine::Input& input) {
  // Must come before the commands below, which test the pad flags it sets.
  ReadDpad(input);
  targetHorizontal_ = input.GetAxis(SteerAxis);
  // Throttle and brake have an axis each here, and their values are stored without clamping.
  acceleration_ = input.GetAxis(AccelerationAxis);
  brakeReverse_ = input.GetAxis(BrakeReverseAxis);
  boost_ = input.GetButton(BoostButton);
  handBrake_ = input.GetButton(HandBrakeButton);
  pitch_ = input.GetAxis(PitchAxis);

  if (input.GetButtonDown(NextGearButton)) NextGear();
  if (input.GetButtonDown(PrevGearButton)) PrevGear();
  if (input.GetButtonDown(SwitchLightsButton)) SwitchLights();
  if (input.GetButtonDown(SwitchLeftTurnLightsButton) || dpadLeftDown_) SwitchLeftTurnSignal();
  if (input.GetButtonDown(SwitchRightTurnLightsButton) || dpadRightDown_) SwitchRightTurnSignal();
  if (input.GetButtonDown(SwitchAlarmButton) || dpadDownDown_) SwitchAlarm();
  if (input.GetButtonDown(ConnectTrailerButton) || dpadUpDown_) ConnectTrailer();
  if (input.GetButtonDown(ResetCarButton)) ResetCar();
  if (input.GetButtonDown(RestoreCarButton)) RestoreCar();
  if (input.GetButtonDown(ChangeViewButton)) ChangeView();
  if (input.GetButtonDown(EnterExitButton) && time().frameCount() != boundFrame_) TryExitFromCar();
}

void CarControllerInput::NextGear() {
  if (CarController* car = Car()) car->NextGear();
}

void CarControllerInput::PrevGear() {
  if (CarController* car = Car()) car->PrevGear();
}

// None when no vehicle is bound or the vehicle has no CarLighting; callers must check.
CarLighting* CarControllerInput::Lighting() const {
  VehicleController* vehicle = Vehicle();
  return vehicle ? vehicle->GetComponent<CarLighting>() : nullptr;
}

void CarControllerInput::SwitchLights() {
  if (CarLighting* lighting = Lighting()) lighting->SwitchMainLights();
  // Raised even when there is no CarLighting to switch, so subscribers hear every request.
  OnSwitchLightsAction.SafeInvoke();
}
// Left, right and alarm all come through here, so lighting is always updated before subscribers
// are told.
void CarControllerInput::SwitchTurnSignal(TurnsStates state) {
  if (CarLighting* lighting = Lighting()) lighting->TurnsEnable(state);
  OnTurnSignalAction.SafeInvoke(state);
}
void CarControllerInput::SwitchLeftTurnSignal() {
  SwitchTurnSignal(TurnsStates::Left);
}
void CarControllerInput::SwitchRightTurnSignal() {
  SwitchTurnSignal(TurnsStates::Right);
}
void CarControllerInput::SwitchAlarm() {
  SwitchTurnSignal(TurnsStates::Alarm);
}

void CarControllerInput::ConnectTrailer() {
  if (CarController* car = Car()) car->TryConnectDisconnectTrailer();
}

void CarControllerInput::ResetCar() {
  // Reset and restore need only a VehicleController, whereas gears and the trailer need a
  // CarController.
  if (VehicleController* v = Vehicle()) v->ResetVehicle();
}

void CarControllerInput::RestoreCar() {
  if (VehicleController* v = Vehicle()) v->RestoreVehicle();
}

void CarControllerInput::ChangeView() {
  OnChangeViewAction.SafeInvoke();
}

void CarControllerInput::TryExitFromCar() {
  // The player component is looked up through the parents at each request; if there is none, the
  // request is dropped.
  if (PlayerController* player = GetComponentInParent<PlayerController>(true)) player->ExitFromCar();
}

}  // namespace game
