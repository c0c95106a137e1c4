#pragma once
// Throws the driver out of the car in a hard crash: when one contact changes the car's speed by
// EjectDeltaV or more in a step (a wall or a tree, not a cone knocked flying), the shown driver
// leaves the seat above the roof as a rag-doll, keeping the speed the car had before the hit. Once
// per car.
#include "engine/core/vector3.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace engine {
struct Collision;
class SceneObject;
}  // namespace engine

namespace game {

class CarCharacterController;
class VehicleController;

class DriverEjector : public engine::Component {
 public:
  float EjectDeltaV = 7;       // m/s of the car's speed taken by one contact in one step
  float LiftAboveRoof = 0.6f;  // m above the car's bounds the driver is put, clear of the body
  float LostBelow = 100;       // m under the point of ejection at which a body that fell off the world is removed
  float UpwardSpeed = 3;       // m/s added upwards, so the body arcs out

  engine::Ref<CarCharacterController> Seat;  // the car's driver seat

  bool Ejected() const { return ejected_; }
  engine::SceneObject* Ragdoll() const { return ragdoll_.get(); }
  // Throws the driver out now.
  void Eject();

  void OnStart() override;
  void OnStep() override;

 private:
  void OnCollision(VehicleController& vehicle, const engine::Collision& collision);

  engine::Vector3 lastVelocity_;  // the car's velocity at the end of the previous step (m/s)
  engine::Ref<engine::SceneObject> ragdoll_;
  float ejectedAtY_ = 0;  // world height of the ejection (m)
  bool ejected_ = false;
};

}  // namespace game
