#pragma once
// An orbit camera for looking round the displayed car: dragging with the left mouse button spins it
// round and tilts it (with a little momentum that decays), the scroll wheel moves it in and out, and
// an obstacle between the car and the camera pulls it in front of the obstacle. Two companion cameras
// ride the same orbit direction at fixed distances. Runs after all frame updates.
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace engine {
class Transform;
}

namespace game {

class DragMouseOrbit : public engine::Component {
 public:
  engine::Ref<engine::Transform> target;  // the orbited object
  float camera1Distance = 4;              // m from the target; the scroll wheel and obstacles change it
  float camera2Distance = 7;              // m, fixed
  float camera3Distance = 9;              // m, fixed
  engine::Ref<engine::Transform> camera2;
  engine::Ref<engine::Transform> camera3;
  float xSpeed = 120;        // drag sensitivity, yaw
  float ySpeed = 120;        // drag sensitivity, pitch
  float yMinLimit = -20;     // degrees of pitch
  float yMaxLimit = 80;      // degrees of pitch
  float distanceMin = 0.5f;  // m, after scrolling
  float distanceMax = 15;    // m, after scrolling
  float smoothTime = 2;      // fraction of the drag velocity lost per second

  // Brings an angle past a full turn back by one turn, then clamps it to [min, max] (degrees).
  static float ClampAngle(float angle, float min, float max);

  float rotationYAxis() const { return rotationYAxis_; }
  float rotationXAxis() const { return rotationXAxis_; }

  void OnStart() override;
  void OnLateFrame() override;

 private:
  float rotationYAxis_ = 0;  // degrees
  float rotationXAxis_ = 0;  // degrees
  float velocityX_ = 0;
  float velocityY_ = 0;
};

}  // namespace game
