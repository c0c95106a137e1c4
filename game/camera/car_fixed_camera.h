#pragma once
// A camera placed in a level that turns, never moves, to keep the player's car in view: each frame
// its rotation moves toward looking at the car by the fraction dt × RotationSpeed.
#include "engine/core/quaternion.h"
#include "engine/core/vector3.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace engine {
class Transform;
}

namespace game {

class CarFixedCamera : public engine::Component {
 public:
  engine::Ref<engine::Transform> TargetObject;  // what to look at; the "Player"-tagged object when none
  float RotationSpeed = 6;                      // fraction of the remaining turn per second (1/s)
  bool Enabled = true;                          // turning on
  float MoveSmoothTime = 0.3f;                  // s; kept for levels that set it, the camera does not move
  engine::Vector3 Offset{0, 15, 0};             // m; kept for levels that set it
  engine::Vector3 velocity;                     // m/s; kept for levels that set it

  void OnStart() override;
  void OnFrame() override;
};

}  // namespace game
