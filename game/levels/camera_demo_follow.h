#pragma once
// The runner demo's camera: sits on the camera's parent object and eases toward the runner per
// axis, turning toward a fixed pitch and yaw.
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace game {

class CameraDemoFollow : public engine::Component {
 public:
  float xSmooth = 8, ySmooth = 8, zSmooth = 8;  // follow rates per axis (fraction per second)
  float xOffset = 0, yOffset = 0, zOffset = 0;  // offset from the target per axis (m)
  bool lockX = false;                           // keep x at xOffset
  bool lockY = false, lockZ = false;            // kept for authored scenes; nothing reads them
  float xRot = 30, yRot = -25;                  // target pitch and yaw (deg)
  bool isFollowingPlayer = true;
  engine::Ref<engine::Transform> targetToFollow;  // the object named "PlayerRunner" when created

  void OnCreate() override;
  void OnStep() override;

  // None stops the following.
  void FollowTarget(engine::Transform* target);
  float currXRot() const { return currXRot_; }
  float currYRot() const { return currYRot_; }

 private:
  float currXRot_ = 0, currYRot_ = 0;
};

}  // namespace game
