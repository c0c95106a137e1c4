/*
 * Checks what a vehicle shows: dust from its wheels, skid marks, and bursts where it hits
 * something. Most tests use a world that puts the component on the rig's car in view of a camera,
 * lets the car settle, then slides it or raises its collision events and counts particles and
 * marks. Strength scaling, impact magnitude and the choice of impact effect are tested by direct
 * calls, without a vehicle. The frame's random number is fixed, so sizes and lifetimes can be
 * compared with exact figures. Marks and effect instances are reused, so several tests compare
 * pointers as well as counts.
 */
#include "game/feedback/vehicle_vfx.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "../vehicle/vehicle_rig.h"
#include "engine/core/log.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/camera.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_system.h"
#include "engine/render/trail_renderer.h"
#include "game/vehicle/ground_entity.h"

namespace game {
namespace {

using engine::LogLevel;
using engine::ParticleSystem;
using engine::SceneObject;
using engine::TrailRenderer;
using engine::Vector3;
using Rig = test::VehicleRig<VehicleController>;
using engine::math::kPi;

// The frame's random number is the test's, so every particle's strength is known.
struct FixedRandomVFX : VehicleVFX {
  // At 1 it leaves the template's size and lifetime unreduced, which makes the defaults above the
  // expected values.
  float r = 1.0f;
  float NextFrameRandom() override { return r; }
};

constexpr float kEffectLifetime = 5.0f;  // s: nothing the tests emit dies while they look
constexpr float kEffectSize = 2.0f;      // m

// An effect that would stream on its own if it were left playing.
engine::Template RegisterEffect(engine::Runtime& rt, const std::string& name) {
  return rt.templates().Register(name, [](SceneObject& root) {
    auto& ps = root.AddComponent<ParticleSystem>();
    ps.playOnAwake = true;
    ps.rateOverTime = 100.0f;
    ps.startLifetime = kEffectLifetime;
    ps.startSize = kEffectSize;
    // With no speed, a point shape and world space, a particle stays exactly where it was emitted,
    // so its position tells where the effect was placed.
    ps.startSpeed = 0.0f;
    ps.shape = engine::EmitShape::Point;
    ps.simulationSpace = engine::SimulationSpace::World;
  });
}

// The rig car with wheel effects on dirt (none on asphalt), a skid-mark pattern, a camera that sees it
// and the component under test on the car.
class VfxWorld {
 public:
  explicit VfxWorld(GroundType floor = GroundType::Asphalt, const std::function<void(Rig&)>& configure = {})
      : rig({}, [&](Rig& r) {
          dirtIdle = RegisterEffect(r.runtime, "DirtIdle");
          dirtSlip = RegisterEffect(r.runtime, "DirtSlip");
          GroundConfig dirt;
          dirt.GroundType = GroundType::Dirt;
          dirt.WheelStiffness = 1.0f;
          dirt.IdleParticles = dirtIdle;
          dirt.SlipParticles = dirtSlip;
          r.ground->Configs.push_back(dirt);
          // The rig's floor counts as asphalt unless an entity on it names another surface.
          if (floor != GroundType::Asphalt) r.floor->AddComponent<ObjectGroundEntity>().GroundType = floor;

          engine::Scene& s = r.runtime.activeScene();
          SceneObject& cam = s.CreateObject("Camera");
          cam.transform().SetPosition({0, 3, -14});
          cam.AddComponent<engine::Camera>();

          SceneObject& skid = s.CreateObject("Skid");
          // A quarter turn about x makes the pattern's z axis vertical, so a trail aligned to that
          // axis lies flat on the ground.
          skid.transform().SetRotation(engine::Quaternion::Euler(90, 0, 0));
          pattern = &skid.AddComponent<TrailRenderer>();
          pattern->time = 0.3f;
          pattern->startWidth = 0.2f;
          pattern->alignment = engine::TrailAlignment::TransformZ;

          vfx = &r.car->AddComponent<FixedRandomVFX>();
          vfx->TrailRef = pattern;
          // Runs last, so a caller's setup finds the component and everything else already in
          // place.
          if (configure) configure(r);
        }) {
    // Wheel effects need the car to be known as visible, which takes rendered frames as well as
    // the camera made above.
    rig.runtime.AddSystem(std::make_unique<engine::RenderSystem>());
  }

  // Settled on its springs and known to be on screen.
  void Settle() { rig.Run(1.0f); }
  // Sets a purely sideways velocity, so the tyres slip without any steering or throttle.
  void Slide(float speed = 8.0f) { rig.body->SetVelocity(rig.car->transform().right() * speed); }
  int Particles(const engine::Template& effect) { return vfx->EffectInstance(effect)->particleCount(); }
  // Null for a wheel that is not marking. at() throws if the component does not track the wheel at
  // all.
  TrailRenderer* Mark(int wheel) const { return vfx->ActiveTrails().at(rig.wheels[wheel]).get(); }
  Vector3 MarkPoint(int wheel) const {
    const Wheel& w = *rig.wheels[wheel];
    // From the wheel's centre down by the radius, then up by the small offset that keeps the mark
    // off the ground.
    return w.WheelView->position() + w.transform().up() * (VehicleVFX::OffsetHitHeightForTrail - w.Radius());
  }
  int ActiveMarks() const {
    int n = 0;
    // Every wheel keeps its map entry, so only entries with a mark are counted; the size of the
    // map says nothing about marking.
    for (const auto& [wheel, mark] : vfx->ActiveTrails()) n += mark ? 1 : 0;
    return n;
  }
  // Every skid mark made so far (the pattern aside), wherever it is now.
  std::vector<TrailRenderer*> AllMarks() {
    // The search includes inactive objects, because a faded mark is switched off and kept for
    // reuse. The pattern is inactive too and has to be removed from the result.
    std::vector<TrailRenderer*> marks = rig.runtime.activeScene().FindAll<TrailRenderer>(true);
    std::erase(marks, pattern);
    return marks;
  }

  engine::Template dirtIdle, dirtSlip;
  TrailRenderer* pattern = nullptr;
  FixedRandomVFX* vfx = nullptr;
  // Declared last on purpose: its constructor runs the setup callback, which assigns the members
  // above. Placed before them, their own initialisers would run afterwards and wipe those values.
  Rig rig;
};

void ExpectNear(const Vector3& a, const Vector3& b, float tolerance, const std::string& what) {
  EXPECT_LT((a - b).magnitude(), tolerance) << what << ": " << ToText(a) << " vs " << ToText(b);
}

TEST(VehicleVFX, WheelParticleStrengthFollowsSpeedAndTemperature) {
  struct Case {
    float r, vehicleSpeed, radius, rpm, temperature, templateSize, templateLifetime;
    float k, size, lifetime;
  };
  // Strength is r x speed factor x temperature, with the speed counted up to 30 m/s: 0.5 x 15 / 30
  // = 0.25 in the first case. A tyre of radius 0.3 at 600 rpm turns 10 times a second, so its rim
  // moves at 6 pi m/s and the factor is 0.2 pi. Strength scales the template's size and lifetime,
  // but the size is never less than 1.
  const Case cases[] = {
      {0.5f, 15, 0.35f, 0, 1, 2, 2, 0.25f, 1, 0.5f},                      // half speed: size held at 1
      {1.0f, 45, 0.35f, 0, 1, 3, 2, 1.0f, 3, 2.0f},                       // beyond 30 m/s counts as 30
      {1.0f, 0, 0.3f, 600, 1, 2, 3, 0.2f * kPi, 0.4f * kPi, 0.6f * kPi},  // a spinning tyre on a car at rest
      {1.0f, 10, 0.3f, -600, 1, 6, 3, 1.0f / 3, 2, 1.0f},                 // reversing wheels: the car's speed counts
      {0.5f, 30, 0.35f, 0, 0.4f, 10, 5, 0.2f, 2, 1.0f},                   // a cool tyre kicks up less
      {0.0f, 30, 0.35f, 0, 1, 2, 2, 0.0f, 1, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(engine::Format("r {0} speed {1} rpm {2} T {3}", c.r, c.vehicleSpeed, c.rpm, c.temperature));
    const float s = VehicleVFX::SpeedFactor(c.vehicleSpeed, c.radius, c.rpm);
    const auto look = VehicleVFX::ScaleWheelParticle(c.r, s, c.temperature, c.templateSize, c.templateLifetime);
    EXPECT_NEAR(look.strength, c.k, 1e-5f);
    EXPECT_NEAR(look.startSize, c.size, 1e-5f);
    EXPECT_NEAR(look.startLifetime, c.lifetime, 1e-5f);
  }
}

TEST(VehicleVFX, TheSurfaceDecidesTheWheelEffect) {
  struct Case {
    const char* what;
    GroundType floor;
    bool slide;
    bool idle, slip;  // expected to emit
  };
  const Case cases[] = {
      {"gripping on dirt", GroundType::Dirt, false, true, false},
      {"sliding on dirt", GroundType::Dirt, true, false, true},
      {"gripping on asphalt", GroundType::Asphalt, false, false, false},
      {"sliding on asphalt", GroundType::Asphalt, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VfxWorld w(c.floor);
    w.Settle();
    if (c.slide) w.Slide();
    w.rig.Frames(1);
    // On asphalt there is no particle system to count, so the case ends with the check that none
    // was made.
    if (c.floor == GroundType::Asphalt) {
      EXPECT_TRUE(w.vfx->ParentForEffects()->object().GetComponentsInChildren<ParticleSystem>(true).empty())
          << "asphalt has no effects: nothing is made";
      continue;
    }
    // Settling on dirt has already raised dust, so only the growth counts. Particles live 5 s, so
    // none dies in between and lowers the number.
    const int idleBefore = w.Particles(w.dirtIdle), slipBefore = w.Particles(w.dirtSlip);
    w.rig.Frames(5);
    EXPECT_EQ(w.Particles(w.dirtIdle) > idleBefore, c.idle);
    EXPECT_EQ(w.Particles(w.dirtSlip) > slipBefore, c.slip);
  }
}

TEST(VehicleVFX, OneParticlePerWheelAndFrameAtTheTyreAndNothingElse) {
  VfxWorld w(GroundType::Dirt);
  w.Settle();
  const int before = w.Particles(w.dirtIdle);
  w.rig.Frames(10);
  ParticleSystem& idle = *w.vfx->EffectInstance(w.dirtIdle);
  // Emission is counted by hand, one particle per wheel and frame. A system left playing at 100
  // per second would add about 20 more in these 0.2 s.
  EXPECT_EQ(idle.particleCount() - before, 4 * 10) << "the instance does not play by itself";
  EXPECT_FALSE(idle.isPlaying());
  EXPECT_EQ(idle.transform().parent(), w.vfx->ParentForEffects());
  const engine::Particle& p = idle.particles().back();  // the last frame's, from the last wheel
  const Wheel& rearRight = *w.rig.wheels[Rig::kRearRight];
  EXPECT_NEAR(p.startLifetime, kEffectLifetime, 1e-4f) << "r = 1 on a surface that ignores speed and temperature";
  EXPECT_NEAR(p.startSize, kEffectSize, 1e-4f);
  EXPECT_NEAR(p.position.x, rearRight.Position.x, 0.05f);
  EXPECT_NEAR(p.position.z, rearRight.Position.z, 0.05f);
  EXPECT_NEAR(p.position.y, rearRight.GetHit().point.y, 0.05f) << "at the ground, not at the hub";
  EXPECT_LT(p.velocity.magnitude(), 0.5f) << "a car at rest kicks nothing anywhere";

  w.vfx->r = 0.25f;
  w.rig.Frames(1);
  // A strength of 0.25 gives a lifetime of 1.25 s, while the size of 0.25 x 2 = 0.5 is raised to
  // 1.
  EXPECT_NEAR(idle.particles().back().startLifetime, 0.25f * kEffectLifetime, 1e-4f);
  EXPECT_NEAR(idle.particles().back().startSize, 1.0f, 1e-4f) << "never smaller than 1";
}

TEST(VehicleVFX, StopEmitFXKeepsTheDustButDrawsNoMarksAndADeadWheelShowsNothing) {
  struct Case {
    const char* what;
    bool stopEmitFX, dead;
    bool marks, particles;
  };
  const Case cases[] = {
      {"a sliding wheel", false, false, true, true},
      {"StopEmitFX", true, false, false, true},
      {"dead", false, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VfxWorld w(GroundType::Dirt);
    w.Settle();
    for (Wheel* wheel : w.rig.wheels) {
      wheel->StopEmitFX = c.stopEmitFX;
      if (c.dead) wheel->Kill();
    }
    // A frame passes after the flags change, so the counts start from wheels that already have
    // their new state.
    w.rig.Frames(1);
    const int idleBefore = w.Particles(w.dirtIdle), slipBefore = w.Particles(w.dirtSlip);
    w.Slide();
    w.rig.Frames(5);
    // Both effects are added together, because the test asks only whether there is dust, whichever
    // of the two a sliding wheel picks.
    const int emitted = w.Particles(w.dirtIdle) - idleBefore + w.Particles(w.dirtSlip) - slipBefore;
    EXPECT_EQ(w.ActiveMarks() > 0, c.marks);
    // Without marks nothing may have been created either, not even an inactive trail.
    EXPECT_EQ(w.AllMarks().empty(), !c.marks);
    EXPECT_EQ(emitted > 0, c.particles) << emitted;
  }
}

TEST(VehicleVFX, SkidMarksStartFollowAreLeftBehindAndAreReused) {
  VfxWorld w;
  w.Settle();
  EXPECT_FALSE(w.pattern->object().activeSelf()) << "the pattern itself never draws";
  EXPECT_EQ(w.vfx->ActiveTrails().size(), 4u);
  EXPECT_EQ(w.ActiveMarks(), 0) << "gripping: no marks";

  w.Slide();
  w.rig.Frames(2);
  ASSERT_EQ(w.ActiveMarks(), 4);
  std::set<TrailRenderer*> marks;
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    TrailRenderer& mark = *w.Mark(i);
    marks.insert(&mark);
    EXPECT_EQ(mark.transform().parent(), &w.rig.wheels[i]->transform()) << "drawn under the wheel";
    EXPECT_TRUE(mark.object().activeInHierarchy());
    EXPECT_EQ(mark.time, 0.3f);
    EXPECT_EQ(mark.startWidth, 0.2f);
    EXPECT_EQ(mark.alignment, engine::TrailAlignment::TransformZ);
    // A small angle is allowed, since the car can lean while it slides.
    EXPECT_LT(engine::Quaternion::Angle(mark.transform().rotation(), w.pattern->transform().rotation()), 2.0f)
        << "lies as the pattern does";
    ExpectNear(mark.transform().position(), w.MarkPoint(i), 1e-3f, "just above the tyre's lowest point");
  }
  const Vector3 start = w.Mark(0)->transform().position();
  w.rig.Frames(8);
  // The reference stays usable to the end of the test, because a mark is detached, switched off
  // and reused rather than destroyed.
  TrailRenderer& first = *w.Mark(0);
  EXPECT_GT((first.transform().position() - start).magnitude(), 0.3f) << "follows the sliding car";
  ExpectNear(first.transform().position(), w.MarkPoint(0), 0.05f, "still at the tyre");
  EXPECT_GT(first.positionCount(), 2);

  // The tyres stop marking while the car still slides: the marks stay where they were drawn.
  for (Wheel* wheel : w.rig.wheels) wheel->StopEmitFX = true;
  w.rig.Frames(1);
  EXPECT_EQ(w.ActiveMarks(), 0);
  const Vector3 left = first.transform().position();
  const int points = first.positionCount();
  // 0.1 s is shorter than the 0.3 s the mark takes to fade, so it must still be visible and not
  // yet back in the pool.
  w.rig.Frames(5);
  EXPECT_EQ(first.transform().parent(), w.vfx->ParentForEffects());
  EXPECT_TRUE(first.object().activeInHierarchy()) << "still fading";
  EXPECT_EQ(first.transform().position(), left) << "the car slides on, the mark stays";
  EXPECT_EQ(first.positionCount(), points) << "and it records nothing more";
  EXPECT_TRUE(w.vfx->FreeTrails().empty()) << "not reusable while it shows";

  // Together with the 6 frames already run this makes 0.42 s since the wheels let go, more than
  // the lifetime of 0.3 s.
  w.rig.Run(0.3f);
  EXPECT_FALSE(first.object().activeSelf()) << "faded after its own lifetime";
  EXPECT_EQ(first.positionCount(), 0);
  EXPECT_EQ(w.vfx->FreeTrails().size(), 4u);

  // Next skid: the same four marks, nothing new.
  while (w.rig.body->velocity().magnitude() > 0.2f) w.rig.Frames(1);
  // Marking is allowed again only once the car has nearly stopped, so that no new mark begins
  // before the second skid.
  for (Wheel* wheel : w.rig.wheels) wheel->StopEmitFX = false;
  w.Slide();
  w.rig.Frames(2);
  ASSERT_EQ(w.ActiveMarks(), 4);
  // Membership is tested, not position: which wheel gets which mark back is left open.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(marks.count(w.Mark(i)), 1u) << i;
  EXPECT_TRUE(w.vfx->FreeTrails().empty());
  EXPECT_EQ(w.AllMarks().size(), 4u);
  ExpectNear(w.Mark(0)->transform().position(), w.MarkPoint(0), 1e-3f, "a reused mark starts at its new tyre");
  // Two frames can add only a few points, so a higher count would mean the mark still carried its
  // earlier line and would draw a streak across the scene.
  EXPECT_LE(w.Mark(0)->positionCount(), 3) << "with nothing of the old skid";
}

TEST(VehicleVFX, AResetLetsGoOfEveryMark) {
  VfxWorld w;
  w.Settle();
  w.Slide();
  w.rig.Frames(3);
  ASSERT_EQ(w.ActiveMarks(), 4);
  // Taken before the reset, which empties the wheel's slot and leaves no other way to reach the
  // mark.
  TrailRenderer* mark = w.Mark(Rig::kFrontLeft);
  w.rig.vehicle->ResetVehicle();
  // No frame runs after the reset, so the marks must be released within the call itself.
  EXPECT_EQ(w.ActiveMarks(), 0);
  EXPECT_EQ(w.vfx->ActiveTrails().size(), 4u);
  EXPECT_EQ(mark->transform().parent(), w.vfx->ParentForEffects());
}

TEST(VehicleVFX, EffectContainersPerVehicleUnderOneHolderPerScene) {
  VfxWorld w;
  // A second vehicle in the same scene.
  engine::Scene& s = w.rig.runtime.activeScene();
  engine::LogCapture cap;
  SceneObject& truck = s.CreateObject("Truck");
  auto& truckVfx = [&]() -> VehicleVFX& {
    // The batch ends when the lambda returns, so the truck has its body, its controller and the
    // effects child before the checks below look at it.
    engine::Scene::CreationBatch batch(s);
    truck.AddComponent<engine::RigidBody>();
    truck.AddComponent<VehicleController>();
    // The component sits on a child here, yet its container is named after the truck, which shows
    // that the name comes from the vehicle.
    return s.CreateObject("Fx", &truck.transform()).AddComponent<VehicleVFX>();
  }();
  engine::Transform* holder = w.vfx->EffectsHolder();
  ASSERT_NE(holder, nullptr);
  EXPECT_EQ(holder->object().name(), "Effects Holder");
  EXPECT_EQ(holder->parent(), nullptr);
  EXPECT_EQ(truckVfx.EffectsHolder(), holder) << "found, not made again";
  EXPECT_EQ(w.vfx->ParentForEffects()->object().name(), "Effects for Car");
  EXPECT_EQ(truckVfx.ParentForEffects()->object().name(), "Effects for Truck");
  EXPECT_EQ(truckVfx.ParentForEffects()->parent(), holder);
  EXPECT_EQ(holder->childCount(), 2);

  // Another runtime has a scene of its own and so a holder of its own.
  VfxWorld other;
  // Sharing one holder across scenes would leave effects under an object that goes away with the
  // other runtime.
  EXPECT_NE(other.vfx->EffectsHolder(), holder);
  EXPECT_EQ(&other.vfx->EffectsHolder()->object().scene(), &other.rig.runtime.activeScene());
}

TEST(VehicleVFX, WithoutAVehicleItSaysSoAndSwitchesOff) {
  engine::Runtime rt;
  engine::LogCapture cap;
  SceneObject& o = rt.activeScene().CreateObject("Crate");
  auto& vfx = o.AddComponent<VehicleVFX>();
  EXPECT_FALSE(vfx.enabled());
  EXPECT_EQ(cap.Count(LogLevel::Error), 1);
  EXPECT_TRUE(cap.Contains(LogLevel::Error, "[Crate] VehicleVFX without VehicleController in parent"));
  rt.Frame(0.02f);
  // The component gives up before it makes any containers, so a failed setup leaves no empty
  // holder in the scene.
  EXPECT_EQ(rt.activeScene().FindByName("Effects Holder"), nullptr);
}

TEST(VehicleVFX, ImpactEffectByLayerAndSpeedBand) {
  engine::Runtime rt;
  const engine::Template wall = rt.templates().Register("Wall", [](SceneObject&) {});
  const engine::Template fast = rt.templates().Register("Fast", [](SceneObject&) {});
  const engine::Template any = rt.templates().Register("Any", [](SceneObject&) {});
  const engine::Template fallback = rt.templates().Register("Default", [](SceneObject&) {});
  // Needs no scene object, since the choice depends only on the list and the default set below.
  VehicleVFX vfx;
  vfx.DefaultCollisionParticles = fallback;
  // The first entry that fits both layer and band wins, so the broad one comes last. Bands include
  // the lower bound and exclude the upper: layer 9 gets wall at 9.99 and fast at 10, and at 30 it
  // drops through to any. Layer 12 is masked out of every entry, 100 lies outside the widest band,
  // and -1 is no layer at all, so these get the default.
  vfx.CollisionParticlesList = {
      {wall, engine::LayerMask::Of(9), 0.0f, 10.0f},
      {fast, engine::LayerMask::Of(9).With(10), 10.0f, 30.0f},
      {any, engine::LayerMask::Everything().Without(12), 0.0f, 100.0f},
  };
  struct Case {
    int layer;
    float magnitude;
    const engine::Template& expected;
  };
  const Case cases[] = {
      {9, 0.0f, wall}, {9, 9.99f, wall}, {9, 10.0f, fast},     {10, 29.9f, fast},     {10, 5.0f, any},
      {9, 30.0f, any}, {3, 50.0f, any},  {12, 5.0f, fallback}, {9, 100.0f, fallback}, {-1, 5.0f, fallback},
  };
  for (const Case& c : cases)
    EXPECT_EQ(vfx.GetParticlesForCollision(c.layer, c.magnitude), c.expected) << c.layer << " at " << c.magnitude;

  EXPECT_FLOAT_EQ(VehicleVFX::ImpactMagnitude({3, 0, -8}, {0, 0, 1}), 8.0f) << "only the normal part";
  // The normal is normalised first: the dot product is -12, and divided by the length 2 that
  // leaves 6. The sign is dropped.
  EXPECT_FLOAT_EQ(VehicleVFX::ImpactMagnitude({0, 6, 0}, {0, -2, 0}), 6.0f) << "any normal length";
  EXPECT_FLOAT_EQ(VehicleVFX::ImpactMagnitude({5, 0, 0}, {0, 0, 1}), 0.0f) << "a graze";
  // Without a normal there is no direction to project on, so the full speed counts: the root of 9
  // + 16 is 5.
  EXPECT_FLOAT_EQ(VehicleVFX::ImpactMagnitude({3, 4, 0}, {}), 5.0f);
}

// A car hitting a wall on layer 9; the wall's effect and the default stream on their own if left playing.
class ImpactTest : public ::testing::Test {
 protected:
  ImpactTest()
      : world(GroundType::Asphalt, [this](Rig& r) {
          hit = RegisterEffect(r.runtime, "Sparks");
          fallback = RegisterEffect(r.runtime, "Dust");
          // Can be looked up here because the world runs this callback after adding the component
          // to the car.
          auto* vfx = r.car->GetComponent<VehicleVFX>();
          vfx->CollisionParticlesList = {{hit, engine::LayerMask::Of(9), 5.0f, 50.0f}};
          vfx->DefaultCollisionParticles = fallback;
          wallObject = &r.runtime.activeScene().CreateObject("Wall");
          wallObject->SetLayer(9);
          // Far from the car, so the physics never makes a contact of its own; the tests hand in
          // every collision.
          wallObject->transform().SetPosition({0, 30, 20});
          wallObject->AddComponent<engine::BoxCollider>();
          other = &wallObject->AddComponent<engine::RigidBody>();
          other->useGravity = false;
        }) {
    world.Settle();
  }

  // Hitting the wall at 8 m/s along the normal (and 3 m/s along it) at a point ahead of the car.
  engine::Collision Hit(const Vector3& relativeVelocity = {3, 0, -8}) const {
    engine::Collision c;
    // Two contact points with different x, so a burst at x = 0.2 proves that the first one was
    // used.
    c.contacts.push_back({{0.2f, 0.5f, 2.1f}, {0, 0, -1}, 0.0f, nullptr, nullptr});
    c.contacts.push_back({{-0.2f, 0.5f, 2.1f}, {0, 0, -1}, 0.0f, nullptr, nullptr});
    c.relativeVelocity = relativeVelocity;
    c.otherObject = wallObject;
    return c;
  }

  engine::Template hit, fallback;
  SceneObject* wallObject = nullptr;
  engine::RigidBody* other = nullptr;
  // Declared after the members its setup callback assigns, for the same reason as the rig inside
  // the world.
  VfxWorld world;
};

TEST_F(ImpactTest, TheSelectedEffectBurstsAtTheFirstContactPointAtMostEveryTenthOfASecond) {
  VehicleVFX& vfx = *world.vfx;
  VehicleController& car = *world.rig.vehicle;
  car.CollisionAction.SafeInvoke(car, Hit());
  ParticleSystem* sparks = vfx.EffectInstance(hit);
  ASSERT_NE(sparks, nullptr);
  // A burst has 5 particles plus one for each m/s along the normal. Of the velocity {3, 0, -8}
  // only the 8 counts.
  EXPECT_EQ(sparks->particleCount(), 5 + 8);
  EXPECT_EQ(sparks->transform().position(), Vector3(0.2f, 0.5f, 2.1f));
  EXPECT_EQ(sparks->transform().parent(), vfx.ParentForEffects()) << "kept per vehicle";
  EXPECT_FALSE(sparks->isPlaying());
  EXPECT_FLOAT_EQ(vfx.LastCollisionTime(), world.rig.runtime.time().time());

  car.CollisionAction.SafeInvoke(car, Hit());
  // 4 frames are 0.08 s, still within the limit of a tenth of a second.
  world.rig.Frames(4);
  car.CollisionAction.SafeInvoke(car, Hit());
  EXPECT_EQ(sparks->particleCount(), 13) << "too soon after the last one";

  // Now 0.12 s after the burst but only 0.04 s after the last refused hit: refused hits do not
  // extend the wait.
  world.rig.Frames(2);
  car.CollisionAction.SafeInvoke(car, Hit({0, 0, -20}));
  EXPECT_EQ(sparks->particleCount(), 13 + 25) << "a harder hit throws more";
  EXPECT_EQ(vfx.EffectInstance(hit), sparks) << "one instance per effect";

  world.rig.Frames(6);
  // 2 m/s lies below the band that starts at 5, so the default effect is used, with 5 + 2
  // particles.
  car.CollisionAction.SafeInvoke(car, Hit({0, 0, -2}));
  EXPECT_EQ(vfx.EffectInstance(fallback)->particleCount(), 5 + 2) << "below every band: the default";
}

TEST_F(ImpactTest, APersistingContactShowsOnlyWhileTheBodiesMoveApart) {
  struct Case {
    const char* what;
    float carSpeed;
    bool otherHasBody;
    float otherSpeed;
    bool shown;
  };
  // A body is judged by its velocity relative to the car: 8 against 6 leaves 2 m/s and shows
  // nothing, 8 against 0 does. Without a body the car's own motion decides.
  const Case cases[] = {
      {"car at rest on something static", 0.0f, false, 0.0f, false},
      {"car scraping something static", 8.0f, false, 0.0f, true},
      {"pushing a body along with it", 8.0f, true, 6.0f, false},
      {"scraping past a body at rest", 8.0f, true, 0.0f, true},
  };
  VehicleController& car = *world.rig.vehicle;
  const Vector3 forward = world.rig.car->transform().forward();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // 0.16 s, longer than the 0.1 s between effects; otherwise a case could stay dark only because
    // the previous one had just been shown.
    world.rig.Frames(8);  // past the last effect's rate limit
    world.rig.body->SetVelocity(forward * c.carSpeed);
    other->SetVelocity(forward * c.otherSpeed);
    // Lets the vehicle update its speed from the velocity just set, before the contact is judged.
    world.rig.Frames(1);
    const int before = world.Particles(hit);
    engine::Collision contact = Hit({0, 0, -8});
    contact.rigidbody = c.otherHasBody ? other : nullptr;
    car.CollisionStayAction.SafeInvoke(car, contact);
    EXPECT_EQ(world.Particles(hit) > before, c.shown) << "car at " << car.CurrentSpeed();
  }
}

}  // namespace
}  // namespace game
