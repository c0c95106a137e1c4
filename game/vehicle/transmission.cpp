#include "game/vehicle/transmission.h"

#include "engine/core/math.h"

namespace game {

std::vector<float> Transmission::BuildAllGearsRatio(const GearboxConfig& config) {
  std::vector<float> all;
  all.reserve(config.GearsRatio.size() + 2);
  all.push_back(-(config.ReversGearRatio * config.MainRatio));
  all.push_back(0.0f);
  for (float r : config.GearsRatio) all.push_back(r * config.MainRatio);
  return all;
}

void Transmission::Configure(const GearboxConfig& config) {
  config_ = config;
  allGearsRatio_ = BuildAllGearsRatio(config);
}

void Transmission::SetCurrentGear(int gear) {
  if (gear == currentGear_) return;
  currentGear_ = gear;
  if (onGearChanged) onGearChanged(gear);
}

float Transmission::RatioOf(int gear) const {
  const int index = gear + 1;
  if (index < 0 || index >= static_cast<int>(allGearsRatio_.size())) return 0.0f;
  return allGearsRatio_[static_cast<size_t>(index)];
}

void Transmission::NextGear() {
  if (changeGearTimer_ > 0.0f) return;
  if (currentGear_ < ForwardGearCount()) {
    SetCurrentGear(currentGear_ + 1);
    changeGearTimer_ = config_.ChangeUpGearTime;
    if (onUpshift) onUpshift();
  }
}

void Transmission::PrevGear() {
  if (changeGearTimer_ > 0.0f) return;
  if (currentGear_ >= 0) {
    SetCurrentGear(currentGear_ - 1);
    changeGearTimer_ = config_.ChangeDownGearTime;
  }
}

float Transmission::DriveTorque(float currentAcceleration, float motorTorqueFactor, float maxMotorTorque) const {
  if (changeGearTimer_ > 0.0f) return 0.0f;
  return currentAcceleration * motorTorqueFactor * maxMotorTorque * CurrentRatio();
}

float Transmission::WheelTorque(float torque, float engineRPM, float ratio, float wheelRPM) {
  if (ratio == 0.0f) return torque;
  const float c = engineRPM / ratio;
  if (c != 0.0f && c * wheelRPM >= 0.0f) {
    const float margin = engine::math::Abs(400.0f / ratio);
    const float k = engine::math::Abs(wheelRPM) / (margin + engine::math::Abs(c));
    if (k >= 1.0f) return torque * (1.0f - k);
  }
  return torque;
}

void Transmission::StepShift(const AutomaticInput& in, float dt) {
  if (changeGearTimer_ > 0.0f) changeGearTimer_ -= dt;
  if (changeGearTimer_ > 0.0f || !config_.AutomaticGearBox) return;

  // Drive wheels turning against the gear leave the engine revving freely: its revs then say nothing
  // about the road speed, so they never call for a higher gear.
  const bool coupled = in.driveWheelRPMSum * static_cast<float>(currentGear_) > 0.0f;
  if (in.anyDriveWheelGrounded && !in.anyDriveWheelSlipping && in.engineRPM > in.rpmToNextGear && currentGear_ >= 0 &&
      (currentGear_ == 0 || coupled) && currentGear_ < ForwardGearCount()) {
    NextGear();
  } else if (currentGear_ >= 1 && (currentGear_ != 1 || in.engineRPM + 10.0f <= in.minRPM)) {
    // The engine speed one gear down, plus the margin, must stay below the upshift speed. A gear
    // without a ratio predicts nothing (and so never shifts down on its own).
    const float ratio = CurrentRatio();
    if (ratio != 0.0f && in.rpmToNextGear > in.engineRPM / ratio * RatioOf(currentGear_ - 1) + in.rpmToPrevGearDiff)
      PrevGear();
  }

  if (currentGear_ == 0) {
    // A car still rolling takes the gear of the way it rolls, in which the other pedal brakes: the
    // reverse pedal brakes in 1st while it rolls forward, the forward pedal in reverse while it rolls back.
    if (in.currentBrake > 0.0f) {
      SetCurrentGear(in.vehicleDirection > 0 ? 1 : -1);
      return;
    }
    if (in.currentAcceleration > 0.0f) {
      SetCurrentGear(in.vehicleDirection < 0 ? -1 : 1);
      return;
    }
  }

  // Reverse is left only once the car no longer rolls back: braked drive wheels read an rpm sum of 0
  // at any body speed, so the wheels alone cannot tell.
  if (engine::math::Approximately(in.currentAcceleration, 0.0f) &&
      ((currentGear_ < 0 && in.vehicleDirection > 0 && in.driveWheelRPMSum >= 0.0f) || in.vehicleDirection == 0))
    SetCurrentGear(0);
}

}  // namespace game
