#pragma once
// Engine tuning of a car (one block of the car's tuning file).
#include "engine/core/curve.h"

namespace engine {
class JsonArchive;
}

namespace game {

struct EngineConfig {
  float MaxMotorTorque = 150.0f;           // total peak torque, shared equally by the drive wheels (N m)
  engine::Curve MotorTorqueFromRpmCurve;   // torque factor (0..1) by engine speed in thousands of rpm
  float MaxRPM = 7000.0f;                  // upper bound of the target engine speed (rpm)
  float MinRPM = 700.0f;                   // idle speed, lower bound of the target (rpm)
  float RPMEngineToRPMWheelsFast = 15.0f;  // follow rate revving up under throttle and in the limiter (1/s)
  float RPMEngineToRPMWheelsSlow = 4.0f;   // follow rate otherwise (1/s)
  float SpeedLimit = 0.0f;                 // above 0: torque fades from half this speed to none at it (m/s)
  float CutOffRPM = 6800.0f;               // engine speed that trips the limiter (rpm)
  float TargetCutOffRPM = 6400.0f;         // speed the limiter pulls the engine down to (rpm)
  float CutOffTime = 0.1f;                 // limiter duration (s)
  bool EnableTurbo = false;
  float TurboIncreaseSpeed = 3.0f;     // spool-up rate factor (1/s at full engine speed)
  float TurboDecreaseSpeed = 10.0f;    // spool-down rate (1/s)
  float TurboAdditionalTorque = 0.2f;  // extra torque fraction at full spool
  bool EnableBoost = false;
  float BoostAmount = 2.0f;           // boost reserve at creation (s)
  float BoostAdditionalPower = 1.0f;  // extra torque fraction while boosting
  float ProbabilityBackfire = 0.2f;   // chance of a backfire per limiter hit and per upshift (0..1)
  float RPMToNextGear = 6500.0f;      // automatic upshift speed (rpm)
  float RPMToPrevGearDiff = 500.0f;   // downshift margin below the upshift speed (rpm)
};

void Describe(engine::JsonArchive& a, EngineConfig& c);

}  // namespace game
