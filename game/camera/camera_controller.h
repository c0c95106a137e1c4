#pragma once
// The player's camera rig. It follows the bound car through a chain of pivots (root → yaw pivot →
// pitch pivot → camera holder → camera), offers a list of views (CameraPreset) that the player
// cycles, lets the player look around by dragging, swings into drifts and turns round when
// reversing, keeps the camera in front of walls, widens the field of view with speed and boost,
// shakes at speed and lags under acceleration and braking. The chosen view is saved under
// "CameraIndex<player>".
//
// Per physics step it smooths the car's speed change; after all frame updates it places itself; a
// change of view glides the camera over in a soft-move sequence advanced at the end of each frame.
#include <array>
#include <string>
#include <vector>

#include "engine/core/quaternion.h"
#include "engine/core/vector2.h"
#include "engine/core/vector3.h"
#include "engine/physics/layers.h"
#include "engine/physics/raycast_hit.h"
#include "engine/run/event.h"
#include "engine/run/sequence.h"
#include "engine/scene/ref.h"
#include "game/camera/camera_preset.h"
#include "game/player/initialize_player.h"

namespace engine {
class Camera;
class Transform;
}  // namespace engine

namespace game {

class CarControllerInput;

class CameraController : public InitializePlayer {
 public:
  engine::Ref<CarControllerInput> UserControl;           // look input and the change-view event; optional
  std::vector<CameraPreset> CameraPresets;               // the views in cycling order; at least one not first person
  engine::Ref<engine::Transform> HorizontalRotation;     // yaw pivot
  engine::Ref<engine::Transform> VerticalRotation;       // pitch pivot
  engine::Ref<engine::Transform> CameraParentTransform;  // camera holder
  engine::Ref<engine::Camera> MainCamera;                // none: found or made when binding
  float ChangeCameraSpeed = 5;                           // rate of the glide between views (1/s)
  float DellayAfterMouseMove = 5;            // s a manual look is held after letting go (counted above 1 m/s)
  engine::LayerMask ObstacleMask;            // layers that block the camera
  float DistanceToObstacle = 0.1f;           // kept between the camera and a blocking surface (m)
  engine::Vector2 CameraRectSize{1, 0.5f};   // split-screen viewport size; not applied yet
  engine::Vector2 CameraRectPosP1{0, 0.5f};  // split-screen viewport of player 1; not applied yet
  engine::Vector2 CameraRectPosP2{0, 0};     // split-screen viewport of player 2; not applied yet

  void OnCreate() override;
  void OnStart() override;
  void OnDestroy() override;
  void OnStep() override;
  void OnLateFrame() override;

  // Binds to `vehicle`: follows it, takes over the camera and restores the saved view.
  bool Initialize(VehicleController* vehicle) override;
  // Unbinds and gives the camera its field of view back.
  void Uninitialize() override;

  // Next view in list order (wrapping), saved at once, glided to.
  void SetNextCamera();
  // Glides the camera to the active view's pose for the car's present size (e.g. after a trailer
  // was hooked up), pulling it in front of obstacles on the way unless told not to.
  void SoftMoveCamera() { SoftMoveCamera(true); }
  void SoftMoveCamera(bool needCheckObstacles);
  // Selects the view at ActivePresetIndex; `fastCameraRotation` puts the camera there at once.
  void UpdateActiveCamera(bool fastCameraRotation);

  const CameraPreset* ActivePreset() const;  // none before the first view is chosen or without views
  int ActivePresetIndex() const { return activePresetIndex_; }
  int PlayerIndex() const { return playerIndex_; }
  bool InSoftMove() const;
  float TargetHorizontalRotation() const { return targetHorizontalRotation_; }  // deg
  float TargetVerticalRotation() const { return targetVerticalRotation_; }      // deg
  engine::Vector3 CurrentShakeCameraPos() const { return currentShakeCameraPos_; }

 private:
  engine::Vector3 TargetPoint();
  float TargetSize() const;  // car plus trailer (m); 0 unbound
  bool CheckObstacles();     // true when the camera was pulled in
  void ApplyGForceOffset();
  void UpdateShake(float dt);
  void UpdateLookTargets(const CameraPreset& preset, float dt);
  engine::Quaternion FollowRotation(const CameraPreset& preset) const;
  engine::Vector3 GroundUp() const;
  void AfterResetVehicle();
  void FindOrMakeCamera();
  void UnsubscribeVehicle();
  engine::Sequence SoftMoveRoutine(bool needCheckObstacles);

  int activePresetIndex_ = -1;
  int playerIndex_ = 0;
  std::int64_t currentFrame_ = -1;
  engine::Vector3 targetPoint_;
  float timerAfterMouseMove_ = 0;
  bool manualRotation_ = false;
  float targetHorizontalRotation_ = 0;
  float targetVerticalRotation_ = 0;
  float limitedHorizontalRotation_ = 0;
  float carSpeedDelta_ = 0;
  float prevCarSpeed_ = 0;
  float preInitializedFOV_ = 60;
  engine::Vector3 localCameraPos_;
  engine::Vector3 currentShakeCameraPos_;
  engine::Vector3 targetShakeCameraPos_;
  float rayDistance_ = 0;
  engine::RaycastHit hit_;
  std::array<engine::RaycastHit, 4> hits_{};
  engine::SequenceHandle softMove_;

  int presetSkipDepth_ = 0;  // first-person views passed over in the current activation
  bool loggedNoPresetFits_ = false;
  engine::Ref<CarControllerInput> subscribedInput_;
  engine::SubscriptionId changeViewSub_ = 0;
  engine::Ref<CarController> subscribedCar_;
  engine::SubscriptionId trailerSub_ = 0;
  engine::Ref<VehicleController> subscribedVehicle_;
  engine::SubscriptionId resetSub_ = 0;
};

}  // namespace game
