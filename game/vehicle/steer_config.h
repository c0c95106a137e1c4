#pragma once
// Steering and driving-assist tuning of a car (one block of the car's tuning file).
#include "engine/core/curve.h"

namespace engine {
class JsonArchive;
}

namespace game {

struct SteerConfig {
  float MaxSteerAngle = 25.0f;                 // largest steer angle of the car (deg)
  bool EnableSteerLimit = true;                // apply SteerLimitCurve while driving forward
  engine::Curve SteerLimitCurve;               // factor 0..1 on steering input and rate, by speed (m/s)
  engine::Curve SteerChangeSpeedToVelocity;    // steering rate (deg/s) by |travel angle - steer angle| (deg)
  engine::Curve SteerChangeSpeedFromVelocity;  // the same while sliding and steering away from the travel
  float MaxVelocityAngleForHelp = 120.0f;      // slides wider than this get no help (deg)
  float MinSpeedForHelp = 1.5f;                // slide help above, standing spin help below (m/s)
  float HelpDriftIntensity = 0.8f;             // counter-steer per degree of slide (deg/deg)
  engine::Curve HandBrakeAngularHelpCurve;     // yaw-rate boost by |yaw rate| (rad/s -> rad/s²)
  engine::Curve DriftResistanceCurve;          // yaw-rate change while steering into a slide, by yaw rate
  float MaxSpeedForMaxAngularHelp = 20.0f;     // yaw assists reach full strength here, linear from 0 (m/s)
  float DriftLimitAngle = 0.0f;                // above 0: damp rotation that widens a slide toward this (deg)
  float ABS = 0.0f;                            // above 0: anti-lock strength (0..1)
  float TCS = 0.0f;                            // above 0: traction-control strength (0..1)
};

void Describe(engine::JsonArchive& a, SteerConfig& c);

}  // namespace game
