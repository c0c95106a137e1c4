#pragma once
// The player on foot: walks a capsule with the engine's character controller, turns with the look
// input and pitches its first-person camera, gets into the car in front of the camera (binding the
// player object to it) and comes back beside that car, on the steering-wheel side, when the player
// leaves it. Walking, the camera sits on CameraParent; driving, in the player's camera rig.
#include "engine/run/event.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace engine {
class Camera;
class CharacterController;
class Transform;
}  // namespace engine

namespace game {

class CarController;
class CharacterInput;
class PlayerController;

class SimpleCharacterController : public engine::Component {
 public:
  static constexpr float kEnterReach = 2.0f;  // m from the camera to a car that can be entered
  static constexpr float kMaxPitch = 45.0f;   // deg of camera pitch either way

  engine::Ref<engine::Camera> Camera;                    // the player's camera; found or made on the first frame
  engine::Ref<engine::Transform> CameraParent;           // the camera anchor at the eyes (required)
  engine::Ref<engine::Transform> CameraParentInCar;      // the camera holder while driving; found when first needed
  engine::Ref<CharacterInput> Input;                     // the walking controls (required)
  float MaxSpeed = 5.0f;                                 // m/s at full movement input
  engine::Ref<PlayerController> PlayerControllerForCar;  // found or made when first needed

  void OnStart() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnFrame() override;
  void OnDestroy() override;

  // Gets into the car whose collider the camera looks at within kEnterReach; nothing otherwise.
  void TryEnterCar();
  // Back on foot beside `car`, on its steering-wheel side, facing along it.
  void OnExitFromCar(CarController* car);

  float CameraVerticlaAngle() const { return cameraVerticalAngle_; }  // deg, within +-kMaxPitch

 private:
  void ParentCamera(engine::Transform* holder);
  void FindOrMakeCamera();

  engine::Ref<engine::CharacterController> characterController_;
  float cameraVerticalAngle_ = 0.0f;
  engine::SubscriptionId enterSubscription_ = 0;
  engine::SubscriptionId exitSubscription_ = 0;
  engine::Ref<PlayerController> exitSource_;  // the player object OnExitFromCar listens to
};

}  // namespace game
