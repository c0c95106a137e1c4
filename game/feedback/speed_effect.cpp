/*
 * Sets a particle system's emission rate from its vehicle's speed each frame; OnCreate must find
 * the vehicle first, or the component switches itself off.
 */
#include "game/feedback/speed_effect.h"

#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/render/particle_system.h"
#include "engine/scene/scene_object.h"
#include "game/vehicle/vehicle_controller.h"

namespace game {

float SpeedEffect::RateForSpeed(float speed) {
  // 100 m/s gives 25 particles a second; beyond 200 m/s the rate stays at 50.
  return engine::math::Clamp01(speed / kFullRateSpeed) * kFullRate;
}

void SpeedEffect::OnCreate() {
  vehicle_ = GetComponent<VehicleController>();
  if (!vehicle_) {
    engine::Log::Error("[{0}] SpeedEffect without a vehicle on its object", object().name());
    SetEnabled(false);
  }
}

void SpeedEffect::OnFrame() {
  const VehicleController* vehicle = vehicle_.get();
  engine::ParticleSystem* particles = speedingParticles.get();
  if (!vehicle || !particles) return;
  particles->rateOverTime = RateForSpeed(vehicle->CurrentSpeed());
}

}  // namespace game
