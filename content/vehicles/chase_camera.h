#pragma once
// A camera that follows a car from behind and above, easing its position and look-at point so
// bumps and drifts do not shake the view. A stand-in until the camera rig exists.
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace content {

class ChaseCamera : public engine::Component {
 public:
  engine::Ref<engine::Transform> Target;  // followed; none: the first CarController of the scene
  float Distance = 7.5f;                  // behind the target (m)
  float Height = 2.8f;                    // above the target's ground point (m)
  float Side = 0.0f;                      // to the target's right (m): a three-quarter view
  float LookHeight = 0.9f;                // look-at point above the target (m)
  float LookAhead = 2.0f;                 // look-at point ahead of the target (m)
  float Follow = 4.0f;                    // position easing rate (1/s)

  void OnStart() override;
  void OnLateFrame() override;

  // Puts the camera at its resting place behind the target at once.
  void Snap();

 private:
  void Place(float blend);
};

}  // namespace content
