/*
 * Each frame OnFrame walks the wheels, emitting at most one particle per live wheel while the
 * vehicle is visible, and starting, moving or ending that wheel's skid mark. Collisions arrive
 * separately, through callbacks that OnCreate subscribes. Both particle paths fetch their system
 * from EffectInstance, which remembers one instance per template in effects_. A trail passes from
 * activeTrails_ through FadeAndPool into freeTrails_, where GetTrail picks it up again. Without a
 * vehicle above it, OnCreate disables the component before subscribing to anything.
 */
#include "game/feedback/vehicle_vfx.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/physics/collision.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/particle_system.h"
#include "engine/render/trail_renderer.h"
#include "engine/run/time.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "game/vehicle/vehicle_controller.h"
#include "game/vehicle/wheel.h"

namespace game {
namespace {

constexpr float kMinStaySpeed = 1.0f;              // m/s: a vehicle at rest scrapes nothing
constexpr float kMinStayRelativeSpeed = 5.0f;      // m/s between two bodies still in contact
constexpr float kSpeedForFullWheelEffect = 30.0f;  // m/s

// A stream of its own per vehicle, seeded from the name so a run replays the same dust.
std::uint64_t SeedFromName(const std::string& name) {
  // Multiplying after each byte makes the order of letters count, and unsigned overflow simply
  // wraps. Reading bytes as unsigned char gives the same seed whether or not plain char is signed.
  std::uint64_t h = 1469598103934665603ull;
  for (unsigned char c : name) h = (h ^ c) * 1099511628211ull;
  return h;
}

// Reduces a template's range to its middle, so variation between particles comes from the frame's
// random number, speed and temperature; a range of 1 to 3 gives 2.
float Mean(const engine::MinMaxFloat& v) {
  return (v.min + v.max) * 0.5f;
}

// Emits one particle given in world terms into a system of either simulation space.
void EmitWorld(engine::ParticleSystem& system, engine::EmitParams params) {
  // A Local system takes positions and velocities relative to its own transform, so both are
  // converted first, and an unset field stays unset. params is a copy, which leaves the caller's
  // world values alone.
  if (system.simulationSpace == engine::SimulationSpace::Local) {
    if (params.position) params.position = system.transform().InverseTransformPoint(*params.position);
    if (params.velocity) params.velocity = system.transform().InverseTransformDirection(*params.velocity);
  }
  system.Emit(params, 1);
}

}  // namespace

// The faster of the two speeds counts, so a wheel spinning under a standing vehicle still raises
// dust. Radius 0.3 at 600 rpm is about 18.8 m/s, a factor of 0.63; from 30 m/s upwards the factor
// stays 1.
float VehicleVFX::SpeedFactor(float vehicleSpeed, float wheelRadius, float wheelRPM) {
  const float surfaceSpeed = wheelRadius * engine::math::kPi * wheelRPM / 30.0f;
  return engine::math::Clamp01(std::max(vehicleSpeed, surfaceSpeed) / kSpeedForFullWheelEffect);
}

VehicleVFX::WheelParticleLook VehicleVFX::ScaleWheelParticle(float r, float speedFactor, float temperatureFactor,
                                                             float templateSize, float templateLifetime) {
  // One factor scales both size and lifetime, but only the size has a floor. With r 0.5, speed 0.6
  // and temperature 1, k is 0.3: a template size of 2 gives 0.6, raised to 1, while a lifetime of
  // 4 becomes 1.2.
  const float k = r * speedFactor * temperatureFactor;
  return {k, std::max(k * templateSize, 1.0f), k * templateLifetime};
}

float VehicleVFX::ImpactMagnitude(const engine::Vector3& relativeVelocity, const engine::Vector3& normal) {
  const float normalLength = normal.magnitude();
  // No direction to measure against: the whole impact speed counts.
  if (normalLength * relativeVelocity.magnitude() < 1e-15f) return relativeVelocity.magnitude();
  // Dividing by the length lets the normal have any scale, and abs makes its direction irrelevant:
  // velocity (3, -4, 0) against normal (0, 2, 0) gives 8 / 2 = 4.
  return std::abs(engine::Vector3::Dot(relativeVelocity, normal)) / normalLength;
}

void VehicleVFX::OnCreate() {
  if (engine::TrailRenderer* trail = TrailRef.get()) trail->object().SetActive(false);

  Vehicle = GetComponentInParent<VehicleController>();
  VehicleController* vehicle = Vehicle.get();
  if (!vehicle) {
    engine::Log::Error("[{0}] VehicleVFX without VehicleController in parent", object().name());
    SetEnabled(false);
    return;
  }
  random_.Seed(SeedFromName(vehicle->object().name()));

  // Trails are parented to their wheels, so they are let go before the reset; otherwise a mark
  // could be drawn across the jump to the new position.
  vehicle->BeforeResetVehicleAction.Subscribe(this, [this] { ReleaseAllTrails(); });
  vehicle->CollisionAction.Subscribe(
      this, [this](VehicleController& v, const engine::Collision& c) { PlayCollisionParticles(v, c); });
  vehicle->CollisionStayAction.Subscribe(
      this, [this](VehicleController& v, const engine::Collision& c) { OnCollisionStay(v, c); });

  EnsureEffectContainers();

  activeTrails_.clear();
  for (const engine::Ref<Wheel>& wheel : vehicle->Wheels)
    if (wheel) activeTrails_[wheel.get()] = nullptr;
}

// Can be called repeatedly: a container is made only while its reference is empty, so one
// destroyed in the meantime is replaced. The holder comes first because the vehicle's container is
// created under it.
void VehicleVFX::EnsureEffectContainers() {
  VehicleController* vehicle = Vehicle.get();
  if (!vehicle) return;
  if (!effectsHolder_) {
    // Shared by every vehicle of the scene; whoever comes first makes it.
    engine::SceneObject* holder = scene().FindByName(kEffectsHolderName);
    if (!holder) holder = &scene().CreateObject(kEffectsHolderName);
    effectsHolder_ = &holder->transform();
  }
  if (!parentForEffects_) {
    engine::SceneObject& parent =
        scene().CreateObject(engine::Format("Effects for {0}", vehicle->object().name()), effectsHolder_.get());
    parentForEffects_ = &parent.transform();
  }
}

float VehicleVFX::NextFrameRandom() {
  return random_.Value();
}

void VehicleVFX::OnFrame() {
  VehicleController* vehicle = Vehicle.get();
  if (!vehicle) return;
  // Drawn once, before the loop, so the wheels share the number and the stream advances by one per
  // frame however many of them emit.
  const float r = NextFrameRandom();
  for (const engine::Ref<Wheel>& ref : vehicle->Wheels) {
    Wheel* wheel = ref.get();
    if (!wheel) continue;
    const bool slip = wheel->HasForwardSlip() || wheel->HasSideSlip();
    if (!wheel->IsDead() && vehicle->VehicleIsVisible()) EmitWheelParticle(*vehicle, *wheel, slip, r);
    // Not tied to visibility, unlike the particles: skid marks are also laid while the vehicle is
    // out of view.
    UpdateTrail(*wheel, slip && !wheel->IsDead() && !wheel->StopEmitFX && wheel->IsGrounded());
  }
}

void VehicleVFX::EmitWheelParticle(VehicleController& vehicle, Wheel& wheel, bool slip, float r) {
  const GroundConfig& ground = wheel.CurrentGroundConfig();
  engine::ParticleSystem* system = EffectInstance(slip ? ground.SlipParticles : ground.IdleParticles);
  if (!system) return;

  // A surface that doesn't depend on temperature or speed uses 1, which leaves the product in
  // ScaleWheelParticle unchanged.
  const float temperature = ground.TemperatureDependent ? wheel.WheelTemperature() : 1.0f;
  const float speed = ground.SpeedDependent ? SpeedFactor(vehicle.CurrentSpeed(), wheel.Radius(), wheel.RPM()) : 1.0f;
  const WheelParticleLook look =
      ScaleWheelParticle(r, speed, temperature, Mean(system->startSize), Mean(system->startLifetime));

  const engine::WheelHit hit = wheel.GetHit();
  const engine::RigidBody* body = vehicle.RB();
  engine::EmitParams params;
  // Height comes from the ground contact, the other two coordinates from the wheel, so the
  // particle starts on the surface under the wheel's centre.
  params.position = engine::Vector3(wheel.Position.x, hit.point.y, wheel.Position.z);
  params.velocity = hit.sidewaysDir * hit.sidewaysSlip - hit.forwardDir * hit.forwardSlip +
                    (body ? body->velocity() : engine::Vector3::Zero());
  params.startSize = look.startSize;
  params.startLifetime = look.startLifetime;
  params.startColor = system->startColor;
  EmitWorld(*system, params);
}

// ---- Skid marks ----

void VehicleVFX::UpdateTrail(Wheel& wheel, bool hasSlip) {
  const engine::Transform* view = wheel.WheelView.get();
  // Goes down the wheel's own up axis, so the point follows the vehicle's tilt; a radius of 0.35
  // puts it 0.30 below the centre. The visible wheel's position is preferred when there is one.
  const engine::Vector3 point =
      (view ? view->position() : wheel.Position) + wheel.transform().up() * (OffsetHitHeightForTrail - wheel.Radius());
  engine::Ref<engine::TrailRenderer>& active = activeTrails_[&wheel];
  if (hasSlip) {
    if (engine::TrailRenderer* trail = active.get()) {
      trail->transform().SetPosition(point);
    } else if (engine::TrailRenderer* fresh = GetTrail(point)) {
      // Keeps the world position GetTrail just set, and from here the trail moves with the wheel.
      fresh->transform().SetParent(&wheel.transform(), true);
      active = fresh;
    }
  } else if (engine::TrailRenderer* trail = active.get()) {
    SetTrailAsFree(*trail);
    active.Reset();
  }
}

engine::TrailRenderer* VehicleVFX::GetTrail(const engine::Vector3& startPos) {
  engine::TrailRenderer* trail = nullptr;
  // Pooled trails may have been destroyed meanwhile; their references give null and are dropped
  // until a live one turns up or the pool is empty.
  while (!trail && !freeTrails_.empty()) {
    trail = freeTrails_.front().get();
    freeTrails_.pop_front();
  }
  if (!trail) trail = CopyTrailRef();
  if (!trail) return nullptr;
  // Moved before it is switched on and cleared before it emits, so no line joins the previous skid
  // to this one.
  trail->transform().SetPosition(startPos);
  trail->object().SetActive(true);
  trail->Clear();
  trail->emitting = true;
  return trail;
}

engine::TrailRenderer* VehicleVFX::CopyTrailRef() {
  const engine::TrailRenderer* pattern = TrailRef.get();
  if (!pattern) return nullptr;
  EnsureEffectContainers();
  // Trail renderers are plain settings: a new object with the same ones is the copy.
  engine::SceneObject& o = scene().CreateObject(pattern->object().name(), parentForEffects_.get());
  o.SetLayer(pattern->object().layer());
  o.transform().SetRotation(pattern->transform().rotation());
  o.transform().SetLocalScale(pattern->transform().localScale());
  engine::TrailRenderer& copy = o.AddComponent<engine::TrailRenderer>();
  copy.material = pattern->material;
  copy.shadowCasting = pattern->shadowCasting;
  copy.receiveShadows = pattern->receiveShadows;
  copy.sortingOrder = pattern->sortingOrder;
  copy.time = pattern->time;
  copy.startWidth = pattern->startWidth;
  copy.endWidth = pattern->endWidth;
  copy.minVertexDistance = pattern->minVertexDistance;
  copy.colorGradient = pattern->colorGradient;
  copy.alignment = pattern->alignment;
  return &copy;
}

void VehicleVFX::SetTrailAsFree(engine::TrailRenderer& trail) {
  // Detached from the wheel first, or the fading mark would be carried along with the vehicle.
  trail.transform().SetParent(parentForEffects_.get(), true);
  // Stays where it was drawn: no new points, the drawn ones fade out over the mark's lifetime.
  trail.emitting = false;
  StartSequence(FadeAndPool(engine::Ref<engine::TrailRenderer>(&trail)));
}

engine::Sequence VehicleVFX::FadeAndPool(engine::Ref<engine::TrailRenderer> trail) {
  const engine::TrailRenderer* fading = trail.get();
  if (!fading) co_return;
  co_await engine::WaitSeconds{fading->time};
  // Looked up again because the trail can be destroyed during the wait. It joins the pool only
  // now, so GetTrail can't clear a mark that is still fading.
  engine::TrailRenderer* done = trail.get();
  if (!done) co_return;
  done->Clear();
  done->object().SetActive(false);
  freeTrails_.push_back(trail);
}

void VehicleVFX::ReleaseAllTrails() {
  for (auto& [wheel, trail] : activeTrails_) {
    if (engine::TrailRenderer* t = trail.get()) SetTrailAsFree(*t);
    trail.Reset();
  }
}

// ---- Impact effects ----

engine::Template VehicleVFX::GetParticlesForCollision(int layer, float magnitude) const {
  // The upper bound is exclusive, so bands 0 to 10 and 10 to 20 meet without overlap and 10 falls
  // in the second. An entry left at its default maximum of 0 matches no impact.
  for (const CollissionParticles& entry : CollisionParticlesList)
    if (entry.CollisionLayer.Contains(layer) && entry.MinMagnitudeCollision <= magnitude &&
        magnitude < entry.MaxMagnitudeCollision)
      return entry.Particles;
  return DefaultCollisionParticles;
}

void VehicleVFX::PlayCollisionParticles(VehicleController& vehicle, const engine::Collision& collision) {
  if (!Vehicle || collision.contacts.empty() || !collision.otherObject || !vehicle.VehicleIsVisible()) return;
  const float now = time().time();
  // New and continuing contacts share this timer, since OnCollisionStay also ends here; a long
  // scrape therefore gives spaced bursts.
  if (now - lastCollisionTime_ < MinTimeBetweenCollisions) return;
  lastCollisionTime_ = now;

  const engine::ContactPoint& first = collision.contacts.front();
  const float magnitude = ImpactMagnitude(collision.relativeVelocity, first.normal);
  // NaN would fail every band comparison, and converting it to an integer count below is
  // undefined.
  if (!std::isfinite(magnitude)) return;
  engine::ParticleSystem* system = EffectInstance(GetParticlesForCollision(collision.otherObject->layer(), magnitude));
  if (!system) return;
  system->transform().SetPosition(first.point);
  // An impact of 7.8 m/s gives 12.8, cut to 12 particles, or 10 if the system holds no more than
  // 10. A negative capacity counts as 0.
  const float count = std::min(5.0f + magnitude, static_cast<float>(std::max(system->maxParticles, 0)));
  system->Emit(static_cast<int>(count));
}

void VehicleVFX::OnCollisionStay(VehicleController& vehicle, const engine::Collision& collision) {
  if (vehicle.CurrentSpeed() < kMinStaySpeed) return;
  // Against another body the relative speed decides: vehicles moving the same way at 20 and 17 m/s
  // differ by 3 and show nothing. Without a body on the other side, the vehicle's own speed is
  // enough.
  if (const engine::RigidBody* other = collision.rigidbody) {
    const engine::RigidBody* own = vehicle.RB();
    const engine::Vector3 ownVelocity = own ? own->velocity() : engine::Vector3::Zero();
    if ((other->velocity() - ownVelocity).magnitude() <= kMinStayRelativeSpeed) return;
  }
  PlayCollisionParticles(vehicle, collision);
}

engine::ParticleSystem* VehicleVFX::EffectInstance(const engine::Template& effect) {
  if (!effect) return nullptr;
  for (auto it = effects_.begin(); it != effects_.end(); ++it) {
    if (it->def != effect.def()) continue;
    // May return null: a template without a particle system is remembered too, so it is neither
    // instantiated nor warned about again while its root exists.
    if (it->root) return it->system.get();
    // Erasing invalidates the iterator, so the loop must end right after it.
    effects_.erase(it);  // the instance was destroyed: make a new one
    break;
  }
  EnsureEffectContainers();
  engine::SceneObject* root = scene().Instantiate(effect, parentForEffects_.get());
  if (!root) return nullptr;
  engine::ParticleSystem* system = root->GetComponentInChildren<engine::ParticleSystem>(true);
  if (system) {
    // Emitted from on demand only.
    system->playOnAwake = false;
    system->Stop(true);
  } else {
    engine::Log::Warning("[{0}] effect '{1}' has no particle system; nothing is shown for it", object().name(),
                         effect.name());
  }
  effects_.push_back({effect.def(), root, system});
  return system;
}

}  // namespace game
