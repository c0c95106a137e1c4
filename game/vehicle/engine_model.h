#pragma once
// The car's engine between physics steps, and the arithmetic of one engine step: pedals, traction
// control, rev limiter, engine speed, turbo and boost. CarController feeds it what the driver, the
// gearbox and the wheels say, and raises the events; nothing here touches a scene.
#include "game/vehicle/engine_config.h"

namespace game {

struct EngineState {
  bool EngineIsOn = false;
  float EngineRPM = 0.0f;    // rpm
  float TargetRPM = 0.0f;    // rpm the engine moves toward this step
  float EngineLoad = 0.0f;   // -1..1, pull toward a higher (+) or lower (-) speed, scaled by throttle
  float CutOffTimer = 0.0f;  // remaining limiter time (s)
  bool InCutOff = false;
  float CurrentAcceleration = 0.0f;  // effective throttle, 0..1
  float CurrentBrake = 0.0f;         // effective brake pedal, 0..1
  float CurrentTurbo = 0.0f;         // spool, 0..1
  float BoostAmount = 0.0f;          // remaining boost (s)
  bool InBoost = false;
  float TCSMultiplayer = 1.0f;  // traction-control torque factor, 0..1
};

struct EngineStepInput {
  bool hasControl = false;  // the car has a driver
  bool blockControl = false;
  float acceleration = 0.0f;  // driver's throttle, 0..1
  float brakeReverse = 0.0f;  // driver's brake/reverse pedal, 0..1
  bool boost = false;
  bool startSequenceRunning = false;
  bool automaticGearBox = true;
  bool hasRGear = true;
  int currentGear = 0;
  float gearRatio = 0.0f;  // overall ratio of the current gear (negative in reverse)
  bool inChangeGear = false;
  bool inHandBrake = false;
  float tcs = 0.0f;            // traction-control strength of the car
  float meanDriveSlip = 0.0f;  // mean normalised forward slip of the drive wheels
  float engineHealth = 1.0f;   // 0..1
  float wheelRPM = 0.0f;       // mean rpm of the working drive wheels (MinRPM when none works)
};

struct EngineStepOutcome {
  bool startEngine = false;  // the engine is off and the driver asks for it: begin the start sequence
  bool limiterHit = false;   // the limiter tripped this step: chance of a backfire
};

struct EngineModel {
  static EngineStepOutcome Step(const EngineConfig& config, const EngineStepInput& in, float dt, EngineState& s);

  // Torque factor per unit of per-wheel torque at the engine's present state.
  static float CurrentMotorTorque(const EngineConfig& config, const EngineState& s, float tcs, float currentSpeed);

  // clamp01(4 - tcs - 2 * meanSlip) while traction control acts, else 1.
  static float TcsMultiplier(float tcs, float currentAcceleration, float meanDriveSlip);
  // 1 without a limit, else where the speed lies between the limit (0) and half of it (1).
  static float SpeedLimitFactor(float speedLimit, float currentSpeed);
  // Unclamped target engine speed for the gear and the wheels.
  static float GearTargetRPM(bool hasRGear, int gear, float gearRatio, float wheelRPM, bool inHandBrake,
                             float engineRPM, float currentAcceleration);
  // Engine speed during the start sequence: a square ramp from 0 to MinRPM.
  static float StartSequenceRPM(float minRPM, float timer, float delay);
  // Moves value toward target by the fraction clamp01(rate * dt).
  static float Follow(float value, float target, float rate, float dt);
};

}  // namespace game
