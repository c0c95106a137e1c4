#pragma once
// The car's steering and yaw assists for one physics step: the speed-dependent steering limit, the
// rates toward and away from the travel direction, automatic counter-steer in a slide, the yaw
// compensation, and the yaw-rate help for drifts, handbrake turns and standing burn-outs.
// CarController gathers the inputs and applies the result; nothing here touches a scene.
#include "engine/core/vector3.h"
#include "game/vehicle/steer_config.h"

namespace game {

struct SteerState {
  float CurrentSteerAngle = 0.0f;  // deg, sent to the steering wheels
  float PrevSteerAngle = 0.0f;     // deg, previous step's
};

struct SteerStepInput {
  float velocityAngle = 0.0f;      // deg (VehicleController)
  float prevVelocityAngle = 0.0f;  // deg
  float currentSpeed = 0.0f;       // m/s
  int currentGear = 0;
  int vehicleDirection = 0;  // -1, 0, +1
  float horizontal = 0.0f;   // HorizontalControl, -1..1
  float currentAcceleration = 0.0f;
  float currentBrake = 0.0f;
  bool inHandBrake = false;
  bool anySteeringWheelGrounded = false;
  int groundedWheels = 0;
  int wheelCount = 0;
  engine::Vector3 angularVelocity;  // rigid body, world axes (rad/s)
};

struct SteerStepOutcome {
  bool writeAngularVelocity = false;  // an assist changed the body's yaw rate
  engine::Vector3 angularVelocity;    // the new angular velocity when it did (rad/s)
};

struct SteeringModel {
  static SteerStepOutcome Step(const SteerConfig& config, const SteerStepInput& in, float dt, SteerState& s);

  static bool SlideHelpActive(const SteerConfig& config, float velocityAngle, float currentSpeed, int currentGear);
  // Counter-steer into the slide: clamp(velocityAngle * HelpDriftIntensity, +-MaxSteerAngle).
  static float CounterSteer(const SteerConfig& config, float velocityAngle);
  // Angular velocity after the drift resistance, handbrake spin and drift-angle limit (y only).
  static engine::Vector3 HelpAngularVelocity(const SteerConfig& config, const SteerStepInput& in, float dt);
  // Yaw rate after one step of the standing burn-out help.
  static float BurnoutYawRate(const SteerConfig& config, float yawRate, float horizontal, float dt);
};

}  // namespace game
