/*
 * Alternates between two states, on foot and in a car, by switching its own object off and on. On
 * foot, OnFrame turns input into movement, body yaw and camera pitch. TryEnterCar, raised by the
 * input's event, deactivates the character, hands the car to the player object and subscribes to
 * its OnExitAction; OnExitFromCar ends that subscription, places the character and activates it
 * again. One camera serves both states and is moved between two holders by ParentCamera.
 */
#include "game/player/simple_character_controller.h"

#include "engine/audio/audio_listener.h"
#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/core/quaternion.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/raycast_hit.h"
#include "engine/render/camera.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/template.h"
#include "game/camera/camera_controller.h"
#include "game/core/settings.h"
#include "game/player/character_input.h"
#include "game/player/player_controller.h"
#include "game/vehicle/car_controller.h"

namespace game {

using engine::Quaternion;
using engine::Vector3;

void SimpleCharacterController::OnStart() {
  characterController_ = GetComponent<engine::CharacterController>();
  // Without its controls the character cannot do anything: say so once and subscribe to nothing.
  if (CharacterInput* input = Input.get())
    enterSubscription_ = input->OnEntrerInCar.Subscribe(this, [this] { TryEnterCar(); });
  else
    engine::Log::Error("Input for CharacterController is null");
  if (!Camera) FindOrMakeCamera();
  if (CameraParent) ParentCamera(CameraParent.get());
  if (!GetComponent<engine::AudioListener>()) object().AddComponent<engine::AudioListener>();
}

// Tries four sources in turn: the runtime's main camera, a scene camera tagged "MainCamera", the
// settings' template and finally a bare new object. The last step adds the component when the
// object has none, so Camera is set in every case.
void SimpleCharacterController::FindOrMakeCamera() {
  engine::Camera* camera = engine::Camera::main(runtime());
  if (!camera)
    for (engine::Camera* c : scene().FindAll<engine::Camera>(true))
      if (c->object().CompareTag("MainCamera")) {
        camera = c;
        break;
      }
  if (!camera) {
    engine::SceneObject* made = nullptr;
    if (const engine::Template& tmpl = B::ResourcesSettings(runtime()).VeloMainCamera) made = scene().Instantiate(tmpl);
    if (!made) made = &scene().CreateObject("MainCamera");
    made->SetTag("MainCamera");
    camera = made->GetComponentInChildren<engine::Camera>(true);
    if (!camera) camera = &made->AddComponent<engine::Camera>();
  }
  Camera = camera;
}

void SimpleCharacterController::ParentCamera(engine::Transform* holder) {
  engine::Camera* camera = Camera.get();
  if (!camera || !holder) return;
  engine::Transform& t = camera->transform();
  t.SetParent(holder, true);
  // The local pose is reset after the parent is set, so the camera sits exactly on the holder and
  // looks along it, whatever its pose was before.
  t.SetLocalPosition(Vector3::Zero());
  t.SetLocalRotation(Quaternion::Identity());
}

void SimpleCharacterController::OnEnable() {
  if (CharacterInput* input = Input.get()) input->object().SetActive(true);
}

void SimpleCharacterController::OnDisable() {
  if (CharacterInput* input = Input.get())
    if (&input->object() != &object()) input->object().SetActive(false);
  // Matches the level camera that ParentCamera leaves on return; an old angle would make the view
  // jump on the first frame.
  cameraVerticalAngle_ = 0.0f;
}

void SimpleCharacterController::OnDestroy() {
  if (CharacterInput* input = Input.get()) input->OnEntrerInCar.Unsubscribe(enterSubscription_);
  if (PlayerController* player = exitSource_.get()) player->OnExitAction.Unsubscribe(exitSubscription_);
}

void SimpleCharacterController::OnFrame() {
  const CharacterInput* input = Input.get();
  if (!input) return;
  const engine::Vector2 move = input->MoveInput(), view = input->ViewInput();
  if (engine::CharacterController* cc = characterController_.get())
    cc->SimpleMove((transform().forward() * move.y + transform().right() * move.x) * MaxSpeed);
  // Yaw turns the whole body while pitch turns only the camera, so looking up or down does not
  // tilt the walking direction.
  transform().SetRotation(transform().rotation() * Quaternion::AngleAxis(view.x, Vector3::Up()));
  // The angle is accumulated here and clamped: at 40 degrees, a view.y of -10 would give 50 and
  // stops at 45.
  cameraVerticalAngle_ = engine::math::Clamp(cameraVerticalAngle_ - view.y, -kMaxPitch, kMaxPitch);
  if (engine::Camera* camera = Camera.get())
    camera->transform().SetLocalRotation(Quaternion::AngleAxis(cameraVerticalAngle_, Vector3::Right()));
}

void SimpleCharacterController::TryEnterCar() {
  if (!PlayerControllerForCar) PlayerControllerForCar = PlayerController::GetOrCreatePlayerController(runtime());
  PlayerController* player = PlayerControllerForCar.get();
  if (!CameraParentInCar && player)
    if (CameraController* rig = player->GetComponentInChildren<CameraController>(true))
      CameraParentInCar = rig->CameraParentTransform;
  engine::Camera* camera = Camera.get();
  engine::PhysicsWorld* world = engine::PhysicsSystem::WorldOf(scene());
  if (!camera || !world || !player) return;

  const engine::Transform& eye = camera->transform();
  const std::optional<engine::RaycastHit> hit = world->Raycast(eye.position(), eye.forward(), kEnterReach);
  // The ray may hit a collider on a child part of the car, so the controller is looked up through
  // the parents.
  CarController* car = hit && hit->collider ? hit->collider->GetComponentInParent<CarController>() : nullptr;
  if (!car) return;

  // Every check is done by now, so a failed attempt leaves the character walking. OnDisable also
  // puts the walking controls away before driving starts.
  object().SetActive(false);
  player->EnterInCar(car);
  // Drops the subscription of an earlier entry first, so that one exit does not run OnExitFromCar
  // twice.
  if (PlayerController* previous = exitSource_.get()) previous->OnExitAction.Unsubscribe(exitSubscription_);
  exitSubscription_ = player->OnExitAction.Subscribe(this, [this](CarController* left) { OnExitFromCar(left); });
  exitSource_ = player;
  ParentCamera(CameraParentInCar.get());
}

void SimpleCharacterController::OnExitFromCar(CarController* car) {
  // Each entry subscribes anew, so this one is over as soon as it has fired.
  if (PlayerController* player = exitSource_.get()) player->OnExitAction.Unsubscribe(exitSubscription_);
  exitSource_ = nullptr;
  if (!car) return;
  const engine::CharacterController* cc = characterController_.get();
  const float radius = cc ? cc->radius : 0.0f, height = cc ? cc->height : 0.0f;
  const engine::Transform& c = car->transform();
  // Half the car's width plus the capsule's radius clears the body: with extents.x 1.0 and radius
  // 0.3 the character stands 1.3 m from the car's centre line. A wheel at negative local x flips
  // this to the left.
  Vector3 side = c.right() * (car->Bounds().extents.x + radius);
  // Out on the steering-wheel side.
  if (const engine::Transform* wheel = car->SteerWheel.get(); wheel && wheel->localPosition().x < 0.0f) side = -side;
  transform().SetPosition(c.position() + side + Vector3::Up() * (height * 0.5f));
  Vector3 forward = c.forward();
  // Without the vertical part the character stands upright even when the car is parked on a slope.
  forward.y = 0.0f;
  transform().SetRotation(Quaternion::LookRotation(forward, Vector3::Up()));
  // Activated only after it has been placed, so the character does not appear at the spot where it
  // got in.
  object().SetActive(true);
  if (!Camera) Camera = engine::Camera::main(runtime());
  ParentCamera(CameraParent.get());
}

}  // namespace game
