/*
 * Ties the steering settings to their JSON keys, passing plain numbers with their allowed range
 * and curves through DescribeCurve. The quoted keys are the file format, so changing one breaks
 * existing files, while a member can be renamed freely.
 */
#include "game/vehicle/steer_config.h"

#include "engine/json/json_archive.h"
#include "game/vehicle/curve_keys.h"

namespace game {

void Describe(engine::JsonArchive& a, SteerConfig& c) {
  a.Field("maxSteerAngle", c.MaxSteerAngle, {0, 90});
  a.Field("enableSteerLimit", c.EnableSteerLimit);
  DescribeCurve(a, "steerLimitCurve", c.SteerLimitCurve);
  DescribeCurve(a, "steerChangeSpeedToVelocity", c.SteerChangeSpeedToVelocity);
  DescribeCurve(a, "steerChangeSpeedFromVelocity", c.SteerChangeSpeedFromVelocity);
  a.Field("maxVelocityAngleForHelp", c.MaxVelocityAngleForHelp, {0, 180});
  a.Field("minSpeedForHelp", c.MinSpeedForHelp, {0, 1000});
  a.Field("helpDriftIntensity", c.HelpDriftIntensity, {0, 100});
  DescribeCurve(a, "handBrakeAngularHelpCurve", c.HandBrakeAngularHelpCurve);
  DescribeCurve(a, "driftResistanceCurve", c.DriftResistanceCurve);
  a.Field("maxSpeedForMaxAngularHelp", c.MaxSpeedForMaxAngularHelp, {0, 1000});
  a.Field("driftLimitAngle", c.DriftLimitAngle, {0, 180});
  // Given a 0 to 1 range like a number, unlike enableSteerLimit, which has none.
  a.Field("abs", c.ABS, {0, 1});
  a.Field("tcs", c.TCS, {0, 1});
}

}  // namespace game
