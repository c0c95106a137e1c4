#pragma once
// The player's input aggregator: each frame it turns keyboard, game-pad, mouse and touch input into
// the six values a car reads (ICarControl) and runs the driver's commands (gears, lights, trailer,
// reset, restore, camera view, leaving the car). Bound to a car, it becomes the car's CarControl.
// The on-screen mobile controls write into it through the Set... operations.
#include <cstdint>
#include <string>

#include "engine/core/vector2.h"
#include "engine/core/vector2_int.h"
#include "engine/input/key_code.h"
#include "engine/run/event.h"
#include "game/feedback/car_lighting.h"
#include "game/player/initialize_player.h"
#include "game/vehicle/i_car_control.h"

namespace engine {
class Input;
}

namespace game {

class CarControllerInput : public InitializePlayer, public ICarControl {
 public:
  float HorizontalChangeSpeed = 10.0f;        // steering slew rate (full range units per second)
  bool RotateCameraWithMousePressed = false;  // desktop: the camera turns by hand only while the left button is held
  bool UseBindingsFromInputManager = false;   // read the named axes and buttons below instead of the fixed keys

  // Fixed-key scheme.
  std::string HorizontalAxis = "Horizontal";
  std::string VerticalAxis = "Vertical";  // + throttle, - brake and reverse
  engine::KeyCode PichUpKey = engine::KeyCode::Keypad8;
  engine::KeyCode PichDownKey = engine::KeyCode::Keypad2;
  engine::KeyCode NextGearKey = engine::KeyCode::LeftShift;
  engine::KeyCode PrevGearKey = engine::KeyCode::RightShift;
  engine::KeyCode SwitchLightsKey = engine::KeyCode::L;
  engine::KeyCode SwitchLeftTurnLightsKey = engine::KeyCode::Q;
  engine::KeyCode SwitchRightTurnLightsKey = engine::KeyCode::E;
  engine::KeyCode SwitchAlarmKey = engine::KeyCode::X;
  engine::KeyCode ConnectTrailerKey = engine::KeyCode::T;
  engine::KeyCode ResetCarKey = engine::KeyCode::R;
  engine::KeyCode RestoreCarKey = engine::KeyCode::F2;
  engine::KeyCode ChangeViewKey = engine::KeyCode::C;
  engine::KeyCode HandBrakeKey = engine::KeyCode::Space;
  engine::KeyCode BoostKey = engine::KeyCode::LeftAlt;
  engine::KeyCode EnterExitKey = engine::KeyCode::F;

  // Binding scheme (content/input/axes.json).
  std::string SteerAxis = "Steer";
  std::string AccelerationAxis = "Acceleration";
  std::string BrakeReverseAxis = "BrakeReverse";
  std::string PitchAxis = "Pitch";
  std::string NextGearButton = "NextGear";
  std::string PrevGearButton = "PrevGear";
  std::string SwitchLightsButton = "SwitchLights";
  std::string SwitchLeftTurnLightsButton = "SwitchLeftTurnLights";
  std::string SwitchRightTurnLightsButton = "SwitchRightTurnLights";
  std::string SwitchAlarmButton = "SwitchAlarm";
  std::string ConnectTrailerButton = "ConnectTrailer";
  std::string ResetCarButton = "ResetCar";
  std::string RestoreCarButton = "RestoreCar";
  std::string ChangeViewButton = "ChangeView";
  std::string HandBrakeButton = "HandBrake";
  std::string BoostButton = "Boost";
  std::string EnterExitButton = "EnterExit";
  std::string DpadX = "DpadX";
  std::string DpadY = "DpadY";
  std::string MouseX = "Mouse X";
  std::string MouseY = "Mouse Y";

  engine::Event<> OnChangeViewAction;  // next camera view requested
  engine::Event<> OnDestroyAction;
  // Main-light and indicator requests, raised after the bound vehicle's CarLighting has followed them.
  engine::Event<TurnsStates> OnTurnSignalAction;
  engine::Event<> OnSwitchLightsAction;

  // ICarControl.
  float Acceleration() const override { return acceleration_; }
  float BrakeReverse() const override { return brakeReverse_; }
  float Horizontal() const override { return horizontal_; }
  float Pitch() const override { return pitch_; }
  bool HandBrake() const override { return handBrake_; }
  bool Boost() const override { return boost_; }

  float TargetHorizontal() const { return targetHorizontal_; }
  engine::Vector2 ViewDelta() const { return viewDelta_; }  // camera look movement of this frame
  bool ManualCameraRotation() const { return manualCameraRotation_; }
  int RotateTouchId() const { return rotateTouchId_; }  // finger id turning the camera; -1 for none

  // On-screen controls.
  void SetAcceleration(float v) { acceleration_ = v; }
  void SetBrakeReverse(float v) { brakeReverse_ = v; }
  void SetSteer(float v) { targetHorizontal_ = v; }  // the slew rate still applies
  void SetPitch(float v) { pitch_ = v; }
  void SetHandBrake(bool v) { handBrake_ = v; }
  void SetBoost(bool v) { boost_ = v; }
  void SetViewDelta(engine::Vector2 v) { viewDelta_ = v; }

  // Commands.
  void NextGear();
  void PrevGear();
  void SwitchLights();
  void SwitchLeftTurnSignal();
  void SwitchRightTurnSignal();
  void SwitchAlarm();
  void ConnectTrailer();
  void ResetCar();
  void RestoreCar();
  void ChangeView();
  void TryExitFromCar();

  // Becomes the car's CarControl, unless the car carries a route driver (PositioningAIControl).
  bool Initialize(VehicleController* car) override;
  void Uninitialize() override;

  void OnFrame() override;
  void OnDestroy() override;

 private:
  void ReadMouseLook(const engine::Input& input);
  void ReadTouchLook(const engine::Input& input);
  void ReadDevShortcuts(const engine::Input& input);
  void ReadFixedKeys(const engine::Input& input);
  void ReadBindings(const engine::Input& input);
  void ReadDpad(const engine::Input& input);
  bool OverUi(engine::Vector2 screen) const;
  // The lighting controller on the bound vehicle's object, or none.
  CarLighting* Lighting() const;
  void SwitchTurnSignal(TurnsStates state);

  float acceleration_ = 0.0f;
  float brakeReverse_ = 0.0f;
  float horizontal_ = 0.0f;
  float targetHorizontal_ = 0.0f;
  float pitch_ = 0.0f;
  bool handBrake_ = false;
  bool boost_ = false;
  engine::Vector2 viewDelta_;
  bool manualCameraRotation_ = false;
  int touchCount_ = 0;
  int rotateTouchId_ = -1;
  engine::Vector2Int prevDpadValue_;
  bool dpadUpDown_ = false, dpadDownDown_ = false, dpadLeftDown_ = false, dpadRightDown_ = false;
  std::int64_t boundFrame_ = -1;  // frame of the last binding
};

}  // namespace game
