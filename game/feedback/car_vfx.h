#pragma once
// A car's own visual effects on top of the wheel effects: exhaust puffs under engine load and on an
// engine start, backfire flames, boost flames, and engine smoke that thickens as the engine part is
// damaged (light above half health, medium from half, medium and heavy from a quarter).
//
// These systems sit on the car's hierarchy (exhaust pipes, bonnet); the car emits from them one
// particle a frame while the effect lasts, the smoke systems play while their object is active.
#include <vector>

#include "engine/run/sequence.h"
#include "engine/scene/ref.h"
#include "game/feedback/vehicle_vfx.h"

namespace game {

class CarController;

class CarVFX : public VehicleVFX {
 public:
  std::vector<engine::Ref<engine::ParticleSystem>> ExhaustParticles;
  std::vector<engine::Ref<engine::ParticleSystem>> BackFireParticles;
  std::vector<engine::Ref<engine::ParticleSystem>> BoostParticles;
  engine::Ref<engine::ParticleSystem> EngineHealth75Particles;  // light smoke
  engine::Ref<engine::ParticleSystem> EngineHealth50Particles;  // medium smoke
  engine::Ref<engine::ParticleSystem> EngineHealth25Particles;  // heavy smoke

  void OnCreate() override;
  void OnFrame() override;

  CarController* Car() const { return car_.get(); }

  // What the per-frame effects read from the car.
  struct CarReadout {
    float engineLoad = 0.0f;  // -1..1
    bool inBoost = false;
    float currentAcceleration = 0.0f;  // 0..1
  };
  static constexpr float kExhaustMinEngineLoad = 0.1f;

  struct SmokeLevels {
    bool light = false;
    bool medium = false;
    bool heavy = false;
  };
  // Which smoke shows at an engine health of `healthPercent` (0..1).
  static SmokeLevels SmokeFor(float healthPercent);

 protected:
  virtual CarReadout ReadCar() const;

 private:
  void UpdateEngineSmoke();
  void OnStartEngine(float delay);
  engine::Sequence StartEnginePuffs(float delay);

  engine::Ref<CarController> car_;
};

}  // namespace game
