/*
 * Advances an engine by one physics step and works out its torque factor. Step turns the pedals
 * into effective throttle and brake, then runs the limiter, the engine speed, the turbo and the
 * boost in that order, each using what the earlier ones left in EngineState. The state belongs to
 * the caller and carries over between steps; CurrentMotorTorque reads it afterwards, and the other
 * functions are pure arithmetic.
 */
#include "game/vehicle/engine_model.h"

#include "engine/core/math.h"

namespace game {

using engine::math::Abs;
using engine::math::Clamp;
using engine::math::Clamp01;

float EngineModel::Follow(float value, float target, float rate, float dt) {
  // At a rate of 15 and a step of 0.02 s, 0.3 of the remaining gap is closed.
  return engine::math::Lerp(value, target, rate * dt);
}

float EngineModel::TcsMultiplier(float tcs, float currentAcceleration, float meanDriveSlip) {
  if (!(tcs > 0.0f && currentAcceleration > 0.1f)) return 1.0f;
  // With tcs 1, torque is full up to a mean slip of 1, half at 1.25 and gone from 1.5.
  return Clamp01((tcs * 0.5f + meanDriveSlip - 2.0f) * -2.0f);
}

float EngineModel::SpeedLimitFactor(float speedLimit, float currentSpeed) {
  if (speedLimit <= 0.0f) return 1.0f;
  // Both differences are negative above half the limit: at 30 with a limit of 40, -10 / -20 gives
  // 0.5. The early return also keeps the divisor from being zero.
  return Clamp01((currentSpeed - speedLimit) / (0.5f * speedLimit - speedLimit));
}

float EngineModel::GearTargetRPM(bool hasRGear, int gear, float gearRatio, float wheelRPM, bool inHandBrake,
                                 float engineRPM, float currentAcceleration) {
  if (!hasRGear && gear == -1) return 0.0f;
  // The wheels turn the way the gear drives (or the handbrake holds them): the engine follows them.
  if (wheelRPM * static_cast<float>(gear) > 0.0f || inHandBrake) return Abs(wheelRPM) * Abs(gearRatio);
  // Neutral, or wheels turning against the gear: the engine revs freely.
  return (engineRPM + 1000.0f) * currentAcceleration;
}

float EngineModel::StartSequenceRPM(float minRPM, float timer, float delay) {
  const float f = delay > 0.0f ? Clamp01(timer / delay) : 0.0f;
  return minRPM * engine::math::Min(1.0f, f * f);
}

float EngineModel::CurrentMotorTorque(const EngineConfig& config, const EngineState& s, float tcs, float currentSpeed) {
  // The curve takes thousands of rpm. The bonuses multiply: a full turbo at 0.2 and a boost at 1.0
  // give 1.2 * 2 = 2.4 times the curve's value.
  return config.MotorTorqueFromRpmCurve.Evaluate(s.EngineRPM * 0.001f) *
         (1.0f + s.CurrentTurbo * config.TurboAdditionalTorque) *
         (s.InBoost ? 1.0f + config.BoostAdditionalPower : 1.0f) * (tcs > 0.0f ? s.TCSMultiplayer : 1.0f) *
         SpeedLimitFactor(config.SpeedLimit, currentSpeed);
}

EngineStepOutcome EngineModel::Step(const EngineConfig& config, const EngineStepInput& in, float dt, EngineState& s) {
  EngineStepOutcome out;
  if (!s.EngineIsOn) {
    // The start sequence owns the engine speed while it runs.
    if (in.startSequenceRunning) return out;
    s.EngineRPM = 0.0f;
    s.CurrentTurbo = 0.0f;
    s.CurrentBrake = 0.0f;
    s.CurrentAcceleration = 0.0f;
    out.startEngine = in.hasControl && in.acceleration > 0.5f;
    return out;
  }

  if (!in.hasControl || in.blockControl) {
    s.CurrentAcceleration = 0.0f;
    s.CurrentBrake = 0.0f;
  } else if (in.automaticGearBox && in.currentGear < 0) {
    // In reverse the pedals swap roles.
    s.CurrentAcceleration = in.brakeReverse;
    s.CurrentBrake = in.acceleration;
  } else {
    s.CurrentAcceleration = in.acceleration;
    s.CurrentBrake = in.brakeReverse;
  }

  // Uses the pedal before engine health scales it, so a worn engine doesn't drop below the 0.1
  // throttle threshold of traction control.
  s.TCSMultiplayer = TcsMultiplier(in.tcs, s.CurrentAcceleration, in.meanDriveSlip);
  s.CurrentAcceleration *= in.engineHealth;

  if (s.InCutOff) {
    if (s.CutOffTimer > 0.0f) {
      s.CutOffTimer -= dt;
      s.EngineRPM = Follow(s.EngineRPM, config.TargetCutOffRPM, config.RPMEngineToRPMWheelsFast, dt);
    } else {
      // Clearing the flag here lets the normal speed update below run in this same step.
      s.InCutOff = false;
      s.EngineRPM = config.TargetCutOffRPM;
    }
  }

  s.EngineLoad = 0.0f;
  if (!s.InCutOff) {
    const float target = GearTargetRPM(in.hasRGear, in.currentGear, in.gearRatio, in.wheelRPM, in.inHandBrake,
                                       s.EngineRPM, s.CurrentAcceleration);
    s.TargetRPM = Clamp(target, config.MinRPM, config.MaxRPM);
    const float rate = Abs(s.CurrentAcceleration) > 0.1f && s.TargetRPM > s.EngineRPM ? config.RPMEngineToRPMWheelsFast
                                                                                      : config.RPMEngineToRPMWheelsSlow;
    // Taken before the speed moves, while the whole gap is visible: 150 rpm short of the target at
    // full throttle gives a load of 0.5.
    s.EngineLoad = Clamp(s.TargetRPM - s.EngineRPM, -300.0f, 300.0f) / 300.0f * s.CurrentAcceleration;
    s.EngineRPM = Follow(s.EngineRPM, s.TargetRPM, rate, dt);
  }

  // Also checked during a cut-off: an engine still at or above CutOffRPM refills the timer and
  // reports another hit.
  if (s.EngineRPM >= config.CutOffRPM) {
    out.limiterHit = true;
    s.InCutOff = true;
    s.CutOffTimer = config.CutOffTime;
  }

  if (config.EnableTurbo) {
    const float r = config.CutOffRPM > 0.0f ? Clamp01(s.EngineRPM / config.CutOffRPM) : 0.0f;
    const float goal = in.inChangeGear || s.CurrentAcceleration < 0.2f ? 0.0f : r;
    // Spooling up slows at low revs, as r scales the rate as well as the goal; spooling down
    // ignores engine speed.
    const float rate = goal > s.CurrentTurbo ? r * config.TurboIncreaseSpeed : config.TurboDecreaseSpeed;
    s.CurrentTurbo = Follow(s.CurrentTurbo, goal, rate, dt);
  }

  if (config.EnableBoost) {
    if (in.hasControl && in.boost && s.BoostAmount > 0.0f) {
      // Blocked controls stop the boost but leave its reserve untouched.
      s.InBoost = !in.blockControl;
      if (!in.blockControl) s.BoostAmount = engine::math::Max(0.0f, s.BoostAmount - dt);
    } else {
      s.InBoost = false;
    }
  }
  return out;
}

}  // namespace game
