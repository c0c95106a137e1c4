/*
 * Ties the JSON names of the engine block to EngineConfig, with the same calls serving reading and
 * writing and a range beside each plain number.
 */
#include "game/vehicle/engine_config.h"

#include "engine/json/json_archive.h"
#include "game/vehicle/curve_keys.h"

namespace game {

void Describe(engine::JsonArchive& a, EngineConfig& c) {
  a.Field("maxMotorTorque", c.MaxMotorTorque, {0, 1e5});
  // Key times are in thousands of rpm: the torque factor for 6500 rpm is looked up at time 6.5.
  DescribeCurve(a, "motorTorqueFromRpmCurve", c.MotorTorqueFromRpmCurve);
  a.Field("maxRPM", c.MaxRPM, {100, 30000});
  a.Field("minRPM", c.MinRPM, {0, 30000});
  a.Field("rpmEngineToRPMWheelsFast", c.RPMEngineToRPMWheelsFast, {0, 1000});
  a.Field("rpmEngineToRPMWheelsSlow", c.RPMEngineToRPMWheelsSlow, {0, 1000});
  a.Field("speedLimit", c.SpeedLimit, {0, 1000});
  a.Field("cutOffRPM", c.CutOffRPM, {0, 30000});
  // Keep this below cutOffRPM: the limiter leaves the engine at this speed, and a value at or
  // above the trip speed can set it off again at once.
  a.Field("targetCutOffRPM", c.TargetCutOffRPM, {0, 30000});
  a.Field("cutOffTime", c.CutOffTime, {0, 10});
  a.Field("enableTurbo", c.EnableTurbo);
  a.Field("turboIncreaseSpeed", c.TurboIncreaseSpeed, {0, 1000});
  a.Field("turboDecreaseSpeed", c.TurboDecreaseSpeed, {0, 1000});
  a.Field("turboAdditionalTorque", c.TurboAdditionalTorque, {0, 10});
  a.Field("enableBoost", c.EnableBoost);
  a.Field("boostAmount", c.BoostAmount, {0, 1000});
  a.Field("boostAdditionalPower", c.BoostAdditionalPower, {0, 10});
  a.Field("probabilityBackfire", c.ProbabilityBackfire, {0, 1});
  a.Field("rpmToNextGear", c.RPMToNextGear, {0, 30000});
  a.Field("rpmToPrevGearDiff", c.RPMToPrevGearDiff, {0, 30000});
}

}  // namespace game
