/*
 * Decides on each step whether the vehicle is in the air, by casting a ray down from a probe
 * point, and passes the result with the speed to Evaluate.
 */
#include "game/stunts/air_manager.h"

#include "engine/core/log.h"
#include "engine/physics/layers.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_world.h"
#include "engine/run/runtime.h"
#include "engine/scene/transform.h"

namespace game {

bool AirManager::IsAirborne() {
  const engine::Transform* probe = rayCastTransform.get();
  engine::PhysicsWorld* world = engine::Physics::Of(*this);
  // Whatever prevents the measurement counts as grounded, so a missing probe cannot look like a
  // jump.
  if (!probe || !world) return false;
  const engine::Layers& layers = engine::Layers::Of(runtime());
  const engine::LayerMask mask =
      engine::LayerMask::Of(layers.NameToLayer("CarFloor")) | engine::LayerMask::Of(layers.NameToLayer("Ramps"));
  // One of the two layers is enough; the warning is logged once, not on every step.
  if (mask.empty()) {
    if (!warnedNoLayers_) engine::Log::Warning("[{0}] AirManager: no layer is named CarFloor or Ramps", name());
    warnedNoLayers_ = true;
    return false;
  }
  // Trigger volumes (coins, zones) are not ground.
  return !world->Raycast(probe->position(), engine::Vector3::Down(), kProbeLength, mask, engine::QueryTriggers::Ignore)
              .has_value();
}

void AirManager::OnStep() {
  Evaluate(IsAirborne(), speed);
}

}  // namespace game
