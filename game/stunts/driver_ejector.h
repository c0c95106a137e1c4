#pragma once
// Throws the driver out of the car in a hard crash: when the car hits something at EjectSpeed or
// more, the shown driver leaves the seat above the roof as a rag-doll, keeping the speed the car had
// before the hit. Once per car.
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
  float EjectSpeed = 16;       // m/s of closing speed in the contact (about 58 km/h)
  float LiftAboveRoof = 0.6f;  // m above the car's bounds the driver is put, clear of the body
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
  bool ejected_ = false;
};

}  // namespace game
