/*
 * Turns the bound car's motion and the look input into poses for the pivots and the holder.
 * Binding subscribes to the car, puts the rig on it and restores the saved view; an immediate
 * switch of view sets localCameraPos_ and rayDistance_, the resting pose that later frames work
 * from. Physics steps feed carSpeedDelta_. OnLateFrame then sets rotation, pivots, follow point
 * and field of view, and only after that lets CheckObstacles place the holder and
 * ApplyGForceOffset shift it. During a glide SoftMoveRoutine moves the holder instead, and
 * OnLateFrame leaves it alone.
 */
#include "game/camera/camera_controller.h"

#include "engine/audio/audio_listener.h"
#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/core/random.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/camera.h"
#include "engine/run/runtime.h"
#include "engine/run/time.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/storage/key_value_store.h"
#include "game/core/settings.h"
#include "game/flow/player_data.h"
#include "game/player/car_controller_input.h"
#include "game/vehicle/car_controller.h"
#include "game/vehicle/trailer_controller.h"
#include "game/vehicle/wheel.h"

namespace game {

using engine::Quaternion;
using engine::Vector3;
namespace math = engine::math;

namespace {
constexpr float kObstacleRayStart = 0.2f;  // m: the probe starts clear of the car's centre
}  // namespace

// The index can be -1 (no views) or lie past a shortened list, so callers must handle null.
const CameraPreset* CameraController::ActivePreset() const {
  if (activePresetIndex_ < 0 || activePresetIndex_ >= static_cast<int>(CameraPresets.size())) return nullptr;
  return &CameraPresets[static_cast<size_t>(activePresetIndex_)];
}

bool CameraController::InSoftMove() const {
  return softMove_ && IsRunning(softMove_);
}

void CameraController::OnCreate() {
  // Init turns the marker objects into stored poses, so it has to run before UpdateActiveCamera
  // reads a pose. No car is needed here: an unbound size of 0 is clamped to the preset's range.
  for (CameraPreset& preset : CameraPresets) preset.Init();
  if (CameraPresets.empty()) engine::Log::Error("[{0}] CameraController without camera presets", name());
  activePresetIndex_ = 0;
  UpdateActiveCamera(true);
}

void CameraController::OnStart() {
  InitializePlayer::OnStart();
  if (CarControllerInput* input = UserControl.get()) {
    // The input is remembered apart from UserControl, so OnDestroy unsubscribes from the object
    // that was really subscribed to even if UserControl has been reassigned since.
    subscribedInput_ = input;
    changeViewSub_ = input->OnChangeViewAction.Subscribe(this, [this] { SetNextCamera(); });
  }
}

void CameraController::OnDestroy() {
  if (CarControllerInput* input = subscribedInput_.get()) input->OnChangeViewAction.Unsubscribe(changeViewSub_);
  subscribedInput_.Reset();
  UnsubscribeVehicle();
}

void CameraController::UnsubscribeVehicle() {
  if (CarController* car = subscribedCar_.get()) car->OnConnectTrailer.Unsubscribe(trailerSub_);
  if (VehicleController* vehicle = subscribedVehicle_.get()) vehicle->AfterResetVehicleAction.Unsubscribe(resetSub_);
  subscribedCar_.Reset();
  subscribedVehicle_.Reset();
}

bool CameraController::Initialize(VehicleController* vehicle) {
  // Drops the handlers on the previous car first; otherwise binding a second car would leave the
  // first one still driving this camera.
  UnsubscribeVehicle();
  if (!InitializePlayer::Initialize(vehicle) || !Car()) return IsInitialized();
  CarController* car = Car();
  // A point cached earlier in this frame may belong to another car; -1 matches no frame, so
  // TargetPoint works it out afresh.
  currentFrame_ = -1;

  subscribedCar_ = car;
  trailerSub_ = car->OnConnectTrailer.Subscribe(this, [this] { SoftMoveCamera(); });
  subscribedVehicle_ = vehicle;
  resetSub_ = vehicle->AfterResetVehicleAction.Subscribe(this, [this] { AfterResetVehicle(); });

  targetHorizontalRotation_ = targetVerticalRotation_ = 0;
  if (HorizontalRotation) HorizontalRotation->SetLocalRotation(Quaternion::Identity());
  if (VerticalRotation) VerticalRotation->SetLocalRotation(Quaternion::Identity());
  transform().SetPositionAndRotation(TargetPoint(), car->transform().rotation());
  // Starting from the car's present speed makes the first step see no change; starting from 0
  // would read a moving car as one huge acceleration and jolt the camera back.
  prevCarSpeed_ = car->CurrentSpeed();
  carSpeedDelta_ = 0;

  if (!MainCamera) FindOrMakeCamera();
  if (engine::Camera* camera = MainCamera.get()) preInitializedFOV_ = camera->fieldOfView;

  // The preset list may have been shortened since the index was saved.
  const int count = static_cast<int>(CameraPresets.size());
  activePresetIndex_ = count > 0 ? ReadIndex(runtime().store(), CameraIndexKey(playerIndex_), count) : 0;
  UpdateActiveCamera(true);
  return IsInitialized();
}

void CameraController::Uninitialize() {
  UnsubscribeVehicle();
  if (engine::Camera* camera = MainCamera.get()) camera->fieldOfView = preInitializedFOV_;
  // Stops a running glide so that it cannot go on moving the holder after the car is released.
  StopSequence(softMove_);
  InitializePlayer::Uninitialize();
}

// Tries the engine's main camera, then one tagged "MainCamera", then builds one from the template,
// and last makes a bare camera. A camera that is found is only stored; parenting and a zeroed pose
// are for one made here.
void CameraController::FindOrMakeCamera() {
  engine::Camera* camera = engine::Camera::main(runtime());
  if (!camera) {
    for (engine::Camera* c : scene().FindAll<engine::Camera>(true))
      if (c->object().CompareTag("MainCamera")) {
        camera = c;
        break;
      }
  }
  if (!camera) {
    engine::Transform* holder = CameraParentTransform ? CameraParentTransform.get() : &transform();
    engine::SceneObject* made = nullptr;
    const engine::Template& tmpl = B::ResourcesSettings(runtime()).VeloMainCamera;
    if (tmpl) made = scene().Instantiate(tmpl, holder);
    // The template may hold no camera at all; adding one here means the lookup at the end has
    // something to find.
    if (made && !made->GetComponentInChildren<engine::Camera>(true)) made->AddComponent<engine::Camera>();
    if (!made) {
      // No camera template either: a bare camera still lets the player see the car.
      made = &scene().CreateObject("MainCamera", holder);
      made->AddComponent<engine::Camera>();
      made->AddComponent<engine::AudioListener>();
    }
    made->SetTag("MainCamera");
    // With a zero local pose the camera sits exactly on the holder, so moving the holder is all
    // the rest of the code needs to do.
    made->transform().SetParent(holder, false);
    made->transform().SetLocalPosition(Vector3::Zero());
    made->transform().SetLocalRotation(Quaternion::Identity());
    camera = made->GetComponentInChildren<engine::Camera>(true);
  }
  MainCamera = camera;
}

float CameraController::TargetSize() const {
  const CarController* car = Car();
  if (!car) return 0;
  // The camera pulls back to show a towed trailer too.
  const TrailerController* trailer = car->ConnectedTrailer();
  return car->Size() + (trailer ? trailer->Size() : 0.0f);
}

void CameraController::UpdateActiveCamera(bool fastCameraRotation) {
  const int count = static_cast<int>(CameraPresets.size());
  if (count == 0) {
    activePresetIndex_ = -1;
    return;
  }
  if (activePresetIndex_ < 0 || activePresetIndex_ >= count) activePresetIndex_ = 0;
  // A change of view can move the follow point between the body centre and the seat anchor within
  // one frame, so the cached point is dropped.
  currentFrame_ = -1;
  const CameraPreset& preset = CameraPresets[static_cast<size_t>(activePresetIndex_)];
  VehicleController* vehicle = Vehicle();

  // Passes over a first-person view when the car has no seat anchor. SetNextCamera comes back here
  // through SoftMoveCamera, and presetSkipDepth_ bounds that recursion: with two such views,
  // starting at 0, it goes to 1, back to 0, and then stops at depth 2. The skip also saves the
  // view it lands on and glides there, even when the caller asked for an immediate switch.
  if (preset.IsFirstPerson && vehicle && !vehicle->FirstPersonCameraPos) {
    if (presetSkipDepth_ < count) {
      ++presetSkipDepth_;
      SetNextCamera();
      --presetSkipDepth_;
      return;
    }
    // Every view is first person and the car has no seat anchor: one pass is enough to know; the
    // view stays here and follows the car's centre.
    if (!loggedNoPresetFits_)
      engine::Log::Error("[{0}] Every camera preset is first person and {1} has no FirstPersonCameraPos", name(),
                         vehicle->name());
    loggedNoPresetFits_ = true;
  }
  // Without an immediate switch the holder stays where it is, which gives SoftMoveRoutine its
  // starting pose.
  if (!fastCameraRotation) return;

  if (preset.EnableRotation) {
    targetHorizontalRotation_ = targetVerticalRotation_ = 0;
    if (HorizontalRotation) HorizontalRotation->SetLocalRotation(Quaternion::Identity());
    if (VerticalRotation) VerticalRotation->SetLocalRotation(Quaternion::Identity());
  }
  const float size = TargetSize();
  engine::Transform* holder = CameraParentTransform.get();
  if (preset.IsFirstPerson) {
    if (holder) holder->SetLocalPosition(Vector3::Zero()), holder->SetLocalRotation(Quaternion::Identity());
    // With a ray length of 0 CheckObstacles casts no probe, as the camera sits inside the car.
    rayDistance_ = 0;
    localCameraPos_ = Vector3::Zero();
  } else {
    localCameraPos_ = preset.GetLocalPosition(size);
    if (holder) holder->SetLocalPosition(localCameraPos_), holder->SetLocalRotation(preset.GetLocalRotation(size));
    rayDistance_ = localCameraPos_.magnitude();
  }
}

void CameraController::SetNextCamera() {
  const int count = static_cast<int>(CameraPresets.size());
  if (count == 0) return;
  // Wraps at the end of the list: with 3 views, index 2 goes to 0. An index of -1 also goes to 0.
  activePresetIndex_ = activePresetIndex_ + 1 >= count || activePresetIndex_ < -1 ? 0 : activePresetIndex_ + 1;
  // Only first-person views move the yaw pivot sideways, so the offset has to be cleared here or
  // it would stay on in the next third-person view.
  limitedHorizontalRotation_ = 0;
  if (HorizontalRotation) HorizontalRotation->SetLocalPosition(Vector3::Zero());
  Write(runtime().store(), CameraIndexKey(playerIndex_), activePresetIndex_);
  SoftMoveCamera(true);
}

void CameraController::SoftMoveCamera(bool needCheckObstacles) {
  UpdateActiveCamera(false);
  // At most one glide may run, since two would pull the holder towards different poses. The new
  // one starts from wherever the old one left the holder.
  StopSequence(softMove_);
  softMove_ = StartSequence(SoftMoveRoutine(needCheckObstacles));
}

engine::Sequence CameraController::SoftMoveRoutine(bool needCheckObstacles) {
  const CameraPreset* preset = ActivePreset();
  if (!preset || !CameraParentTransform) co_return;
  const float size = TargetSize();
  // The goal is fixed when the glide starts. If the car's size changes later, as when a trailer is
  // hooked up, a new glide is needed to reach the new pose.
  const Vector3 targetPosition = preset->GetLocalPosition(size);
  const Quaternion targetRotation = preset->GetLocalRotation(size);
  // The glide keeps its own position and rotation because the holder is also displaced by
  // obstacles, shake and acceleration; reading it back each turn would mix those into the path.
  Vector3 position = CameraParentTransform->localPosition();
  Quaternion rotation = CameraParentTransform->localRotation();
  for (;;) {
    // The holder is looked up again each turn because it may have been destroyed while the
    // sequence was waiting.
    engine::Transform* holder = CameraParentTransform.get();
    if (!holder) co_return;
    if (position == targetPosition && rotation == targetRotation) {
      // Clearing the handle makes InSoftMove false, which hands the obstacle check and the
      // acceleration offset back to OnLateFrame.
      softMove_ = {};
      rayDistance_ = holder->localPosition().magnitude() + DistanceToObstacle;
      co_return;
    }
    // At the default speed of 5 a 0.02 s frame covers a tenth of the remaining way, so the glide
    // slows as it nears the goal. A frame of 0.2 s or longer covers it all, with the position
    // clamped against overshooting.
    const float fraction = time().deltaTime() * ChangeCameraSpeed;
    position = Vector3::Lerp(position, targetPosition, math::Clamp01(fraction));
    rotation = Quaternion::Lerp(rotation, targetRotation, fraction);
    holder->SetLocalPosition(position);
    holder->SetLocalRotation(rotation);
    localCameraPos_ = position;
    rayDistance_ = position.magnitude() + DistanceToObstacle;
    if (!needCheckObstacles || !CheckObstacles()) ApplyGForceOffset();
    co_await engine::EndOfFrame{};
  }
}

// The followed point is worked out once per frame and shared by later callers; code that moves the
// car or changes the view must set currentFrame_ to -1. Without a car or its body it returns the
// rig's own position, uncached, so the rig stays put.
Vector3 CameraController::TargetPoint() {
  const std::int64_t frame = time().frameCount();
  if (currentFrame_ == frame) return targetPoint_;
  CarController* car = Car();
  if (!car || !car->RB()) return transform().position();
  const CameraPreset* preset = ActivePreset();
  if (preset && preset->IsFirstPerson && car->FirstPersonCameraPos)
    targetPoint_ = car->FirstPersonCameraPos->position();
  else
    targetPoint_ = car->transform().TransformPoint(car->Bounds().center);
  currentFrame_ = frame;
  return targetPoint_;
}

void CameraController::OnStep() {
  const CarController* car = Car();
  const CameraPreset* preset = ActivePreset();
  if (!car || !preset) return;
  const float speed = car->CurrentSpeed();
  // Moves the smoothed value part of the way to this step's speed change. With GForceLerp 0.1 and
  // a smoothed value of 0, a gain of 0.5 in one step gives 0.05.
  carSpeedDelta_ += ((speed - prevCarSpeed_) - carSpeedDelta_) * math::Clamp01(preset->GForceLerp);
  prevCarSpeed_ = speed;
}

// Blends world up with the mean contact normal of the grounded wheels; with no wheel on the ground
// it is plain world up. A mean tilt of 60 deg gives (60 - 30) / 60 = 0.5, half of each. A car must
// be bound.
Vector3 CameraController::GroundUp() const {
  Vector3 sum;
  int grounded = 0;
  for (const engine::Ref<Wheel>& wheel : Car()->Wheels) {
    if (!wheel || !wheel->IsGrounded()) continue;
    sum += wheel->GetHit().normal;
    ++grounded;
  }
  if (grounded == 0) return Vector3::Up();
  const Vector3 mean = sum / static_cast<float>(grounded);
  const float angle = Vector3::Angle(mean, Vector3::Up());
  // Slopes under 30 deg keep the horizon level; from 90 deg on (loops, walls) the view follows the surface.
  return Vector3::Lerp(Vector3::Up(), mean, math::Clamp01((angle - 30.0f) / 60.0f));
}

Quaternion CameraController::FollowRotation(const CameraPreset& preset) const {
  const CarController* car = Car();
  const engine::Transform& body = car->transform();
  if (preset.IsFirstPerson && car->FirstPersonCameraPos) return car->FirstPersonCameraPos->rotation();
  if (preset.OnlyYRotation) {
    Vector3 forward = body.forward();
    forward.y = 0;
    // A car pointing straight up or down has no heading once flattened, so the rig keeps its
    // present rotation.
    return forward.sqrMagnitude() > 1e-8f ? Quaternion::LookRotation(forward, Vector3::Up()) : transform().rotation();
  }
  const Vector3 velocity = car->RB() ? car->RB()->velocity() : Vector3::Zero();
  const Vector3 flat(velocity.x, 0, velocity.z);
  // In the air the view follows the flight path rather than a tumbling body. The flat speed test
  // rules out a nearly vertical fall, where the velocity gives no usable heading.
  if (!car->VehicleIsGrounded() && car->CurrentSpeed() > 1 && flat.sqrMagnitude() > 0.1f)
    return Quaternion::LookRotation(velocity, Vector3::Up());
  return Quaternion::LookRotation(body.forward(), GroundUp());
}

// Picks the yaw and pitch that the pivots ease towards. A drag comes first, then the hold time
// after it, and only then the automatic look for drifting and reversing.
void CameraController::UpdateLookTargets(const CameraPreset& preset, float dt) {
  CarController* car = Car();
  const Vector3 velocity = car->RB() ? car->RB()->velocity() : Vector3::Zero();
  const float flatSqr = Vector3(velocity.x, 0, velocity.z).sqrMagnitude();
  engine::Vector2 delta;
  if (CarControllerInput* input = UserControl.get()) {
    delta = input->ViewDelta();
    manualRotation_ = input->ManualCameraRotation();
  }
  if (manualRotation_) {
    // A drag that begins during the hold time carries on from the held angles; one that begins
    // later starts from straight ahead.
    if (timerAfterMouseMove_ <= 0) targetHorizontalRotation_ = targetVerticalRotation_ = 0;  // a new drag
    targetHorizontalRotation_ += delta.x;
    targetVerticalRotation_ =
        math::Clamp(targetVerticalRotation_ - delta.y, preset.MinVerticalAngle, preset.MaxVerticalAngle);
    timerAfterMouseMove_ = DellayAfterMouseMove;
  } else if (timerAfterMouseMove_ > 0) {
    // The hold time runs down only while the car moves, so a look around a parked car stays as
    // long as it is parked.
    if (car->CurrentSpeed() > 1) timerAfterMouseMove_ -= dt;
  } else {
    // Nearly at rest (flat speed below about 0.32) or off the ground, the view returns to straight
    // ahead. Between that speed and 1 in a forward gear neither later branch applies and the last
    // yaw is kept.
    if (!(flatSqr > 0.1f && car->VehicleIsGrounded())) {
      targetHorizontalRotation_ = 0;
    } else if (car->CurrentGear() < 0) {
      const bool seatOnRight =
          preset.IsFirstPerson && car->FirstPersonCameraPos && car->FirstPersonCameraPos->localPosition().x > 0;
      targetHorizontalRotation_ = seatOnRight ? -180.0f : 180.0f;  // look back over the inner shoulder
    } else if (car->CurrentSpeed() > 1) {
      targetHorizontalRotation_ = preset.DriftYaw(car->VelocityAngle());
    }
    targetVerticalRotation_ = 0;
  }
}

void CameraController::OnLateFrame() {
  CarController* car = Car();
  const CameraPreset* active = ActivePreset();
  if (!car || !active) return;
  const CameraPreset& preset = *active;
  const float dt = time().deltaTime();
  // The pivots ease by unscaled time and so keep their pace when game time is slowed, while the
  // root, the field of view and the shake follow game time.
  const float realDt = time().unscaledDeltaTime();
  engine::Transform& root = transform();

  if (!preset.EnableRotation) {
    targetHorizontalRotation_ = targetVerticalRotation_ = 0;
    root.SetRotation(Quaternion::Lerp(root.rotation(), Quaternion::Identity(), preset.SetRotationSpeed * dt));
  } else {
    UpdateLookTargets(preset, dt);
    root.SetRotation(Quaternion::Lerp(root.rotation(), FollowRotation(preset), preset.SetRotationSpeed * dt));
  }

  if (engine::Transform* yaw = HorizontalRotation.get()) {
    if (preset.IsFirstPerson) {
      const float limit = preset.LookingBackLimitAngle;
      const float target = math::Clamp(targetHorizontalRotation_, -limit, limit);
      // The angle is eased as a plain number, so the head turns through the front on the side
      // given by the sign; a rotation blend would take the shortest arc. With a limit of 120 a
      // target of -180 becomes -120, the share is -1 and the pivot shifts by the full offset to
      // the negative side.
      limitedHorizontalRotation_ =
          math::Lerp(limitedHorizontalRotation_, target, math::Clamp01(realDt * preset.SetRotationSpeed));
      yaw->SetLocalRotation(Quaternion::AngleAxis(limitedHorizontalRotation_, Vector3::Up()));
      const float share = limit != 0 ? limitedHorizontalRotation_ / limit : 0.0f;
      yaw->SetLocalPosition(Vector3(preset.LookingBackXOffset * share, 0, 0));
    } else {
      yaw->SetLocalRotation(Quaternion::Lerp(yaw->localRotation(), Quaternion::Euler(0, targetHorizontalRotation_, 0),
                                             realDt * preset.SetRotationSpeed));
    }
  }
  if (engine::Transform* pitch = VerticalRotation.get())
    pitch->SetLocalRotation(Quaternion::Lerp(pitch->localRotation(), Quaternion::Euler(targetVerticalRotation_, 0, 0),
                                             realDt * preset.SetRotationSpeed));

  const float speed = car->CurrentSpeed();
  const float speedFactor = CameraPreset::SpeedFactor(speed);
  Vector3 position = TargetPoint();
  // Moves the followed point ahead of the car as speed grows: a multiplier of 2 at speed 50 gives
  // 2 * 0.5 = 1 along the car's forward axis.
  if (preset.VelocityMultiplier > 0) position += car->transform().forward() * (preset.VelocityMultiplier * speedFactor);
  root.SetPosition(position);

  if (engine::Camera* camera = MainCamera.get()) {
    const float boost = car->InBoost() ? math::Clamp01(car->CurrentAcceleration()) : 0.0f;
    camera->fieldOfView =
        math::Lerp(camera->fieldOfView, preset.TargetFOV(speed, boost), math::Clamp01(preset.ChangeFovSpeed * dt));
  }

  // The root and pivots must be in place by now, because the probe runs from the root towards the
  // holder. When the camera was pulled in the offset is left out, as it could push the camera back
  // into the wall.
  if (!InSoftMove() && !CheckObstacles()) ApplyGForceOffset();
  UpdateShake(dt);
}

bool CameraController::CheckObstacles() {
  const CameraPreset* preset = ActivePreset();
  engine::Transform* holder = CameraParentTransform.get();
  if (!preset || !holder) return false;
  hit_ = {};
  if (preset->CheckObstacles) {
    const Vector3 origin = transform().position();
    // Only the direction comes from the holder's present place. The length comes from
    // rayDistance_, so a camera already pulled in still probes the whole way out and returns once
    // the wall is gone.
    const Vector3 toCamera = holder->position() - origin;
    const float distance = toCamera.magnitude();
    const float length = rayDistance_ - kObstacleRayStart;
    engine::PhysicsWorld* world = distance > 1e-5f && length > 0 ? engine::Physics::Of(*this) : nullptr;
    if (world) {
      const Vector3 direction = toCamera / distance;
      const engine::RigidBody* own = Car() ? Car()->RB() : nullptr;
      const int count = world->RaycastAll(origin + direction * kObstacleRayStart, direction, length, hits_,
                                          ObstacleMask, engine::QueryTriggers::Ignore, own);
      // The nearest hit is found by comparison, so the order in which the hits are returned
      // doesn't matter.
      float nearest = math::kInfinity;
      for (int i = 0; i < count; ++i) {
        const engine::RaycastHit& h = hits_[static_cast<size_t>(i)];
        // Bodies that move (other cars) never pull the camera in, nor do trigger volumes.
        if (!h.collider || h.collider->isTrigger || h.collider->attachedRigidbody()) continue;
        if (h.distance < nearest) nearest = h.distance, hit_ = h;
      }
      if (hit_.collider) {
        holder->SetPosition(Vector3::MoveTowards(hit_.point, origin, DistanceToObstacle));
        return true;
      }
    }
  }
  // Putting the holder back at its resting place also wipes the last frame's acceleration offset,
  // which would otherwise add up from frame to frame.
  holder->SetLocalPosition(localCameraPos_ + currentShakeCameraPos_);
  return false;
}

void CameraController::ApplyGForceOffset() {
  const CameraPreset* preset = ActivePreset();
  engine::Transform* holder = CameraParentTransform.get();
  if (!preset || !holder || !preset->EnableGForceOffset) return;
  const float multiplier = carSpeedDelta_ > 0 ? preset->AccelerationGForceMultiplier : preset->BrakeGForceMultiplier;
  Vector3 local = holder->localPosition();
  // Speeding up gives a positive delta and moves the holder back; braking gives a negative one and
  // moves it forward. A delta of 0.05 with a multiplier of 2 shifts it by 0.1.
  local.z -= carSpeedDelta_ * multiplier;
  holder->SetLocalPosition(local);
}

void CameraController::UpdateShake(float dt) {
  const CameraPreset* preset = ActivePreset();
  if (!preset || !preset->EnableShake) {
    currentShakeCameraPos_ = Vector3::Zero();
    return;
  }
  const float speed = Car() ? Car()->CurrentSpeed() : 0.0f;
  const float range = preset->MaxSpeedForMaxShake - preset->MinSpeedForStartShake;
  // Scales both the size and the pace of the shake. With a start of 20 and a maximum at 120, speed
  // 70 gives 0.5. An empty range means full shake from the start speed on.
  float k = range > 0 ? math::Clamp01((speed - preset->MinSpeedForStartShake) / range) : 1.0f;
  if (speed < preset->MinSpeedForStartShake) {
    targetShakeCameraPos_ = Vector3::Zero();
    k = 1;  // settle back at full shake speed
  } else if (currentShakeCameraPos_ == targetShakeCameraPos_) {
    const float x = random().Range(-preset->ShakeCameraRadius.x, preset->ShakeCameraRadius.x);
    const float y = random().Range(-preset->ShakeCameraRadius.y, preset->ShakeCameraRadius.y);
    targetShakeCameraPos_ = Vector3(k * x, k * y, 0);
  }
  currentShakeCameraPos_ =
      Vector3::MoveTowards(currentShakeCameraPos_, targetShakeCameraPos_, k * preset->ShakeSpeed * dt);
}

void CameraController::AfterResetVehicle() {
  currentFrame_ = -1;  // the car has just moved
  transform().SetPosition(TargetPoint());
  const CameraPreset* preset = ActivePreset();
  // A look that the player is dragging or that is still held survives the reset; otherwise the
  // pivots and the holder go straight to the view's resting pose.
  if (preset && preset->EnableRotation && timerAfterMouseMove_ <= 0) UpdateActiveCamera(true);
}

}  // namespace game
