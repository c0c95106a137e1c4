/*
 * Turns on-screen input into writes on one CarControllerInput. Init stores that aggregator and,
 * the first time only, subscribes the scheme's buttons; from then on the pedals write when their
 * events fire. Wheel and tilt steering are polled instead: their OnFrame writes the steering
 * target each frame, and their OnDisable sets it back to 0. Every write fetches the aggregator
 * through UserInput() and is skipped when there is none.
 */
#include "game/player/mobile_controls.h"

#include <cmath>

#include "engine/core/math.h"
#include "engine/input/input.h"
#include "engine/run/runtime.h"
#include "engine/run/time.h"
#include "game/player/car_controller_input.h"
#include "game/player/mobile_button_custom.h"
#include "game/player/mobile_steer_wheel_ui.h"
#include "game/vehicle/car_controller.h"

namespace game {

void BaseControls::Init(CarControllerInput* userInput) {
  userInput_ = userInput;
}

void BaseControls::WirePedals(ButtonCustom* acceleration, ButtonCustom* brakeReverse, ButtonCustom* handBrake,
                              ButtonCustom* boost) {
  // Handlers read the aggregator when they run, so a later Init with another one needs no rewiring.
  auto with = [this](auto write) {
    // Captures the write by value because the returned handler outlives this call. Without an
    // aggregator the press does nothing.
    return [this, write] {
      if (CarControllerInput* in = UserInput()) write(*in);
    };
  };
  if (acceleration) {
    acceleration->OnPointerDownAction.Subscribe(this, with([](CarControllerInput& in) { in.SetAcceleration(1); }));
    acceleration->OnPointerUpAction.Subscribe(this, with([](CarControllerInput& in) { in.SetAcceleration(0); }));
  }
  if (brakeReverse) {
    brakeReverse->OnPointerDownAction.Subscribe(this, with([](CarControllerInput& in) { in.SetBrakeReverse(1); }));
    brakeReverse->OnPointerUpAction.Subscribe(this, with([](CarControllerInput& in) { in.SetBrakeReverse(0); }));
  }
  if (handBrake) {
    handBrake->OnPointerEnterAction.Subscribe(this, with([](CarControllerInput& in) { in.SetHandBrake(true); }));
    handBrake->OnPointerExitAction.Subscribe(this, with([](CarControllerInput& in) { in.SetHandBrake(false); }));
  }
  if (boost) {
    boost->OnPointerEnterAction.Subscribe(this, with([](CarControllerInput& in) { in.SetBoost(true); }));
    boost->OnPointerExitAction.Subscribe(this, with([](CarControllerInput& in) { in.SetBoost(false); }));
  }
}

void ButtonControls::Init(CarControllerInput* userInput) {
  BaseControls::Init(userInput);
  // Init can be called again with another aggregator; a second wiring would run each handler twice
  // per event.
  if (wired_) return;
  wired_ = true;
  WirePedals(AccelerationBtn.get(), BrakeReverseBtn.get(), HandBrakeBtn.get(), BoostBtn.get());
  // Builds a handler for one fixed target: -1 for left, 1 for right, 0 when the finger leaves.
  auto steer = [this](float target) {
    return [this, target] {
      if (CarControllerInput* in = UserInput()) in->SetSteer(target);
    };
  };
  if (LeftSteerBtn) {
    LeftSteerBtn->OnPointerEnterAction.Subscribe(this, steer(-1));
    LeftSteerBtn->OnPointerExitAction.Subscribe(this, steer(0));
  }
  if (RightSteerBtn) {
    RightSteerBtn->OnPointerEnterAction.Subscribe(this, steer(1));
    RightSteerBtn->OnPointerExitAction.Subscribe(this, steer(0));
  }
}

void SteerWheelControls::Init(CarControllerInput* userInput) {
  BaseControls::Init(userInput);
  // Comes before the wired_ check so that the wheel also receives the new aggregator on a repeated
  // Init.
  if (SteerWheel) SteerWheel->Init(userInput);
  if (wired_) return;
  wired_ = true;
  WirePedals(AccelerationBtn.get(), BrakeReverseBtn.get(), HandBrakeBtn.get(), BoostBtn.get());
}

void SteerWheelControls::OnFrame() {
  CarControllerInput* in = UserInput();
  if (in && SteerWheel) in->SetSteer(SteerWheel->HorizontalControl());
}

void SteerWheelControls::OnDisable() {
  // Once OnFrame stops running nothing here refreshes the steering, so the last wheel value must
  // be cleared now.
  if (CarControllerInput* in = UserInput()) in->SetSteer(0);
}

void AccelerometerControls::OnDisable() {
  horizontalAxis_ = 0.0f;
  if (CarControllerInput* in = UserInput()) in->SetSteer(0);
}

void AccelerometerControls::Init(CarControllerInput* userInput) {
  BaseControls::Init(userInput);
  if (wired_) return;
  wired_ = true;
  WirePedals(AccelerationBtn.get(), BrakeReverseBtn.get(), HandBrakeBtn.get(), BoostBtn.get());
}

float AccelerometerControls::TiltSteer(float a) const {
  // Written as a negated comparison so that a NaN tilt also gives no steering.
  if (!(std::fabs(a) > DeadZone)) return 0.0f;
  // Subtracting the dead zone makes steering start from 0 at its edge instead of jumping. With the
  // defaults, a tilt of 27.5 leaves 22.5, half of MaxAngle, which gives 45 degrees.
  a -= a > 0 ? DeadZone : -DeadZone;
  if (!(MaxAngle > 0.0f)) return a > 0 ? 90.0f : -90.0f;  // no range: any tilt past the dead zone is full lock
  return engine::math::Clamp(a / MaxAngle, -1.0f, 1.0f) * 90.0f;
}

void AccelerometerControls::OnFrame() {
  const engine::Input* input = runtime().GetSystem<engine::Input>();
  const float tilt = input ? input->acceleration().x * 90.0f : 0.0f;
  float s = TiltSteer(tilt);
  CarControllerInput* in = UserInput();
  if (const CarController* car = in ? in->Car() : nullptr) {
    // Adds the car's slide angle to the tilt, but only without the handbrake, when not going
    // backwards and above a speed of 1.
    if (!in->HandBrake() && car->VehicleDirection() >= 0 && car->CurrentSpeed() > 1.0f) s += car->VelocityAngle();
  }
  // Tilt and slide together can exceed full lock, so the sum is limited before it is scaled to
  // -1..1.
  s = engine::math::Clamp(s, -90.0f, 90.0f);
  // Moves a fraction of the remaining gap, capped at 1 so a long frame cannot overshoot. At rate 5
  // and 0.02 s that is a tenth of the gap; at the default 500, frames of 2 ms or more reach the
  // target at once.
  horizontalAxis_ += (s / 90.0f - horizontalAxis_) * engine::math::Clamp01(time().deltaTime() * AccelerometerLerpSpeed);
  if (in) in->SetSteer(horizontalAxis_);
}

}  // namespace game
