/*
 * Hangs an "Effects" object with a CarVFX under the car's root and fills it with two kinds of
 * reference. The impact dust and sparks are stored as the templates looked up by name, while the
 * skid mark, the tail pipe emitters and the engine smoke are instances created now under the car.
 * MeasureBody supplies the shell's size and position, so the emitters follow the tuned body.
 */
#include "content/vehicles/car_effects.h"

#include <string>

#include "content/effects/vehicle_effects.h"
#include "content/vehicles/car_body_shape.h"
#include "engine/core/math.h"
#include "engine/core/quaternion.h"
#include "engine/render/particle_system.h"
#include "engine/render/trail_renderer.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "game/feedback/car_lighting.h"
#include "game/feedback/car_vfx.h"

namespace content {
namespace {

using engine::Quaternion;
using engine::SceneObject;
using engine::Vector3;

// An instance of a registered effect under `parent`, at `position` facing `rotation`; none (with the
// template registry's error) when the effect is not registered.
engine::ParticleSystem* Effect(SceneObject& parent, const char* name, const Vector3& position,
                               const Quaternion& rotation = Quaternion::Identity()) {
  engine::Runtime& runtime = parent.scene().runtime();
  SceneObject* o = parent.scene().Instantiate(runtime.templates().Get(name), &parent.transform());
  if (!o) return nullptr;
  // Set after parenting, so both values are in the parent's space, whatever transform the template
  // had.
  o->transform().SetLocalPosition(position);
  o->transform().SetLocalRotation(rotation);
  return o->GetComponent<engine::ParticleSystem>();
}

}  // namespace

void BuildCarEffects(SceneObject& root, const game::CarTuning& t) {
  engine::Scene& s = root.scene();
  const BodyShape shape = MeasureBody(t.Body);
  SceneObject& fx = s.CreateObject("Effects", &root.transform());
  auto& vfx = fx.AddComponent<game::CarVFX>();

  // Sparks for a hard hit, dust for a knock.
  vfx.DefaultCollisionParticles = s.runtime().templates().Get(effects::kImpactDust);
  game::CollissionParticles sparks;
  sparks.Particles = s.runtime().templates().Get(effects::kImpactSparks);
  sparks.MinMagnitudeCollision = 6.0f;
  // The range is open at the top, so no hit is too hard for sparks.
  sparks.MaxMagnitudeCollision = engine::math::kInfinity;
  vfx.CollisionParticlesList.push_back(sparks);

  // TrailRef keeps its initial value when no instance comes back.
  if (SceneObject* mark = s.Instantiate(s.runtime().templates().Get(effects::kSkidMark), &fx.transform()))
    vfx.TrailRef = mark->GetComponent<engine::TrailRenderer>();

  // Tail pipes under the rear bumper; the emitters' +z points out backwards.
  const Quaternion backwards = Quaternion::AngleAxis(180.0f, Vector3::Up());
  const float pipeY = t.Body.Clearance + 0.08f;
  // The shell is centred on z = 0, so half its length reaches the rear face; a 4.2 m body puts the
  // pipes at z = -2.15, 5 cm behind it.
  const float pipeZ = -shape.shellSize.z * 0.5f - 0.05f;
  const int pipes = t.Engine.EnableBoost ? 2 : 1;
  for (int i = 0; i < pipes; ++i) {
    // Boost gives a pipe on both sides, otherwise one on the right: 1.8 m of width means x = -0.54
    // and 0.54, or 0.54 alone.
    const float x = shape.shellSize.x * (pipes == 1 ? 0.3f : (i == 0 ? -0.3f : 0.3f));
    SceneObject& pipe = s.CreateObject("TailPipe" + std::to_string(i), &fx.transform());
    pipe.transform().SetLocalPosition({x, pipeY, pipeZ});
    pipe.transform().SetLocalRotation(backwards);
    // The emitters sit unrotated at the pipe's origin and take its backward direction from it. A
    // missing effect is skipped, which keeps null out of these lists.
    if (auto* p = Effect(pipe, effects::kExhaustPuff, {})) vfx.ExhaustParticles.push_back(p);
    if (auto* p = Effect(pipe, effects::kBackfireFlame, {})) vfx.BackFireParticles.push_back(p);
    if (t.Engine.EnableBoost)
      if (auto* p = Effect(pipe, effects::kBoostFlame, {})) vfx.BoostParticles.push_back(p);
  }

  // Engine smoke seeps out at the front of the bonnet.
  const Vector3 bonnet{0, shape.shellCentre.y + shape.shellSize.y * 0.5f, shape.shellSize.z * 0.32f};
  // The three smoke stages share one point, and unlike the lists above these fields are assigned
  // even when Effect returns null.
  vfx.EngineHealth75Particles = Effect(fx, effects::kEngineSmokeLight, bonnet);
  vfx.EngineHealth50Particles = Effect(fx, effects::kEngineSmokeMedium, bonnet);
  vfx.EngineHealth25Particles = Effect(fx, effects::kEngineSmokeHeavy, bonnet);

  root.AddComponent<game::CarLighting>();
}

}  // namespace content
