/*
 * Watches the car's collisions and turns the seated driver into a flying rag-doll when one hit is
 * hard enough. OnStart subscribes to the vehicle's collision event, OnStep keeps a velocity
 * sample, and OnCollision compares the hit with the threshold and calls Eject. After the ejection
 * OnStep also watches the body's height and destroys it once it has fallen too far.
 */
#include "game/stunts/driver_ejector.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/physics/collision.h"
#include "engine/physics/rigid_body.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "game/stunts/car_character_controller.h"
#include "game/stunts/ragdoll_off_on.h"
#include "game/vehicle/vehicle_controller.h"

namespace game {

void DriverEjector::OnStart() {
  VehicleController* vehicle = GetComponent<VehicleController>();
  if (!vehicle) {
    engine::Log::Error("[{0}] DriverEjector without VehicleController", object().name());
    SetEnabled(false);
    return;
  }
  vehicle->CollisionAction.Subscribe(this,
                                     [this](VehicleController& v, const engine::Collision& c) { OnCollision(v, c); });
}

void DriverEjector::OnStep() {
  if (auto* body = GetComponent<engine::RigidBody>()) lastVelocity_ = body->velocity();
  // Thrown over the edge of the world, it would fall for ever.
  if (engine::SceneObject* thrown = ragdoll_.get())
    if (auto* ragdoll = thrown->GetComponent<RagdollOffOn>())
      if (!ragdoll->rigRigidbodies().empty() && ragdoll->rigRigidbodies().front() &&
          ragdoll->rigRigidbodies().front()->transform().position().y < ejectedAtY_ - LostBelow)
        scene().Destroy(*thrown);
}

void DriverEjector::OnCollision(VehicleController&, const engine::Collision& collision) {
  // The subscription outlives a disabled component, so the enabled state is checked here.
  if (ejected_ || !enabled()) return;
  auto* body = GetComponent<engine::RigidBody>();
  // Impulse divided by mass is the change of speed: 8400 N·s on a 1200 kg car is 7 m/s, which just
  // reaches the default threshold.
  if (body && body->mass > 0 && collision.impulse.magnitude() / body->mass >= EjectDeltaV) Eject();
}

void DriverEjector::Eject() {
  if (ejected_) return;
  CarCharacterController* seat = Seat.get();
  engine::SceneObject* driver = seat ? seat->Driver() : nullptr;
  RagdollOffOn* ragdoll = driver ? driver->GetComponent<RagdollOffOn>() : nullptr;
  // Leaving before ejected_ is set means that a call without a seated rag-doll driver does not use
  // up the one ejection.
  if (!ragdoll) return;
  ejected_ = true;
  ragdoll_ = driver;
  // Out of the car's hierarchy, lifted clear of its body so the parts do not start inside it.
  engine::Vector3 at = driver->transform().position();
  if (auto* vehicle = GetComponent<VehicleController>()) {
    // With the roof at 1.5 m and the driver at 1.0 m, the driver is put at 2.1 m; a driver already
    // above the roof is lifted from his own height.
    const float roof = transform().TransformPoint({0, vehicle->Bounds().max().y, 0}).y;
    at.y = std::max(at.y, roof) + LiftAboveRoof;
  }
  driver->transform().SetParent(nullptr, true);
  driver->transform().SetPosition(at);
  ejectedAtY_ = at.y;
  ragdoll->RagdollStart = true;
  // Called directly instead of waiting for the rag-doll's next frame: it fills the body list and
  // makes the bodies non-kinematic, both of which the velocity loop below relies on.
  ragdoll->OffAIDeath();
  // Uses the sample from OnStep, because by now the hit may already have changed the body's own
  // velocity.
  const engine::Vector3 velocity = lastVelocity_ + engine::Vector3::Up() * UpwardSpeed;
  for (const auto& body : ragdoll->rigRigidbodies())
    if (body) body->SetVelocity(velocity);
  engine::Log::Info("[{0}] driver thrown out at {1} m/s", object().name(), lastVelocity_.magnitude());
}

}  // namespace game
