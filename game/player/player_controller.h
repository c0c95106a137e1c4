#pragma once
// The player object: made once per scene from the platform's template, it owns the per-player
// components (input, camera, dashboard, ...) and binds all of them to one vehicle at once. It also
// gets the player into and out of a car.
#include <vector>

#include "engine/run/event.h"
#include "engine/scene/ref.h"
#include "game/player/initialize_player.h"

namespace engine {
class Runtime;
class Transform;
}  // namespace engine

namespace game {

class PlayerController : public InitializePlayer {
 public:
  std::vector<engine::Ref<InitializePlayer>> InitializeObjects;  // bound and unbound with the player object, in order
  bool NeedAddAudiolistinerToCar = true;                         // move the scene's listener onto the driven car
  engine::Event<CarController*> OnExitAction;                    // raised by ExitFromCar with the car that was left

  // The runtime's player object: the latest one created, while it lives.
  static PlayerController* Instance(engine::Runtime& runtime);
  // Instance(), or a new one from the platform's player template (mobile or desktop) in the active
  // scene. None, with one logged error, when the template is missing or carries no PlayerController.
  static PlayerController* GetOrCreatePlayerController(engine::Runtime& runtime);

  bool CanExitFromCar() const { return canExitFromCar_; }
  // Binds to `car`; from then on ExitFromCar may act (whatever the binding's result).
  void EnterInCar(CarController* car);
  // Once per EnterInCar: unbinds and raises OnExitAction with the car that was left.
  void ExitFromCar();
  // Copies the target's world position and rotation.
  void SetWorldPos(const engine::Transform& targetPoint);

  // Binds every InitializeObjects entry too, marks the vehicle as the player's and, with
  // NeedAddAudiolistinerToCar, gives the car the listener. A failed binding destroys the player object.
  bool Initialize(VehicleController* vehicle) override;
  // Stops the car's engine, clears the player mark, unbinds this and every InitializeObjects entry,
  // and takes the listener off the car. Some listener always stays: when nothing else would hear
  // (no camera of the player's left, no character yet), the car keeps its own until the player binds
  // again.
  void Uninitialize() override;

  void OnCreate() override;
  void OnDestroy() override;

 private:
  // A listener other than the car's is live.
  bool OtherListenerLive(const VehicleController& car);

  bool canExitFromCar_ = false;
  bool rebinding_ = false;                     // inside Initialize's unbinding of the previous car
  engine::Ref<CarController> keptListenerCar_;  // the left car that still carries the listener

};

}  // namespace game
