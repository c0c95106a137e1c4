#pragma once
// Speed streaks around a fast vehicle: the emission rate of its particle system grows with the
// vehicle's speed, reaching 50 particles a second at 200 m/s.
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace engine {
class ParticleSystem;
}

namespace game {

class VehicleController;

class SpeedEffect : public engine::Component {
 public:
  static constexpr float kFullRateSpeed = 200.0f;  // m/s
  static constexpr float kFullRate = 50.0f;        // particles per second

  engine::Ref<engine::ParticleSystem> speedingParticles;

  // Takes the vehicle on this object.
  void OnCreate() override;
  void OnFrame() override;

  // clamp01(speed / 200) x 50 particles per second.
  static float RateForSpeed(float speed);

 private:
  engine::Ref<VehicleController> vehicle_;
};

}  // namespace game
