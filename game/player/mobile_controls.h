#pragma once
// The interchangeable on-screen control schemes of MobileUI: pedal and steer buttons, a steering
// wheel, and tilt steering. Each writes into the player's CarControllerInput; the pedal buttons react
// to press and release, the others to a finger entering and leaving them, so a thumb can slide from
// one to the next.
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace game {

class ButtonCustom;
class CarControllerInput;
class SteerWheelUI;

class BaseControls : public engine::Component {
 public:
  // Stores the aggregator; subclasses wire their buttons once.
  virtual void Init(CarControllerInput* userInput);
  CarControllerInput* UserInput() const { return userInput_.get(); }

 protected:
  // Acceleration, brake-reverse, handbrake and boost, shared by every scheme.
  void WirePedals(ButtonCustom* acceleration, ButtonCustom* brakeReverse, ButtonCustom* handBrake, ButtonCustom* boost);
  bool wired_ = false;

 private:
  engine::Ref<CarControllerInput> userInput_;
};

class ButtonControls : public BaseControls {
 public:
  engine::Ref<ButtonCustom> AccelerationBtn;
  engine::Ref<ButtonCustom> BrakeReverseBtn;
  engine::Ref<ButtonCustom> LeftSteerBtn;
  engine::Ref<ButtonCustom> RightSteerBtn;
  engine::Ref<ButtonCustom> HandBrakeBtn;
  engine::Ref<ButtonCustom> BoostBtn;

  void Init(CarControllerInput* userInput) override;
};

class SteerWheelControls : public BaseControls {
 public:
  engine::Ref<SteerWheelUI> SteerWheel;  // the draggable wheel
  engine::Ref<ButtonCustom> AccelerationBtn;
  engine::Ref<ButtonCustom> BrakeReverseBtn;
  engine::Ref<ButtonCustom> HandBrakeBtn;
  engine::Ref<ButtonCustom> BoostBtn;

  void Init(CarControllerInput* userInput) override;
  // Copies the wheel's steering into the steering target.
  void OnFrame() override;
  // A hidden scheme lets go of the steering it set (the pedals let go by themselves).
  void OnDisable() override;
};

class AccelerometerControls : public BaseControls {
 public:
  float DeadZone = 5.0f;                  // deg of tilt that give no steering
  float MaxAngle = 45.0f;                 // deg of tilt beyond the dead zone for full steering
  float AccelerometerLerpSpeed = 500.0f;  // smoothing rate of the steering value (1/s)
  engine::Ref<ButtonCustom> AccelerationBtn;
  engine::Ref<ButtonCustom> BrakeReverseBtn;
  engine::Ref<ButtonCustom> HandBrakeBtn;
  engine::Ref<ButtonCustom> BoostBtn;

  void Init(CarControllerInput* userInput) override;
  void OnFrame() override;
  // A hidden scheme lets go of the steering it set and starts level when shown again.
  void OnDisable() override;

  float HorizontalAxis() const { return horizontalAxis_; }
  // Steering in degrees (-90..90) for a sideways tilt `tilt` (deg), before the slide term.
  float TiltSteer(float tilt) const;

 private:
  float horizontalAxis_ = 0.0f;
};

}  // namespace game
