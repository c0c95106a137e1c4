/*
 * Emits a car's exhaust and boost particles frame by frame and reacts to its events for the rest.
 * OnCreate binds the car, hides all smoke and subscribes to engine-health, backfire and
 * engine-start events; OnFrame then polls a CarReadout for the continuous effects. After set-up
 * the smoke objects are touched just when engine health changes, while an engine start runs as a
 * sequence beside the frame updates.
 */
#include "game/feedback/car_vfx.h"

#include "engine/core/log.h"
#include "engine/render/particle_system.h"
#include "engine/run/time.h"
#include "engine/scene/scene_object.h"
#include "game/damage/damageable_object.h"
#include "game/vehicle/car_controller.h"

namespace game {
namespace {

void EmitOneFromEach(const std::vector<engine::Ref<engine::ParticleSystem>>& systems) {
  for (const engine::Ref<engine::ParticleSystem>& system : systems)
    if (system) system->Emit(1);
}

void SetSmokeActive(const engine::Ref<engine::ParticleSystem>& smoke, bool active) {
  if (engine::ParticleSystem* system = smoke.get()) system->object().SetActive(active);
}

}  // namespace

// Light smoke has a lower bound too, so it gives way to medium, whereas heavy joins medium. Health
// 0.8 shows none, 0.6 light, 0.5 medium, and 0.2 medium and heavy together.
CarVFX::SmokeLevels CarVFX::SmokeFor(float healthPercent) {
  return {healthPercent > 0.5f && healthPercent <= 0.75f, healthPercent <= 0.5f, healthPercent <= 0.25f};
}

void CarVFX::OnCreate() {
  VehicleVFX::OnCreate();
  // Without a vehicle the base has said so and switched the component off.
  if (!Vehicle) return;
  car_ = engine::RefCast<CarController>(Vehicle);
  CarController* car = car_.get();
  if (!car) {
    engine::Log::Error("[{0}] CarVFX on a vehicle that is not a car (no CarController in parent)", object().name());
    SetEnabled(false);
    return;
  }

  SetSmokeActive(EngineHealth75Particles, false);
  SetSmokeActive(EngineHealth50Particles, false);
  SetSmokeActive(EngineHealth25Particles, false);
  // The health passed by the event is ignored; UpdateEngineSmoke reads HealthPercent again, so the
  // thresholds work on the 0..1 share.
  if (DamageableObject* engine = car->EngineDamageableObject.get())
    engine->OnChangeHealthAction.Subscribe(this, [this](float) { UpdateEngineSmoke(); });
  car->BackFireAction.Subscribe(this, [this] { EmitOneFromEach(BackFireParticles); });
  car->OnStartEngineAction.Subscribe(this, [this](float delay) { OnStartEngine(delay); });
}

CarVFX::CarReadout CarVFX::ReadCar() const {
  const CarController* car = car_.get();
  // A default readout has zero load and no boost, which keeps both per-frame effects silent.
  if (!car) return {};
  return {car->EngineLoad(), car->InBoost(), car->CurrentAcceleration()};
}

void CarVFX::OnFrame() {
  VehicleVFX::OnFrame();
  if (!car_) return;
  const CarReadout car = ReadCar();
  if (!ExhaustParticles.empty() && car.engineLoad >= kExhaustMinEngineLoad) EmitOneFromEach(ExhaustParticles);
  if (car.inBoost && car.currentAcceleration > 0.0f) EmitOneFromEach(BoostParticles);
}

void CarVFX::UpdateEngineSmoke() {
  const CarController* car = car_.get();
  const DamageableObject* engine = car ? car->EngineDamageableObject.get() : nullptr;
  if (!engine) return;
  const SmokeLevels smoke = SmokeFor(engine->HealthPercent());
  SetSmokeActive(EngineHealth75Particles, smoke.light);
  SetSmokeActive(EngineHealth50Particles, smoke.medium);
  SetSmokeActive(EngineHealth25Particles, smoke.heavy);
}

void CarVFX::OnStartEngine(float delay) {
  if (ExhaustParticles.empty()) return;
  StartSequence(StartEnginePuffs(delay));
}

// With a delay of 1.2 s nothing happens for 0.6 s, then each exhaust emits one particle a frame
// for about 0.6 s. A delay of 0 gives no puffs.
engine::Sequence CarVFX::StartEnginePuffs(float delay) {
  // The starter turns for the first half of the start; the engine catches and puffs in the second.
  co_await engine::WaitSeconds{delay * 0.5f};
  float timer = delay * 0.5f;
  while (timer > 0.0f) {
    EmitOneFromEach(ExhaustParticles);
    co_await engine::NextFrame{};
    timer -= time().deltaTime();
  }
}

}  // namespace game
