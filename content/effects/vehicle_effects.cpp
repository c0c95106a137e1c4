/*
 * Builds the particle systems and the skid ribbon that vehicles throw up, and registers each
 * builder as a named template. Most builders start from a shared silent system, set their own
 * numbers and finish with one of two fade shapes; engine smoke instead runs at a rate of its own.
 * A second function picks from the registered templates to fill in the wheel effects of a ground
 * type, so registration has to come first.
 */
#include "content/effects/vehicle_effects.h"

#include <memory>

#include "engine/core/curve.h"
#include "engine/core/gradient.h"
#include "engine/core/quaternion.h"
#include "engine/render/material.h"
#include "engine/render/particle_system.h"
#include "engine/render/trail_renderer.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene_object.h"

namespace content {
namespace {

using engine::Color;
using engine::ParticleSystem;
using engine::SceneObject;

// An on-demand system in world space: it emits only when the game calls Emit.
ParticleSystem& OnDemand(SceneObject& root, engine::BlendMode blend, const char* material) {
  auto& p = root.AddComponent<ParticleSystem>();
  p.material = engine::Material::Particle(blend, material);
  // World space leaves particles where they were born while the car drives on; in local space the
  // smoke would travel along with the wheel.
  p.simulationSpace = engine::SimulationSpace::World;
  // With no rate the system stays silent by itself, so builders that call this leave the rate
  // alone.
  p.rateOverTime = 0.0f;
  p.looping = true;
  p.playOnAwake = false;
  p.shadowCasting = engine::ShadowCasting::Off;
  p.receiveShadows = false;
  return p;
}

// Fades in fast, then out, growing as it goes: smoke and dust.
void Billow(ParticleSystem& p, float alpha, float grow) {
  p.useColorOverLifetime = true;
  // The colour keys stay white, so the tint is left to the start colours and only the alpha
  // changes. With alpha 0.75 it climbs to 0.75 at 12% of the life, drops to 0.45 at half and ends
  // at 0, so no particle pops in or out.
  p.colorOverLifetime.SetKeys({{Color::White(), 0.0f}, {Color::White(), 1.0f}},
                              {{0.0f, 0.0f}, {alpha, 0.12f}, {alpha * 0.6f, 0.5f}, {0.0f, 1.0f}});
  p.useSizeOverLifetime = true;
  // The curve is a factor on the start size: a 1.6 puff with grow 3 ends at 4.8.
  p.sizeOverLifetime = engine::Curve::Linear(0.0f, 1.0f, 1.0f, grow);
}

// Bright at birth, gone quickly: flames and sparks.
void Flash(ParticleSystem& p) {
  p.useColorOverLifetime = true;
  // Ending on black suits the additive blend both callers use, since black adds no light.
  p.colorOverLifetime.SetKeys({{Color::White(), 0.0f}, {Color(1.0f, 0.45f, 0.1f, 1), 0.6f}, {Color::Black(), 1.0f}},
                              {{1.0f, 0.0f}, {0.8f, 0.5f}, {0.0f, 1.0f}});
  p.useSizeOverLifetime = true;
  p.sizeOverLifetime = engine::Curve::Linear(0.0f, 1.0f, 1.0f, 0.3f);
}

// The shared dust builder; callers vary two tints, lifetime, size and gravity. Lifetime and size
// are upper limits, with the lower limit at 70%: a lifetime of 5 gives 3.5 to 5 seconds. Negative
// gravity makes the dust rise, positive makes it settle.
void Dust(SceneObject& root, const Color& a, const Color& b, float lifetime, float size, float gravity) {
  ParticleSystem& p = OnDemand(root, engine::BlendMode::Transparent, "Dust");
  p.startColor = a;
  p.startColor2 = b;
  p.startLifetime = {lifetime * 0.7f, lifetime};
  p.startSize = {size * 0.7f, size};
  p.startRotation = {0.0f, 360.0f};
  p.gravityModifier = gravity;
  p.drag = 1.2f;
  p.maxParticles = 600;
  Billow(p, 0.75f, 3.0f);
}

void TyreSmoke(SceneObject& root) {
  ParticleSystem& p = OnDemand(root, engine::BlendMode::Transparent, "TyreSmoke");
  p.startColor = Color(0.92f, 0.92f, 0.94f, 1);
  p.startColor2 = Color(0.78f, 0.78f, 0.8f, 1);
  p.startLifetime = {1.6f, 2.4f};
  p.startSize = {0.8f, 1.2f};
  p.startRotation = {0.0f, 360.0f};
  p.gravityModifier = -0.04f;  // warm smoke rises a little
  p.drag = 1.5f;
  p.maxParticles = 500;
  Billow(p, 0.5f, 3.5f);
}

// Stones rather than a cloud: full gravity, no drag and no fade or growth, so they fly and fall at
// one size.
void GravelSpray(SceneObject& root) {
  ParticleSystem& p = OnDemand(root, engine::BlendMode::Transparent, "Gravel");
  p.startColor = Color(0.45f, 0.42f, 0.38f, 1);
  p.startColor2 = Color(0.3f, 0.28f, 0.25f, 1);
  p.startLifetime = {0.5f, 0.9f};
  p.startSize = {0.05f, 0.09f};
  p.gravityModifier = 1.0f;
  p.maxParticles = 300;
}

void SkidMark(SceneObject& root) {
  // The ribbon lies across its transform's z: z up lays it flat on the road.
  root.transform().SetLocalRotation(engine::Quaternion::AngleAxis(-90.0f, engine::Vector3::Right()));
  auto& t = root.AddComponent<engine::TrailRenderer>();
  auto m = engine::Material::Unlit(Color(0.05f, 0.05f, 0.05f, 1), "SkidMark");
  m->blend = engine::BlendMode::Transparent;
  m->cull = engine::CullMode::Off;  // a flat ribbon may face either way
  // The ribbon lies on the road at nearly the same depth; the bias keeps the two from flickering
  // through each other.
  m->depthBias = -2.0f;
  t.material = m;
  t.time = 12.0f;
  // Equal widths keep the mark as wide at its old end as at the wheel, so it goes by fading, not
  // by tapering.
  t.startWidth = 0.2f;
  t.endWidth = 0.2f;
  // A new point is laid only after 0.15 units of travel, which bounds the vertex count of a long
  // slide.
  t.minVertexDistance = 0.15f;
  t.alignment = engine::TrailAlignment::TransformZ;
  // Alpha eases from 0.75 to 0.6 over the first 80% and drops to 0 in the last fifth, so the tail
  // has no hard edge.
  t.colorGradient.SetKeys({{Color::White(), 0.0f}, {Color::White(), 1.0f}},
                          {{0.75f, 0.0f}, {0.6f, 0.8f}, {0.0f, 1.0f}});
  t.shadowCasting = engine::ShadowCasting::Off;
  t.receiveShadows = false;
}

void ExhaustPuff(SceneObject& root) {
  ParticleSystem& p = OnDemand(root, engine::BlendMode::Transparent, "Exhaust");
  p.startColor = Color(0.55f, 0.55f, 0.57f, 1);
  p.startColor2 = Color(0.4f, 0.4f, 0.42f, 1);
  p.startLifetime = {0.5f, 0.8f};
  p.startSpeed = {0.6f, 1.2f};
  p.startSize = {0.08f, 0.14f};
  p.shapeAngle = 12.0f;
  p.shapeRadius = 0.02f;
  p.drag = 2.0f;
  p.maxParticles = 120;
  Billow(p, 0.25f, 5.0f);
}

void Flame(SceneObject& root, const Color& core, const Color& edge, float length) {
  ParticleSystem& p = OnDemand(root, engine::BlendMode::Additive, "Flame");
  p.startColor = core;
  p.startColor2 = edge;
  p.startLifetime = {0.06f, 0.12f};
  // Reach is speed times lifetime, so `length` scales the flame rather than measuring it exactly.
  // For 0.05 the speed is 0.4 to 0.6, and over 0.06 to 0.12 seconds a particle travels 0.024 to
  // 0.072.
  p.startSpeed = {length * 8.0f, length * 12.0f};
  p.startSize = {0.12f, 0.22f};
  p.shapeAngle = 6.0f;
  p.shapeRadius = 0.02f;
  p.maxParticles = 80;
  Flash(p);
}

void EngineSmoke(SceneObject& root, float alpha, float rate, const Color& color) {
  // Added directly and not through OnDemand, because this system has to emit by itself while its
  // object is active.
  ParticleSystem& p = root.AddComponent<ParticleSystem>();
  p.material = engine::Material::Particle(engine::BlendMode::Transparent, "EngineSmoke");
  p.simulationSpace = engine::SimulationSpace::World;
  p.playOnAwake = true;  // the damage state switches the object on and off
  // Rate times the longest life bounds the live count: the heaviest smoke, 32 a second for up to 2
  // seconds, holds about 64, well under the cap of 300.
  p.rateOverTime = rate;
  p.startColor = color;
  // The second tint is the first at 80% brightness, so one colour argument sets both; its alpha is
  // fixed at 1 because Billow handles the fading.
  p.startColor2 = Color(color.r * 0.8f, color.g * 0.8f, color.b * 0.8f, 1);
  p.startLifetime = {1.2f, 2.0f};
  p.startSpeed = {0.6f, 1.2f};
  p.startSize = {0.35f, 0.6f};
  p.startRotation = {0.0f, 360.0f};
  p.shape = engine::EmitShape::Sphere;
  p.shapeRadius = 0.25f;
  p.gravityModifier = -0.08f;
  p.drag = 0.8f;
  p.maxParticles = 300;
  p.shadowCasting = engine::ShadowCasting::Off;
  Billow(p, alpha, 3.0f);
}

void ImpactSparks(SceneObject& root) {
  ParticleSystem& p = OnDemand(root, engine::BlendMode::Additive, "Sparks");
  p.startColor = Color(1.0f, 0.85f, 0.5f, 1);
  p.startColor2 = Color(1.0f, 0.6f, 0.2f, 1);
  p.startLifetime = {0.2f, 0.5f};
  p.startSpeed = {3.0f, 7.0f};
  p.startSize = {0.03f, 0.06f};
  p.shape = engine::EmitShape::Sphere;
  p.shapeRadius = 0.05f;
  p.gravityModifier = 1.0f;
  p.maxParticles = 200;
  Flash(p);
}

}  // namespace

void RegisterVehicleEffects(engine::Runtime& runtime) {
  auto& t = runtime.templates();
  // One name stands for the whole set, which holds as long as every effect is registered in this
  // function. Registering the skid mark elsewhere first would skip all the others.
  if (t.Has(effects::kSkidMark)) return;  // cars and scenes both ask for them
  t.Register(effects::kTyreSmoke, TyreSmoke);
  // Wheel effects get their lifetime scaled by the slip strength (often a third or less of it), so
  // they are authored long-lived.
  t.Register(effects::kDustDirt, [](SceneObject& r) {
    // At a third of its lifetime this dust still lasts about 1.2 to 1.7 seconds.
    Dust(r, Color(0.74f, 0.64f, 0.5f, 1), Color(0.62f, 0.52f, 0.4f, 1), 5.0f, 1.6f, -0.02f);
  });
  t.Register(effects::kDustSand, [](SceneObject& r) {
    Dust(r, Color(0.86f, 0.76f, 0.55f, 1), Color(0.76f, 0.66f, 0.46f, 1), 4.0f, 1.4f, 0.1f);
  });
  t.Register(effects::kDustGrass, [](SceneObject& r) {
    Dust(r, Color(0.42f, 0.45f, 0.3f, 1), Color(0.35f, 0.38f, 0.24f, 1), 2.5f, 1.0f, 0.2f);
  });
  t.Register(effects::kGravelSpray, GravelSpray);
  t.Register(effects::kSkidMark, SkidMark);
  t.Register(effects::kExhaustPuff, ExhaustPuff);
  t.Register(effects::kBackfireFlame,
             [](SceneObject& r) { Flame(r, Color(1.0f, 0.8f, 0.4f, 1), Color(1.0f, 0.4f, 0.1f, 1), 0.05f); });
  t.Register(effects::kBoostFlame,
             [](SceneObject& r) { Flame(r, Color(0.5f, 0.7f, 1.0f, 1), Color(0.7f, 0.5f, 1.0f, 1), 0.08f); });
  t.Register(effects::kEngineSmokeLight,
             [](SceneObject& r) { EngineSmoke(r, 0.45f, 14.0f, Color(0.85f, 0.85f, 0.85f, 1)); });
  t.Register(effects::kEngineSmokeMedium,
             [](SceneObject& r) { EngineSmoke(r, 0.6f, 22.0f, Color(0.45f, 0.45f, 0.46f, 1)); });
  t.Register(effects::kEngineSmokeHeavy,
             [](SceneObject& r) { EngineSmoke(r, 0.8f, 32.0f, Color(0.12f, 0.12f, 0.12f, 1)); });
  t.Register(effects::kImpactSparks, ImpactSparks);
  t.Register(effects::kImpactDust, [](SceneObject& r) {
    Dust(r, Color(0.6f, 0.58f, 0.55f, 1), Color(0.5f, 0.48f, 0.45f, 1), 0.9f, 0.5f, 0.1f);
  });
}

// Writes only the fields its branch names; the others keep what the caller put in `config`.
// Asphalt, for one, leaves IdleParticles alone, and the loose surfaces leave TemperatureDependent
// alone. A ground type without a case leaves the whole config unchanged.
void FillGroundEffects(engine::Runtime& runtime, game::GroundConfig& config) {
  const auto& t = runtime.templates();
  using game::GroundType;
  switch (config.GroundType) {
    case GroundType::Default:
    case GroundType::Asphalt:
      // Grip leaves nothing on tarmac; a sliding tyre smokes, the more the hotter it runs.
      config.SlipParticles = t.Get(effects::kTyreSmoke);
      config.TemperatureDependent = true;
      config.SpeedDependent = false;
      break;
    case GroundType::Dirt:
    case GroundType::Ground:
      // Dirt and Ground differ only in the dust they raise: Ground takes the grass tint.
      config.IdleParticles = t.Get(config.GroundType == GroundType::Dirt ? effects::kDustDirt : effects::kDustGrass);
      // Rolling and slipping share one template here, so any difference between them has to come
      // from how it is emitted.
      config.SlipParticles = config.IdleParticles;
      config.SpeedDependent = true;
      break;
    case GroundType::Sand:
    case GroundType::Desert:
      config.IdleParticles = t.Get(effects::kDustSand);
      config.SlipParticles = config.IdleParticles;
      config.SpeedDependent = true;
      break;
    case GroundType::Gravel:
      // Gravel alone among the loose surfaces uses two templates: stones while rolling, a dirt
      // cloud when the tyre slips.
      config.IdleParticles = t.Get(effects::kGravelSpray);
      config.SlipParticles = t.Get(effects::kDustDirt);
      config.SpeedDependent = true;
      break;
  }
}

}  // namespace content
