// Which wheel effect each surface of the shipped scenes throws up, and that every effect template
// builds something that draws.
#include "content/effects/vehicle_effects.h"

#include <gtest/gtest.h>

#include <string>

#include "content/content.h"
#include "engine/core/log.h"
#include "engine/render/particle_system.h"
#include "engine/render/trail_renderer.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "game/vehicle/ground_config.h"
#include "game/vehicle/ground_detection.h"

namespace content {
namespace {

using game::GroundType;

// An empty template becomes "-", so the table below can state "no effect" as a string and a failed
// comparison prints readable names on both sides.
std::string NameOf(const engine::Template& t) {
  return t ? t.name() : std::string("-");
}

TEST(VehicleEffects, EachSurfaceThrowsUpItsOwnEffect) {
  engine::Runtime rt;
  RegisterVehicleEffects(rt);
  struct Case {
    GroundType type;
    const char* idle;
    const char* slip;
    bool speedDependent;
    bool temperatureDependent;
  } cases[] = {
      // A gripping tyre leaves nothing on tarmac; a sliding one smokes with its temperature.
      {GroundType::Asphalt, "-", effects::kTyreSmoke, false, true},
      {GroundType::Default, "-", effects::kTyreSmoke, false, true},
      {GroundType::Dirt, effects::kDustDirt, effects::kDustDirt, true, false},
      {GroundType::Ground, effects::kDustGrass, effects::kDustGrass, true, false},
      {GroundType::Sand, effects::kDustSand, effects::kDustSand, true, false},
      {GroundType::Desert, effects::kDustSand, effects::kDustSand, true, false},
      {GroundType::Gravel, effects::kGravelSpray, effects::kDustDirt, true, false},
  };
  for (const Case& c : cases) {
    // A fresh config for each case, so that flags or templates filled in for one surface cannot
    // leak into the next. The ground type is the only field set before the call.
    game::GroundConfig config;
    config.GroundType = c.type;
    FillGroundEffects(rt, config);
    SCOPED_TRACE(game::ToText(c.type));
    EXPECT_EQ(NameOf(config.IdleParticles), c.idle);
    EXPECT_EQ(NameOf(config.SlipParticles), c.slip);
    EXPECT_EQ(config.SpeedDependent, c.speedDependent);
    EXPECT_EQ(config.TemperatureDependent, c.temperatureDependent);
  }
}

// Instantiates each effect and checks that particles appear only through Emit, so whoever holds
// the effect decides when it shows.
TEST(VehicleEffects, ParticleTemplatesEmitOnlyOnDemand) {
  engine::Runtime rt;
  RegisterVehicleEffects(rt);
  engine::Scene& s = rt.activeScene();
  for (const char* name : {effects::kTyreSmoke, effects::kDustDirt, effects::kDustSand, effects::kDustGrass,
                           effects::kGravelSpray, effects::kExhaustPuff, effects::kBackfireFlame, effects::kBoostFlame,
                           effects::kImpactSparks, effects::kImpactDust}) {
    SCOPED_TRACE(name);
    engine::SceneObject* o = s.Instantiate(rt.templates().Get(name));
    ASSERT_NE(o, nullptr);
    auto* p = o->GetComponent<engine::ParticleSystem>();
    ASSERT_NE(p, nullptr);
    // Thirty steps of 1/30 s simulate one second, long enough for a steady emission rate to leave
    // particles behind.
    for (int i = 0; i < 30; ++i) p->Simulate(1.0f / 30.0f);
    EXPECT_EQ(p->particleCount(), 0) << "emits by itself";
    // Nothing is simulated after this call, so no particle can have aged away and the count must
    // be exactly 3.
    p->Emit(3);
    EXPECT_EQ(p->particleCount(), 3);
    EXPECT_EQ(p->simulationSpace, engine::SimulationSpace::World) << "would drag its trail along with the car";
  }
  // The skid mark is a trail and not a particle system, so it gets checks of its own.
  engine::SceneObject* mark = s.Instantiate(rt.templates().Get(effects::kSkidMark));
  ASSERT_NE(mark, nullptr);
  auto* trail = mark->GetComponent<engine::TrailRenderer>();
  ASSERT_NE(trail, nullptr);
  // With this alignment the ribbon faces along the object's z axis. The dot product below allows a
  // tilt of about 2.5 degrees from straight up.
  ASSERT_EQ(trail->alignment, engine::TrailAlignment::TransformZ);
  // Across z, so z must point up or the mark stands on its edge as a thin line.
  EXPECT_GT(engine::Vector3::Dot(mark->transform().forward(), engine::Vector3::Up()), 0.999f);
}

TEST(VehicleEffects, ShippedSceneSurfacesCarryTheirEffects) {
  // Created before registration and loading, so that errors from either are counted at the end.
  engine::LogCapture cap;
  engine::Runtime rt;
  Register(rt);
  ASSERT_TRUE(rt.LoadScene("free-drive"));
  auto* ground = rt.activeScene().FindFirst<game::GroundDetection>();
  ASSERT_NE(ground, nullptr);
  int dirt = 0;
  // Every surface needs a slip effect, but an empty idle effect is legitimate on tarmac. The idle
  // effect is therefore compared only for dirt.
  for (const game::GroundConfig& c : ground->Configs) {
    SCOPED_TRACE(c.Caption);
    EXPECT_TRUE(c.SlipParticles) << "a sliding tyre shows nothing";
    if (c.GroundType != GroundType::Dirt) continue;
    ++dirt;
    EXPECT_EQ(NameOf(c.IdleParticles), effects::kDustDirt);
  }
  // Shows that the comparison in the loop really ran, and on a single dirt surface.
  EXPECT_EQ(dirt, 1);
  EXPECT_EQ(cap.Count(engine::LogLevel::Error), 0);
}

}  // namespace
}  // namespace content
