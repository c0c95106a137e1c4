#pragma once
// A cinematic cut: when the player's car enters the zone, the player's camera goes off and the zone's
// own camera (its first child) on; 3 game seconds later the player's camera comes back and the zone
// is gone, so each zone cuts once. A final zone also shows a picture for 4 s; a water zone keeps the
// cinematic camera for good.
//
// The player's camera is looked up when the cut happens (the rig makes it after the level is built):
// the object named "MainCamera(Clone)", else the scene's main camera.
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace engine {
class SceneObject;
}

namespace game {

class CamViewTrigger : public engine::Component {
 public:
  static constexpr float kCutSeconds = 3;    // s of game time before the player's camera returns
  static constexpr float kOrbitSeconds = 4;  // s of game time the final picture stays

  bool isFinalCam = false;                      // the zone ends the level: a picture follows the cut
  engine::Ref<engine::SceneObject> OrbitImage;  // that picture
  bool isWater = false;                         // the cut does not return to the player's camera
  engine::Ref<engine::SceneObject> MainCamera;  // the player's camera, once a cut found it
  engine::Ref<engine::SceneObject> MyCamera;    // this zone's cinematic camera (the first child)

  // Ends a cut.
  void CamReTarget();

  void OnCreate() override;
  void OnStart() override;
  void OnTriggerEnter(engine::Collider& other) override;

 private:
  engine::SceneObject* FindMainCamera() const;
  bool cut_ = false;
};

}  // namespace game
