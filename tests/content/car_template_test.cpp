/*
 * Builds cars from registered templates inside a runtime with physics but no renderer, then checks
 * how they are put together and how they behave when re-tuned. The first and last tests walk over
 * the registered templates. Those between spawn Hatch-shaped cars in a Garage, change a copy of
 * the shipped tuning, pass it to ApplyTuning and step frames before comparing speeds, spring sag,
 * colours, health or telemetry. Templates must be registered before they can be fetched by name.
 * Each test owns its runtime, so no state passes from one to the next.
 */
#include "content/vehicles/car_template.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "content/content.h"
#include "engine/core/log.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/collider.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/wheel_collider.h"
#include "engine/render/material.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "game/core/settings.h"
#include "game/damage/damageable_object.h"
#include "game/vehicle/apply_tuning.h"
#include "game/vehicle/car_controller.h"
#include "game/vehicle/i_car_control.h"
#include "game/vehicle/vehicle_telemetry.h"
#include "game/vehicle/wheel.h"

namespace content {
namespace {

TEST(CarTemplate, ShippedCarsLoadAndBuildDrivableCars) {
  // Declared before the runtime, so it is destroyed after it and also hears what registration
  // logs.
  engine::LogCapture cap;
  engine::Runtime runtime;
  runtime.AddSystem(std::make_unique<engine::PhysicsSystem>());
  const std::vector<std::string> names = RegisterCars(runtime);
  EXPECT_EQ(names, (std::vector<std::string>{"Coupe", "DriftS", "Estate", "GrandTourer", "GTSport", "Hatch", "HotHatch",
                                             "Limousine", "Pickup", "Rally", "Roadster", "Runabout", "Saloon", "TrackR",
                                             "Van"}));
  EXPECT_EQ(cap.Count(engine::LogLevel::Error), 0);
  std::vector<std::string> spawnable;
  for (const engine::Template& t : game::B::GameSettings(runtime).AvailableVehicles) spawnable.push_back(t.name());
  EXPECT_EQ(spawnable, (std::vector<std::string>{"Coupe", "Hatch", "Pickup"})) << "the garage-only cars stay out";

  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    engine::SceneObject* root = runtime.activeScene().Instantiate(runtime.templates().Get(name));
    ASSERT_TRUE(root);
    auto* car = root->GetComponent<game::CarController>();
    ASSERT_TRUE(car);
    EXPECT_EQ(car->Wheels.size(), 4u);
    EXPECT_TRUE(car->COM);
    EXPECT_TRUE(car->EngineDamageableObject);
    // Counts driven wheels over the whole car: 2 or 4 passes, while 0, 1 or 3 fails.
    int drive = 0;
    for (const auto& w : car->Wheels) {
      ASSERT_TRUE(w);
      drive += w->DriveWheel ? 1 : 0;
      EXPECT_TRUE(w->WheelView);
      EXPECT_TRUE(w->AntiRollWheel);
    }
    EXPECT_TRUE(drive == 2 || drive == 4) << "one axle or both";
    engine::Transform* shell = root->transform().Find("Body/Shell");
    ASSERT_TRUE(shell);
    EXPECT_GT(shell->object().GetComponent<engine::MeshFilter>()->mesh->vertexCount(), 2000) << "room to dent";
  }
  // The capture has run since before registration, so this second count also covers building every
  // car in the loop.
  EXPECT_EQ(cap.Count(engine::LogLevel::Error), 0);
}

// ---- Re-tuning a live car, as the garage does ----

constexpr float kDt = 0.02f;

// Pedals the test sets.
class Pedals : public engine::Component, public game::ICarControl {
 public:
  // Both stay at zero until a test writes them, so a newly spawned car can settle on its springs
  // before it is driven.
  float throttle = 0, steer = 0;
  float Acceleration() const override { return throttle; }
  float BrakeReverse() const override { return 0; }
  float Horizontal() const override { return steer; }
  float Pitch() const override { return 0; }
  bool HandBrake() const override { return false; }
  bool Boost() const override { return false; }
};

// Reads the file anew on each call and returns a copy the caller may change freely. A failed load
// is recorded as a test failure and yields a default tuning, because a fatal assertion cannot be
// used in a function that returns a value.
game::CarTuning ShippedTuning(const std::string& file) {
  std::optional<game::CarTuning> t = game::LoadCarTuning(std::filesystem::path(ContentDir()) / "cars" / file);
  EXPECT_TRUE(t);
  return t.value_or(game::CarTuning{});
}

// The Hatch with other numbers and its shape kept: what a computer driver's car might have been.
game::CarTuning HatchVariant() {
  game::CarTuning t = ShippedTuning("hatch.json");
  t.Name = "HatchVariant";
  // A number that ApplyTuning failed to put back would stay different from the Hatch's, and could
  // then show up when the telemetry of a re-tuned variant is compared with a fresh Hatch. Wheel
  // positions and radii are left alone so that the two cars still match in shape.
  t.Mass = 1400.0f;
  t.CenterOfMass.z -= 0.2f;
  t.Engine.MaxMotorTorque *= 2.0f;
  t.Gearbox.MainRatio *= 1.2f;
  t.Steer.MaxSteerAngle *= 0.8f;
  t.Body.Color = {0, 1, 0, 1};
  for (game::WheelTuning& w : t.Wheels) {
    w.Spring *= 1.7f;
    w.Damper *= 0.7f;
    w.MaxBrakeTorque *= 0.5f;
    w.AntiRollBar *= 2.0f;
    w.ForwardFriction.extremumValue *= 0.8f;
  }
  t.Damage.DamageFactor = 2.0f;
  t.Damage.Door.Mass = 40.0f;
  t.Damage.Health.Engine = 10.0f;
  t.Damage.Health.Windshield = 1.0f;
  return t;
}

// A runtime with the shipped cars and the Hatch variant over a flat floor.
struct Garage {
  engine::Runtime runtime;

  Garage() {
    runtime.AddSystem(std::make_unique<engine::PhysicsSystem>());
    RegisterCars(runtime);
    // The lambda keeps its own copy of the tuning, so the template can build cars long after this
    // constructor has returned.
    runtime.templates().Register("HatchVariant",
                                 [t = HatchVariant()](engine::SceneObject& root) { BuildCar(root, t); });
    engine::SceneObject& floor = runtime.activeScene().CreateObject("Floor");
    // The box is 1 m thick and centred at -0.5, which puts its top face at y = 0, the height at
    // which Spawn places cars.
    floor.transform().SetPosition({0, -0.5f, 0});
    floor.AddComponent<engine::BoxCollider>().size = {400, 1, 400};
  }
  // A car of the template at `x`, with pedals.
  game::CarController& Spawn(const std::string& name, float x = 0.0f) {
    engine::SceneObject* root =
        runtime.activeScene().Instantiate(runtime.templates().Get(name), {x, 0, 0}, engine::Quaternion::Identity());
    EXPECT_TRUE(root);
    auto* car = root->GetComponent<game::CarController>();
    // The pedals sit on the car's own object, where PedalsOf finds them again. They replace
    // whatever control the template set up.
    car->CarControl = &root->AddComponent<Pedals>();
    return *car;
  }
  // Rounds to the nearest whole step instead of cutting off, since a float division may land just
  // under the whole number: 0.2 s must give 10 steps, not 9.
  void Seconds(float s) {
    for (int i = 0, n = static_cast<int>(std::lround(s / kDt)); i < n; ++i) runtime.Frame(kDt);
  }
};

// Needs a car that came from Garage::Spawn, which adds the component this dereferences.
Pedals& PedalsOf(game::CarController& car) {
  return *car.GetComponent<Pedals>();
}

// Speed along the car's nose, negative when it rolls backwards. Sideways and vertical motion drop
// out: a velocity of (3, 0, 4) with the nose along z gives 4.
float ForwardSpeed(game::CarController& car) {
  return engine::Vector3::Dot(car.RB()->velocity(), car.transform().forward());
}

// Static sag of each wheel (m): compression beyond the spring's relaxed point.
std::vector<float> Sags(game::CarController& car) {
  std::vector<float> sags;
  for (const engine::Ref<game::Wheel>& wheel : car.Wheels) {
    const engine::WheelCollider& c = *wheel->WheelCollider();
    // With 0.12 m of compression, a target of 0.5 and 0.2 m of travel, the relaxed point is 0.1 m
    // and the sag 0.02 m. Results follow the order of car.Wheels, which the spring test pairs by
    // index with the tuning's wheels.
    sags.push_back(c.suspensionCompression() - c.suspensionSpring.targetPosition * c.suspensionDistance);
  }
  return sags;
}

TEST(CarRetune, MoreTorqueOnADrivingCarPullsHarderThanItsTwinOverTheNextSecond) {
  Garage g;
  // Both cars share one runtime and start 12 m apart, so they see the same steps and floor without
  // touching.
  game::CarController& twin = g.Spawn("Hatch", -6.0f);
  game::CarController& tuned = g.Spawn("Hatch", 6.0f);
  g.Seconds(1.0f);
  PedalsOf(twin).throttle = PedalsOf(tuned).throttle = 1.0f;
  g.Seconds(3.0f);  // past first gear, where the tyres rather than the engine set the pull
  ASSERT_NEAR(ForwardSpeed(twin), ForwardSpeed(tuned), 1e-3f) << "twins drive alike until one is tuned";
  ASSERT_EQ(twin.CurrentGear(), tuned.CurrentGear());

  game::CarTuning stronger = ShippedTuning("hatch.json");
  stronger.Engine.MaxMotorTorque *= 1.5f;
  game::ApplyTuning(tuned, stronger);
  // The twin's speed serves as the start for both cars, which is fair only because the assertion
  // above held them to within 1e-3 m/s.
  const float v0 = ForwardSpeed(twin);
  g.Seconds(1.0f);
  const float twinGain = ForwardSpeed(twin) - v0, tunedGain = ForwardSpeed(tuned) - v0;
  engine::Log::Info("a second after the re-tune: twin +{0} m/s, tuned +{1} m/s", twinGain, tunedGain);
  // A twin that hardly gains speed any more would make the ratios below meaningless.
  EXPECT_GT(twinGain, 0.5f);
  // Drag and rolling resistance are alike at alike speeds, so the extra pull is the extra torque's:
  // half as much again of the twin's net push is the most it can be, and most of it must show.
  EXPECT_GT(tunedGain, twinGain * 1.25f);
  // If the twin gains 2 m/s, the tuned car must gain more than 2.5 and less than 3.1; the extra
  // 0.1 is slack for the simulation.
  EXPECT_LT(tunedGain, twinGain * 1.5f + 0.1f);
}

TEST(CarRetune, StifferSpringsOnALiveCarSagLessByWeightOverStiffness) {
  Garage g;
  game::CarController& car = g.Spawn("Hatch");
  // Sag is a static figure, so the body has to stop bobbing before it is read.
  g.Seconds(2.0f);
  const game::CarTuning soft = ShippedTuning("hatch.json");
  game::CarTuning stiff = soft;
  for (game::WheelTuning& w : stiff.Wheels) {
    w.Spring *= 2.0f;
    // About the square root of 2. Critical damping grows with the root of the stiffness, so this
    // keeps the damping ratio nearly the same and lets the bounce die out in the time given.
    w.Damper *= 1.4f;
  }
  const std::vector<float> softSags = Sags(car);
  const float rideHeight = car.transform().position().y;
  game::ApplyTuning(car, stiff);
  // A bounce, so the new springs find their rest by themselves.
  car.RB()->SetVelocity({0, 0.6f, 0});
  g.Seconds(3.0f);
  const std::vector<float> stiffSags = Sags(car);

  // Guards the indexing below, where sag i is compared with wheel i of the tuning.
  ASSERT_EQ(softSags.size(), soft.Wheels.size());
  for (size_t i = 0; i < soft.Wheels.size(); ++i) {
    SCOPED_TRACE(soft.Wheels[i].Name);
    // Each wheel carries its share of m g; the spring gives load / k.
    const float load = soft.WheelLoad(soft.Wheels[i]);
    // With a load of 3000 N on a 30000 N/m spring the expected sag is 0.1 m, and 0.09 to 0.11
    // passes. The doubled spring should then give 0.05 m.
    EXPECT_NEAR(softSags[i], load / soft.Wheels[i].Spring, 0.1f * load / soft.Wheels[i].Spring);
    EXPECT_NEAR(stiffSags[i], load / stiff.Wheels[i].Spring, 0.1f * load / stiff.Wheels[i].Spring);
    // Theory gives exactly half; 0.6 leaves room for the tolerance but still fails if the old
    // springs were kept.
    EXPECT_LT(stiffSags[i], softSags[i] * 0.6f);
  }
  EXPECT_NEAR(car.transform().position().y, rideHeight, 0.005f) << "the mounts move: the car keeps its ride height";
}

TEST(CarRetune, ANewColourRepaintsTheBodyAndItsPanels) {
  Garage g;
  game::CarController& car = g.Spawn("Hatch");
  g.Seconds(0.2f);
  game::CarTuning blue = ShippedTuning("hatch.json");
  blue.Body.Color = {0.1f, 0.2f, 0.9f, 1};
  game::ApplyTuning(car, blue);
  // Colour is read from each part's own renderer, so a panel left on an old material is caught
  // even when the shell is right.
  for (const char* part : {"Body/Shell", "Body/Cabin", "Body/DoorFrontLeft", "Body/Hood"}) {
    SCOPED_TRACE(part);
    engine::Transform* t = car.transform().Find(part);
    ASSERT_TRUE(t);
    const auto* renderer = t->object().GetComponent<engine::MeshRenderer>();
    ASSERT_TRUE(renderer && renderer->material);
    const engine::Color c = renderer->material->color();
    EXPECT_FLOAT_EQ(c.r, 0.1f);
    EXPECT_FLOAT_EQ(c.g, 0.2f);
    EXPECT_FLOAT_EQ(c.b, 0.9f);
  }
}

TEST(CarRetune, ARestoredCarKeepsItsNewMassAndPartHealth) {
  Garage g;
  game::CarController& car = g.Spawn("Hatch");
  g.Seconds(0.5f);
  game::CarTuning heavy = ShippedTuning("hatch.json");
  heavy.Mass += 300.0f;
  heavy.Damage.Health.Windshield *= 3.0f;
  heavy.Damage.Health.Engine = 40.0f;
  game::ApplyTuning(car, heavy);
  EXPECT_FLOAT_EQ(car.RB()->mass, heavy.Mass);
  // The mass was already checked after ApplyTuning, so a failure after this call points at the
  // restore and not at the tuning.
  car.RestoreVehicle();
  g.Seconds(0.5f);
  EXPECT_FLOAT_EQ(car.RB()->mass, heavy.Mass) << "a restore gives back the tuned mass, not the built one";
  auto* windshield = car.transform().Find("Body/Windshield")->object().GetComponent<game::DamageableObject>();
  EXPECT_FLOAT_EQ(windshield->InitHealth(), heavy.Damage.Health.Windshield);
  EXPECT_FLOAT_EQ(windshield->Health, heavy.Damage.Health.Windshield);
  EXPECT_FLOAT_EQ(car.EngineDamageableObject->InitHealth(), 40.0f);
}

TEST(CarRetune, ATuningOfAnotherShapeSaysSoOnceAndStillAppliesItsNumbers) {
  // Created before the Garage, so the single warning expected below is the total for registering,
  // spawning and re-tuning together.
  engine::LogCapture cap;
  Garage g;
  game::CarController& car = g.Spawn("Hatch");
  g.Seconds(0.2f);
  game::CarTuning other = ShippedTuning("hatch.json");
  // The radius belongs to the built shape and cannot follow a re-tune, while the mass changed
  // below can. The test needs one of each.
  other.Wheels[0].Radius += 0.05f;
  other.Mass = 1500.0f;
  game::ApplyTuning(car, other);
  EXPECT_EQ(cap.Count(engine::LogLevel::Warning), 1);
  EXPECT_TRUE(cap.Contains(engine::LogLevel::Warning, "radius")) << "names the difference";
  EXPECT_FLOAT_EQ(car.RB()->mass, 1500.0f);
  // Taking off the 0.05 added above gives the shipped radius, the one the wheel was built with.
  EXPECT_FLOAT_EQ(car.Wheels[0]->Radius(), other.Wheels[0].Radius - 0.05f) << "the built wheel stays";
}

// Telemetry lines of a Hatch driven through a throttle-and-steer pattern; `prepare` may re-tune the
// car before its first step or at step `at`.
std::vector<std::string> DriveLines(const std::string& tmpl, const std::function<void(game::CarController&)>& prepare,
                                    int at) {
  // Every call drives in a new world from the same start, which is what makes the lines of two
  // calls comparable.
  Garage g;
  game::CarController& car = g.Spawn(tmpl);
  if (at == 0 && prepare) prepare(car);
  std::vector<std::string> lines;
  car.object().AddComponent<game::VehicleTelemetry>().OnRow = [&](const game::TelemetryRow& r) {
    lines.push_back(game::TelemetryLine(r));
  };
  Pedals& pedals = PedalsOf(car);
  // 300 steps are 6 s: coasting up to step 25, full throttle from step 26, and steering as well
  // from step 151.
  for (int step = 1; step <= 300; ++step) {
    pedals.throttle = step > 25 ? 1.0f : 0.0f;
    pedals.steer = step > 150 ? 0.6f : 0.0f;
    // The re-tune comes before the frame, so step `at` already runs on the new numbers. With `at`
    // = -1 neither this nor the check before the loop ever matches.
    if (step == at && prepare) prepare(car);
    g.runtime.Frame(kDt);
  }
  return lines;
}

TEST(CarRetune, TheSameTuningOnAnIdenticalCarDrivesByteForByteLikeAFreshCar) {
  const game::CarTuning hatch = ShippedTuning("hatch.json");
  const std::vector<std::string> fresh = DriveLines("Hatch", {}, -1);
  // Without enough rows, the comparisons below could pass on next to nothing.
  ASSERT_GT(fresh.size(), 250u);
  // If the variant drove like the Hatch, the third case below would pass even with a re-tune that
  // did nothing.
  ASSERT_NE(DriveLines("HatchVariant", {}, -1), fresh) << "the variant's numbers change the drive";

  struct Case {
    const char* name;
    const char* tmpl;
    int at;  // step of the re-tune; 0: before the first
  };
  const Case cases[] = {
      {"the car's own tuning again, before it drives", "Hatch", 0},
      {"the car's own tuning again, while it drives", "Hatch", 120},
      {"a car of other numbers, re-tuned before it drives", "HatchVariant", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> lines = DriveLines(
        c.tmpl, [&](game::CarController& car) { game::ApplyTuning(car, hatch); }, c.at);
    ASSERT_EQ(lines.size(), fresh.size());
    for (size_t i = 0; i < lines.size(); ++i) ASSERT_EQ(lines[i], fresh[i]) << "step " << i;
  }
}

// The stand-ins a car gets for car-against-car contact hug its detailed body: never past it (a car
// would otherwise meet others before its body does), and not much inside it either. Compared point
// by point in the car's frame: the boxes' corners and the hulls' vertices (hull margins alike).
TEST(CarTemplate, ContactStandInsHugTheDetailedBody) {
  engine::LogCapture cap;
  engine::Runtime runtime;
  runtime.AddSystem(std::make_unique<engine::PhysicsSystem>());
  const std::vector<std::string> names = RegisterCars(runtime);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    engine::SceneObject* root = runtime.activeScene().Instantiate(runtime.templates().Get(name));
    ASSERT_TRUE(root);
    std::optional<engine::Bounds> body, standIns;
    auto add = [&](std::optional<engine::Bounds>& into, const engine::Transform& at, const engine::Vector3& p) {
      const engine::Vector3 local = root->transform().InverseTransformPoint(at.TransformPoint(p));
      // The first point becomes a box of no size and later ones stretch it. Starting from a box at
      // the origin would wrongly pull the origin in: points at 1 and 2 must span 1 to 2, not 0 to
      // 2.
      if (into)
        into->Encapsulate(local);
      else
        into = engine::Bounds{local, {}};
    };
    int count = 0;
    for (const engine::MeshCollider* c : root->GetComponentsInChildren<engine::MeshCollider>()) {
      ASSERT_TRUE(c->mesh());
      // The flag decides both the count and which of the two bounds the mesh's vertices go into.
      count += c->standIn ? 1 : 0;
      for (const engine::Vector3& p : c->mesh()->positions()) add(c->standIn ? standIns : body, c->transform(), p);
    }
    for (const engine::BoxCollider* c : root->GetComponentsInChildren<engine::BoxCollider>()) {
      if (c->isTrigger) continue;
      const engine::Vector3 h = c->size * 0.5f;
      // The three low bits of k pick the sign per axis, so 0 to 7 visits each corner once: k = 5
      // gives +x, -y, +z.
      for (int k = 0; k < 8; ++k)
        add(body, c->transform(),
            c->center + engine::Vector3(k & 1 ? h.x : -h.x, k & 2 ? h.y : -h.y, k & 4 ? h.z : -h.z));
    }
    EXPECT_EQ(count, 2);
    ASSERT_TRUE(body && standIns);
    for (int axis = 0; axis < 3; ++axis) {
      SCOPED_TRACE(axis);
      EXPECT_GE(standIns->min()[axis], body->min()[axis] - 1e-4f);
      EXPECT_LE(standIns->max()[axis], body->max()[axis] + 1e-4f);
      EXPECT_LE(standIns->min()[axis], body->min()[axis] + 0.05f);
      EXPECT_GE(standIns->max()[axis], body->max()[axis] - 0.05f);
    }
  }
  EXPECT_EQ(cap.Count(engine::LogLevel::Error), 0);
}

}  // namespace
}  // namespace content
