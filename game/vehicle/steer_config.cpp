#include "game/vehicle/steer_config.h"

#include "engine/json/json_archive.h"
#include "game/vehicle/curve_keys.h"

namespace game {

void Describe(engine::JsonArchive& a, SteerConfig& c) {
  a.Field("MaxSteerAngle", c.MaxSteerAngle);
  a.Field("EnableSteerLimit", c.EnableSteerLimit);
  DescribeCurve(a, "SteerLimitCurve", c.SteerLimitCurve);
  DescribeCurve(a, "SteerChangeSpeedToVelocity", c.SteerChangeSpeedToVelocity);
  DescribeCurve(a, "SteerChangeSpeedFromVelocity", c.SteerChangeSpeedFromVelocity);
  a.Field("MaxVelocityAngleForHelp", c.MaxVelocityAngleForHelp);
  a.Field("MinSpeedForHelp", c.MinSpeedForHelp);
  a.Field("HelpDriftIntensity", c.HelpDriftIntensity);
  DescribeCurve(a, "HandBrakeAngularHelpCurve", c.HandBrakeAngularHelpCurve);
  DescribeCurve(a, "DriftResistanceCurve", c.DriftResistanceCurve);
  a.Field("MaxSpeedForMaxAngularHelp", c.MaxSpeedForMaxAngularHelp);
  a.Field("DriftLimitAngle", c.DriftLimitAngle);
  a.Field("ABS", c.ABS);
  a.Field("TCS", c.TCS);
}

}  // namespace game
