#pragma once
// A two-wheeler's wheel: a Wheel whose visible model only spins. The bike's forks carry the model, so
// there is no steering, tilt or placing of it here, and a knock that moves the wheel moves the model
// with it.
#include "game/vehicle/wheel.h"

namespace game {

class BikeWheel : public Wheel {
 public:
  // Spins WheelView about its right axis by the wheel's rpm, while the vehicle is seen.
  void OnLateFrame() override;
  // The wheel object's shove, and the same shove of WheelView.
  void MoveObject(const engine::Vector3& damageVelocity) override;
};

}  // namespace game
