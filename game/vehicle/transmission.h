#pragma once
// The car's gearbox at run time: reverse, neutral and the forward gears, the torque interruption of a shift, the
// automatic shift rules, and how engine torque reaches each drive wheel. CarController owns one and
// forwards its gear events.
#include <functional>
#include <vector>

#include "game/vehicle/gearbox_config.h"

namespace game {

class Transmission {
 public:
  std::function<void(int)> onGearChanged;  // the new gear, whenever CurrentGear changes
  std::function<void()> onUpshift;         // after every upshift (the car rolls for a backfire)

  // Overall ratio of every gear, index = gear + 1: [0] reverse (negative), [1] neutral (0), then the
  // forward gears, each times MainRatio.
  static std::vector<float> BuildAllGearsRatio(const GearboxConfig& config);

  // What the automatic gearbox looks at, gathered over the drive wheels.
  struct AutomaticInput {
    float engineRPM = 0.0f;
    float minRPM = 0.0f;
    float rpmToNextGear = 0.0f;
    float rpmToPrevGearDiff = 0.0f;
    bool anyDriveWheelSlipping = false;  // normalised forward slip above 0.9
    bool anyDriveWheelGrounded = false;
    float driveWheelRPMSum = 0.0f;
    float currentAcceleration = 0.0f;
    float currentBrake = 0.0f;
    int vehicleDirection = 0;  // -1, 0, +1 (VehicleController::VehicleDirection)
  };

  void Configure(const GearboxConfig& config);
  const GearboxConfig& config() const { return config_; }

  int CurrentGear() const { return currentGear_; }
  // Raises onGearChanged when the gear differs from the present one.
  void SetCurrentGear(int gear);
  int CurrentGearIndex() const { return currentGear_ + 1; }
  bool InChangeGear() const { return changeGearTimer_ > 0.0f; }
  float ChangeGearTimer() const { return changeGearTimer_; }
  const std::vector<float>& AllGearsRatio() const { return allGearsRatio_; }
  // Ratio of a gear; 0 for a gear the box does not have.
  float RatioOf(int gear) const;
  float CurrentRatio() const { return RatioOf(currentGear_); }
  int ForwardGearCount() const { return static_cast<int>(allGearsRatio_.size()) - 2; }

  // Ignored while a shift runs. Up stops at the top gear; down stops at reverse (selected from
  // neutral even without a reverse gear, which then drives nothing).
  void NextGear();
  void PrevGear();

  // After the drive torque of a step: counts the shift down, then, for an automatic box, shifts. Up
  // only on revs of an engine the wheels turn (not against the gear); out of neutral into the gear of
  // the pedal, or of the way the car still rolls; back to neutral without throttle once the car stands,
  // and from reverse only once it no longer rolls back.
  void StepShift(const AutomaticInput& in, float dt);

  // Drive torque of the current gear before the per-wheel limit; 0 during a shift.
  float DriveTorque(float currentAcceleration, float motorTorqueFactor, float maxMotorTorque) const;
  // Torque for one drive wheel: a wheel that spins faster than the engine can carry gets a braking
  // share, torque * (1 - k) with k = |wheelRPM| / (|400 / ratio| + |engineRPM / ratio|) >= 1.
  static float WheelTorque(float torque, float engineRPM, float ratio, float wheelRPM);

 private:
  GearboxConfig config_;
  std::vector<float> allGearsRatio_ = {0.0f, 0.0f};
  int currentGear_ = 0;
  float changeGearTimer_ = 0.0f;
};

}  // namespace game
