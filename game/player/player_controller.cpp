/*
 * Binding runs through Initialize: the base class binds first, then the InitializeObjects entries,
 * and the vehicle gets its marks and the listener last. Uninitialize stops the engine and clears
 * the marks while the vehicle is still known, unbinds the same parts and then decides about the
 * listener. Two fields carry that decision between calls: rebinding_ says that another binding
 * follows at once, and keptListenerCar_ remembers a car left with its listener until the next
 * successful Initialize. EnterInCar and ExitFromCar wrap the pair, with canExitFromCar_ letting
 * one exit through per entry.
 */
#include "game/player/player_controller.h"

#include "engine/audio/audio_listener.h"
#include "engine/core/log.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/template.h"
#include "engine/scene/transform.h"
#include "game/core/settings.h"
#include "game/feedback/vehicle_sfx.h"
#include "game/vehicle/car_controller.h"

namespace game {

PlayerController* PlayerController::Instance(engine::Runtime& runtime) {
  return runtime.Services().Get<PlayerController>();
}

PlayerController* PlayerController::GetOrCreatePlayerController(engine::Runtime& runtime) {
  if (PlayerController* existing = Instance(runtime)) return existing;
  const ResourcesSettings& resources = B::ResourcesSettings(runtime);
  const bool mobile = GameSettings::IsMobilePlatform(runtime);
  const engine::Template& tmpl = mobile ? resources.PlayerControllerPrefab_ForMobile : resources.PlayerControllerPrefab;
  if (!tmpl) {
    engine::Log::Error("PlayerController: the settings have no {0} player template", mobile ? "mobile" : "desktop");
    return nullptr;
  }
  engine::SceneObject* made = runtime.activeScene().Instantiate(tmpl);
  PlayerController* player = made ? made->GetComponent<PlayerController>() : nullptr;
  if (!player) {
    engine::Log::Error("PlayerController: template {0} carries no PlayerController", tmpl.name());
    // An object made from the wrong template is removed again, so a failed call leaves nothing
    // behind in the scene.
    if (made) runtime.activeScene().Destroy(*made);
    return nullptr;
  }
  runtime.Services().Replace(*player);
  return player;
}

namespace {

// The car is no longer the player's: neither its flag nor its tag says so.
void ReleaseVehicle(VehicleController* vehicle) {
  if (!vehicle) return;
  vehicle->IsPlayerVehicle = false;
  // Only the "Player" tag is taken back; a vehicle that carries another tag keeps it.
  if (vehicle->object().CompareTag("Player")) vehicle->object().SetTag("Untagged");
}

}  // namespace

void PlayerController::OnCreate() {
  runtime().Services().Replace(*this);
}

void PlayerController::OnDestroy() {
  // Clears the marks only: the engine is not stopped here and OnExitAction is not raised.
  ReleaseVehicle(Vehicle());
}

bool PlayerController::Initialize(VehicleController* vehicle) {
  // Read before the base call, which changes the bound state. Uninitialize sees the flag while the
  // old car is being unbound.
  rebinding_ = IsInitialized();
  const bool bound = InitializePlayer::Initialize(vehicle);
  rebinding_ = false;
  if (!bound) {
    scene().Destroy(object());
    return false;
  }
  // The parts follow the player object's own binding, so after a failure none of them has been
  // given the vehicle. Empty entries are skipped.
  for (const engine::Ref<InitializePlayer>& part : InitializeObjects)
    if (InitializePlayer* p = part.get()) p->Initialize(vehicle);
  vehicle->IsPlayerVehicle = true;
  // Level triggers (coins, slow-motion zones, cut cameras) know the player's car by this tag.
  vehicle->object().SetTag("Player");
  CarController* car = Car();
  if (car && NeedAddAudiolistinerToCar)
    if (VehicleSFX* sfx = car->VehicleSFX()) sfx->AddStudioListiner();
  // The listener leaves the kept car only after the new car had its turn to get one. Getting back
  // into the same car leaves its listener in place.
  if (CarController* kept = keptListenerCar_.get(); kept && kept != car)
    if (VehicleSFX* sfx = kept->VehicleSFX()) sfx->RemoveStudioListiner();
  keptListenerCar_ = nullptr;
  return true;
}

void PlayerController::Uninitialize() {
  // Taken before the unbinding, because the engine stop and the listener decision at the end both
  // need the car that is being left.
  engine::Ref<CarController> car = Car();
  if (car) car->StopEngine();
  ReleaseVehicle(Vehicle());
  InitializePlayer::Uninitialize();
  for (const engine::Ref<InitializePlayer>& part : InitializeObjects)
    if (InitializePlayer* p = part.get()) p->Uninitialize();
  // Decided once the player's own parts (the camera and its listener) are off. A rebinding hands the
  // listener straight to the next car.
  if (!car || !NeedAddAudiolistinerToCar) return;
  VehicleSFX* sfx = car->VehicleSFX();
  if (!sfx) return;
  if (rebinding_ || OtherListenerLive(*car)) {
    sfx->RemoveStudioListiner();
  } else {
    keptListenerCar_ = car;
  }
}

bool PlayerController::OtherListenerLive(const VehicleController& car) {
  // The listener on the car's own object does not count, since it is the one about to be removed.
  for (engine::AudioListener* listener : runtime().Enabled<engine::AudioListener>())
    if (listener->IsLive() && &listener->object() != &car.object()) return true;
  return false;
}

void PlayerController::EnterInCar(CarController* car) {
  Initialize(car);
  canExitFromCar_ = true;
}

void PlayerController::ExitFromCar() {
  if (!canExitFromCar_) return;
  // Cleared first, so a second exit (key and on-screen button in one frame) does nothing.
  canExitFromCar_ = false;
  // Remembered before Uninitialize drops the binding. The event comes last, so
  // SimpleCharacterController steps out beside a car that is already stopped and no longer the
  // player's.
  engine::Ref<CarController> left = Car();
  Uninitialize();
  OnExitAction.SafeInvoke(left.get());
}

void PlayerController::SetWorldPos(const engine::Transform& targetPoint) {
  transform().SetPositionAndRotation(targetPoint.position(), targetPoint.rotation());
}

}  // namespace game
