#include "game/vehicle/engine_config.h"

#include "engine/json/json_archive.h"
#include "game/vehicle/curve_keys.h"

namespace game {

void Describe(engine::JsonArchive& a, EngineConfig& c) {
  a.Field("MaxMotorTorque", c.MaxMotorTorque);
  DescribeCurve(a, "MotorTorqueFromRpmCurve", c.MotorTorqueFromRpmCurve);
  a.Field("MaxRPM", c.MaxRPM);
  a.Field("MinRPM", c.MinRPM);
  a.Field("RPMEngineToRPMWheelsFast", c.RPMEngineToRPMWheelsFast);
  a.Field("RPMEngineToRPMWheelsSlow", c.RPMEngineToRPMWheelsSlow);
  a.Field("SpeedLimit", c.SpeedLimit);
  a.Field("CutOffRPM", c.CutOffRPM);
  a.Field("TargetCutOffRPM", c.TargetCutOffRPM);
  a.Field("CutOffTime", c.CutOffTime);
  a.Field("EnableTurbo", c.EnableTurbo);
  a.Field("TurboIncreaseSpeed", c.TurboIncreaseSpeed);
  a.Field("TurboDecreaseSpeed", c.TurboDecreaseSpeed);
  a.Field("TurboAdditionalTorque", c.TurboAdditionalTorque);
  a.Field("EnableBoost", c.EnableBoost);
  a.Field("BoostAmount", c.BoostAmount);
  a.Field("BoostAdditionalPower", c.BoostAdditionalPower);
  a.Field("ProbabilityBackfire", c.ProbabilityBackfire);
  a.Field("RPMToNextGear", c.RPMToNextGear);
  a.Field("RPMToPrevGearDiff", c.RPMToPrevGearDiff);
}

}  // namespace game
