#pragma once
// The garage camera: it glides toward one of its viewpoints while it keeps looking at the displayed
// car. On its first frame it starts at the first viewpoint and sets off for the fourth, so the garage
// opens with a short move in. The menu's panels call SwitchTarget to frame the car for each screen.
//
// The glide is exponential: each frame covers clamp01(smoothTime x frame time) of what is left, so
// at 60 frames per second with smoothTime 0.3 a frame covers 0.5 % of the remaining distance.
//
// Fewer than four viewpoints cannot make that start: the camera logs one error and stays where it
// is (it still looks at the target). A viewpoint index outside the list is refused with an error.
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace engine {
class Transform;
}

namespace game {

class GarageCamera : public engine::Component {
 public:
  static constexpr int kStartViewpoint = 3;  // the viewpoint travelled to on the first frame

  engine::Ref<engine::Transform> target;               // looked at: the displayed car
  std::vector<engine::Ref<engine::Transform>> points;  // viewpoints
  float smoothTime = 0.3f;                             // fraction of the remaining way per second

  void SwitchTarget(int id);
  engine::Transform* currentTarget() const { return currentTarget_.get(); }

  void OnStart() override;
  void OnFrame() override;

 private:
  engine::Ref<engine::Transform> currentTarget_;
  bool tooFewPoints_ = false;
};

}  // namespace game
