#pragma once
// Base of every computer driver: a component on the car's own object that the car reads as its
// CarControl. The concrete drivers write the six values every physics step; they all start at rest.
// So far this is the shape the rest of the game relies on (the player's binding asks for it); the
// drivers themselves come with the AI.
#include "engine/scene/component.h"
#include "game/vehicle/i_car_control.h"

namespace game {

class BaseAIControl : public engine::Component, public ICarControl {
 public:
  float Acceleration() const override { return acceleration_; }
  float BrakeReverse() const override { return brakeReverse_; }
  float Horizontal() const override { return horizontal_; }
  float Pitch() const override { return 0.0f; }  // drivers leave the air pitch alone
  bool HandBrake() const override { return handBrake_; }
  bool Boost() const override { return boost_; }

  // Throttle for v > 0, brake and reverse for v < 0.
  void SetVertical(float v) {
    acceleration_ = v > 0.0f ? v : 0.0f;
    brakeReverse_ = v < 0.0f ? -v : 0.0f;
  }

 protected:
  float acceleration_ = 0.0f;  // 0..1
  float brakeReverse_ = 0.0f;  // 0..1
  float horizontal_ = 0.0f;    // -1..1
  bool handBrake_ = false;
  bool boost_ = false;
};

}  // namespace game
