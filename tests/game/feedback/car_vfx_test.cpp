/*
 * Checks how CarVFX turns a car's state into particle effects and how SpeedEffect turns speed into
 * an emission rate. The fixture builds a rig car with a damageable engine, the effects component
 * and the particle systems it drives. A test then changes one input, such as damage, a scripted
 * reading, a car event or the start command, and looks at what was emitted or shown. Emissions are
 * read as differences in particle count, because particles from earlier steps are still alive.
 */
#include "game/feedback/car_vfx.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../vehicle/vehicle_rig.h"
#include "engine/core/log.h"
#include "engine/render/particle_system.h"
#include "game/damage/damageable_object.h"
#include "game/feedback/speed_effect.h"
#include "game/vehicle/car_controller.h"

namespace game {
namespace {

using engine::LogLevel;
using engine::ParticleSystem;
using engine::SceneObject;
using engine::Vector3;
using CarRig = test::VehicleRig<CarController>;

// The car's engine readings are the test's; its events and engine part are the real ones.
struct ScriptedCarVFX : CarVFX {
  // Tests assign this between frames, and ReadCar hands it to CarVFX as load, boost and throttle,
  // in that order.
  CarReadout readout;
  CarReadout ReadCar() const override { return readout; }
};

void Tune(CarRig& r) {
  CarController& car = *r.vehicle;
  car.Engine.MotorTorqueFromRpmCurve = engine::Curve::Constant(0.0f, 8.0f, 1.0f);
  car.Gearbox.GearsRatio = {3.5f, 2.2f};
  car.Gearbox.MainRatio = 3.7f;
  car.Gearbox.ReversGearRatio = 3.2f;
}

// A system that only shows what is emitted from it.
ParticleSystem* Quiet(engine::Scene& s, const std::string& name, engine::Transform& parent) {
  auto& ps = s.CreateObject(name, &parent).AddComponent<ParticleSystem>();
  ps.playOnAwake = false;
  ps.rateOverTime = 0.0f;
  // Long enough that no particle expires between two counts, so a rise in particleCount equals the
  // number emitted.
  ps.startLifetime = 10.0f;
  return &ps;
}

class CarVfxTest : public ::testing::Test {
 protected:
  CarVfxTest()
      : rig({}, [this](CarRig& r) {
          Tune(r);
          engine::Scene& s = r.runtime.activeScene();
          engine::Transform& car = r.car->transform();
          SceneObject& engineObject = s.CreateObject("Engine", &car);
          enginePart = &engineObject.AddComponent<DamageableObject>();
          r.vehicle->EngineDamageableObject = enginePart;
          vfx = &r.car->AddComponent<ScriptedCarVFX>();
          for (const char* name : {"ExhaustL", "ExhaustR"}) vfx->ExhaustParticles.emplace_back(Quiet(s, name, car));
          vfx->BackFireParticles.emplace_back(Quiet(s, "Flame", car));
          vfx->BoostParticles.emplace_back(Quiet(s, "Boost", car));
          vfx->EngineHealth75Particles = light = Quiet(s, "LightSmoke", engineObject.transform());
          vfx->EngineHealth50Particles = medium = Quiet(s, "MediumSmoke", engineObject.transform());
          vfx->EngineHealth25Particles = heavy = Quiet(s, "HeavySmoke", engineObject.transform());
        }) {}

  // Adds up both pipes, so one puff from each raises the result by 2.
  int Exhaust() const {
    int n = 0;
    for (const auto& ps : vfx->ExhaustParticles) n += ps->particleCount();
    return n;
  }
  // Smoke is judged by whether its object is switched on, not by particles, since a Quiet system
  // has none of its own.
  static bool Shows(const ParticleSystem* smoke) { return smoke->object().activeSelf(); }

  DamageableObject* enginePart = nullptr;
  ScriptedCarVFX* vfx = nullptr;
  ParticleSystem *light = nullptr, *medium = nullptr, *heavy = nullptr;
  engine::LogCapture cap;
  // Must stay below the pointers: members are initialized in declaration order, and the callback
  // passed to the rig fills them in. Declared above them, the rig's results would be overwritten
  // by their nullptr initializers.
  CarRig rig;
};

TEST_F(CarVfxTest, EngineSmokeThickensWithDamage) {
  EXPECT_EQ(vfx->Car(), rig.vehicle);
  EXPECT_FALSE(Shows(light) || Shows(medium) || Shows(heavy)) << "a healthy engine does not smoke";
  struct Case {
    float damage;  // on top of the previous rows
    float health;
    bool light, medium, heavy;
  };
  // Rows build on each other and cannot be reordered: 20 damage takes health from 1.0 to 0.8, 10
  // more to 0.7, 30 more to 0.4 and the last 20 to 0.2.
  const Case cases[] = {
      {20, 0.8f, false, false, false},
      {10, 0.7f, true, false, false},
      {30, 0.4f, false, true, false},
      {20, 0.2f, false, true, true},
  };
  for (const Case& c : cases) {
    // No frame runs before the checks, so the smoke has to switch during the SetDamage call
    // itself.
    enginePart->SetDamage(c.damage);
    SCOPED_TRACE(engine::Format("health {0}", enginePart->HealthPercent()));
    EXPECT_NEAR(enginePart->HealthPercent(), c.health, 1e-5f);
    EXPECT_EQ(Shows(light), c.light);
    EXPECT_EQ(Shows(medium), c.medium);
    EXPECT_EQ(Shows(heavy), c.heavy);
  }
  enginePart->RestoreObject();
  EXPECT_FALSE(Shows(light) || Shows(medium) || Shows(heavy)) << "a mended engine stops smoking";
}

TEST(CarVFX, SmokeBandsMeetAtTheirEdges) {
  struct Case {
    float health;
    bool light, medium, heavy;
  };
  // Each threshold belongs to the band below it: 0.75 already shows light smoke, and 0.5 swaps
  // light for medium. At 0.25 heavy joins medium instead of replacing it. The three edges are
  // exact in binary floating point, so they can be tested without a tolerance.
  const Case cases[] = {{1.0f, false, false, false}, {0.76f, false, false, false}, {0.75f, true, false, false},
                        {0.51f, true, false, false}, {0.5f, false, true, false},   {0.26f, false, true, false},
                        {0.25f, false, true, true},  {0.0f, false, true, true}};
  for (const Case& c : cases) {
    const CarVFX::SmokeLevels s = CarVFX::SmokeFor(c.health);
    EXPECT_EQ(s.light, c.light) << c.health;
    EXPECT_EQ(s.medium, c.medium) << c.health;
    EXPECT_EQ(s.heavy, c.heavy) << c.health;
  }
}

TEST_F(CarVfxTest, ExhaustUnderLoadAndBoostFlamesWhileBoostingOnThrottle) {
  struct Case {
    float load;
    bool boost;
    float acceleration;
    int exhaustPerFrame, boostPerFrame;  // per system
  };
  // Exhaust depends on load alone and starts at 0.1. Boost flames need both the boost flag and
  // some throttle, whatever the load: 0.8 load with boost but no throttle gives none, while -0.5
  // load with half throttle gives one per frame.
  const Case cases[] = {
      {0.05f, false, 1.0f, 0, 0}, {0.1f, false, 0.0f, 1, 0}, {0.8f, true, 0.0f, 1, 0},
      {-0.5f, true, 0.5f, 0, 1},  {0.3f, true, 1.0f, 1, 1},
  };
  rig.Frames(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(engine::Format("load {0} boost {1} throttle {2}", c.load, c.boost, c.acceleration));
    vfx->readout = {c.load, c.boost, c.acceleration};
    // Particles of earlier rows are still alive, so each row counts from its own baseline.
    const int exhaust = Exhaust(), boost = vfx->BoostParticles[0]->particleCount();
    rig.Frames(5);
    // Two pipes over five frames: a row with one puff per frame must add exactly 10.
    EXPECT_EQ(Exhaust() - exhaust, 2 * 5 * c.exhaustPerFrame);
    EXPECT_EQ(vfx->BoostParticles[0]->particleCount() - boost, 5 * c.boostPerFrame);
  }
}

TEST_F(CarVfxTest, ABackfireShootsOneFlame) {
  // Raises the car's event by hand and runs no frame, so the flame can only come from the handler
  // CarVFX attached to it.
  rig.vehicle->BackFireAction.SafeInvoke();
  EXPECT_EQ(vfx->BackFireParticles[0]->particleCount(), 1);
  EXPECT_EQ(Exhaust(), 0);
}

TEST_F(CarVfxTest, EngineStartPuffsThroughTheSecondHalfOfTheStart) {
  rig.Frames(1);
  rig.vehicle->StartEngineDellay = 1.0f;
  const float start = rig.runtime.time().time();
  rig.vehicle->StartEngine();
  std::vector<float> puffs;  // s after the start command
  int last = Exhaust();
  // The frames must outlast the 1 s start delay, or the last puff and the running engine would not
  // be reached.
  for (int i = 0; i < 100; ++i) {
    rig.Frames(1);
    if (Exhaust() != last) puffs.push_back(rig.runtime.time().time() - start);
    EXPECT_LE(Exhaust() - last, 2) << "one puff per pipe and frame";
    last = Exhaust();
  }
  ASSERT_FALSE(puffs.empty());
  // A puff is stamped after the frame that made it, so it may be off by one frame; the extra 1e-4
  // absorbs rounding in the summed time.
  EXPECT_NEAR(puffs.front(), 0.5f, CarRig::kDt + 1e-4f);
  EXPECT_NEAR(puffs.back(), 1.0f, CarRig::kDt + 1e-4f);
  // Half a second of puffs, one entry per frame: a 0.02 s frame would give 25, with one either way
  // for the frames at the ends.
  EXPECT_NEAR(static_cast<float>(puffs.size()), 0.5f / CarRig::kDt, 1.0f) << "every frame in between";
  EXPECT_TRUE(rig.vehicle->EngineIsOn());
}

TEST(CarVFX, WithoutACarItSaysSoOnceAndSwitchesOff) {
  struct Case {
    const char* what;
    bool onAVehicle;
    const char* error;
  };
  const Case cases[] = {
      {"a vehicle that is not a car", true, "[Car] CarVFX on a vehicle that is not a car"},
      {"no vehicle at all", false, "VehicleVFX without VehicleController in parent"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Declared before the rig so that errors logged while the rig is being built are captured too.
    engine::LogCapture cap;
    test::VehicleRig<VehicleController> rig({}, [&](test::VehicleRig<VehicleController>& r) {
      SceneObject& host = c.onAVehicle ? *r.car : r.runtime.activeScene().CreateObject("Crate");
      host.AddComponent<CarVFX>();
    });
    const CarVFX* vfx = rig.runtime.activeScene().FindFirst<CarVFX>();
    ASSERT_NE(vfx, nullptr);
    EXPECT_FALSE(vfx->enabled());
    EXPECT_EQ(cap.Count(LogLevel::Error), 1);
    EXPECT_TRUE(cap.Contains(LogLevel::Error, c.error));
    // Carries on for a few frames to show that the switched-off component does not upset the
    // update loop.
    rig.Frames(3);
  }
}

TEST(SpeedEffect, StreaksGrowWithSpeedUpTo200MetresASecond) {
  test::RigOptions o;
  o.withFloor = false;
  ParticleSystem* streaks = nullptr;
  test::VehicleRig<VehicleController> rig(o, [&](test::VehicleRig<VehicleController>& r) {
    // With neither gravity nor a floor, the velocity set below is not changed by falling or ground
    // contact before the effect reads it.
    r.body->useGravity = false;
    streaks = Quiet(r.runtime.activeScene(), "Streaks", r.car->transform());
    r.car->AddComponent<SpeedEffect>().speedingParticles = streaks;
  });
  struct Case {
    float speed, rate;
  };
  // The rate is a quarter of the speed, capped at 50: 100 gives 25, 200 gives 50 and 250 still 50.
  // The final drop to 20 shows that the rate also comes back down.
  const Case cases[] = {{0.0f, 0.0f}, {100.0f, 25.0f}, {200.0f, 50.0f}, {250.0f, 50.0f}, {20.0f, 5.0f}};
  for (const Case& c : cases) {
    rig.body->SetVelocity(rig.car->transform().forward() * c.speed);
    rig.Frames(1);
    EXPECT_NEAR(streaks->rateOverTime, c.rate, 0.01f) << c.speed << " m/s";
  }
}

}  // namespace
}  // namespace game
