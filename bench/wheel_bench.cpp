// Cost of one physics step for N four-wheel cars on flat ground: our WheelCollider (through the whole
// engine step: the runtime's fixed step, the physics world sync, our wheel hook, the Bullet step) side
// by side with the same cars on Bullet's own btRaycastVehicle in a plain btDiscreteDynamicsWorld.
//
// Both sides: a 1200 kg 1.8 x 0.5 x 4.2 m box on four 0.35 m wheels (wheelbase 2.6 m, track 1.6 m),
// 35000 N/m springs, the same box-tile floor, the same Bullet steps per fixed step (our world's
// subSteps), rear-wheel drive holding 6 m/s on a 15 degree steer, so every car circles with its tyres
// working. Ours runs ConfigureVehicleSubsteps(40, 100, 20): 100 tyre sub-steps per step at this speed.
// "Spin" variants floor the throttle of a car held in place by its front brakes: wheels spinning on
// the spot, the case where sub-steps never settle.
//
// The summary printed at exit gives ours / Bullet per car count (goal <= 1.0).
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/raycast_fleet.h"
#include "bench/samples.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/wheel_collider.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace {

constexpr float kDt = 0.02f;
constexpr float kMass = 1200.0f;
constexpr float kRadius = 0.35f;
constexpr float kTravel = 0.3f;
constexpr float kSpring = 35000.0f;
constexpr float kDamper = 4500.0f;
constexpr float kHalfTrack = 0.8f;
constexpr float kHalfBase = 1.3f;
constexpr float kSteerDegrees = 15.0f;
constexpr float kCruise = 6.0f;                // m/s
constexpr float kSpacing = 30.0f;              // m between circle centres (radius ~9.7 m)
constexpr float kTile = 40.0f;                 // m floor tiles (Bullet's box ray test loses precision with size)
constexpr float kMountHeight = 0.416f;         // m, springs carrying a quarter of the car each
constexpr int kWorldSubSteps = 2;              // Bullet steps per fixed step, both sides (our world's default)
constexpr float kBulletHoldingBrake = 100.0f;  // Bullet's brake is an impulse cap; far larger values blow up

enum class Scenario { kCruise, kSpin };

// Car i starts here, facing +z, with its circle to its right.
btVector3 StartOf(int i, int count) {
  const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(count))));
  return btVector3((i % side) * kSpacing, kMountHeight, (i / side) * kSpacing);
}

// Tiles under the whole grid of circles with a 50 m margin: Bullet's own cars creep off a spot their
// brakes should hold (about 0.25 m/s in the Spin case), and a car off the floor costs nothing.
template <typename F>
void ForEachTile(int count, F&& f) {
  const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(count))));
  const float margin = 50.0f;
  const float extent = (side - 1) * kSpacing + 2.0f * margin;
  const int tiles = static_cast<int>(std::ceil(extent / kTile)) + 1;
  for (int x = 0; x < tiles; ++x)
    for (int z = 0; z < tiles; ++z) f(-margin + x * kTile, -margin + z * kTile);
}

float Throttle(Scenario s, float forwardSpeed) {
  if (s == Scenario::kSpin) return 1500.0f;
  return std::clamp(800.0f * (kCruise - forwardSpeed), 0.0f, 800.0f);  // N m per driven wheel
}

// Microseconds per step by "side/scenario/cars", one entry per repetition; the medians are printed
// side by side once all benchmarks have run.
struct Summary {
  std::map<std::string, bench::Samples> results;
  ~Summary() {
    if (results.empty()) return;
    std::printf("\nPer physics step (us, median of the repetitions): ours vs Bullet btRaycastVehicle\n");
    for (const char* scenario : {"Cruise", "Spin"})
      for (int n : {1, 16, 64}) {
        const std::string key = std::string(scenario) + "/" + std::to_string(n);
        if (!results.count("ours/" + key) || !results.count("bullet/" + key)) continue;
        const double ours = results["ours/" + key].Median(), theirs = results["bullet/" + key].Median();
        std::printf("  %-6s %2d cars: ours %9.1f  bullet %9.1f  ratio %.2f  (%zu runs)\n", scenario, n, ours, theirs,
                    ours / theirs, results["ours/" + key].size());
      }
  }
} summary;

void Record(benchmark::State& state, const std::string& side, Scenario s, double microsecondsPerStep) {
  const std::string key = side + "/" + (s == Scenario::kCruise ? "Cruise/" : "Spin/") + std::to_string(state.range(0));
  summary.results[key].Add(microsecondsPerStep);
}

// ---- Ours ----

struct OurCar {
  engine::RigidBody* body;
  engine::WheelCollider* wheels[4];
};

void BM_WheelCollider(benchmark::State& state, Scenario scenario) {
  const int count = static_cast<int>(state.range(0));
  engine::Runtime runtime;
  runtime.AddSystem(std::make_unique<engine::PhysicsSystem>());
  engine::Scene& scene = runtime.activeScene();
  engine::PhysicsSystem::WorldOf(scene)->subSteps = kWorldSubSteps;
  ForEachTile(count, [&](float x, float z) {
    engine::SceneObject& tile = scene.CreateObject("Floor");
    tile.transform().SetPosition({x, -0.5f, z});
    tile.AddComponent<engine::BoxCollider>().size = {kTile, 1.0f, kTile};
  });
  std::vector<OurCar> cars;
  for (int i = 0; i < count; ++i) {
    const btVector3 p = StartOf(i, count);
    engine::SceneObject& car = scene.CreateObject("Car");
    car.transform().SetPosition({p.x(), p.y(), p.z()});
    car.AddComponent<engine::BoxCollider>().size = {1.8f, 0.5f, 4.2f};
    OurCar c{};
    c.body = &car.AddComponent<engine::RigidBody>();
    c.body->mass = kMass;
    const engine::Vector3 corners[4] = {{-kHalfTrack, 0, kHalfBase},
                                        {kHalfTrack, 0, kHalfBase},
                                        {-kHalfTrack, 0, -kHalfBase},
                                        {kHalfTrack, 0, -kHalfBase}};
    for (int w = 0; w < 4; ++w) {
      engine::SceneObject& wheel = scene.CreateObject("Wheel", &car.transform());
      wheel.transform().SetLocalPosition(corners[w]);
      c.wheels[w] = &wheel.AddComponent<engine::WheelCollider>();
      c.wheels[w]->radius = kRadius;
      c.wheels[w]->suspensionDistance = kTravel;
      c.wheels[w]->suspensionSpring = {kSpring, kDamper, 0.5f};
      if (w < 2) c.wheels[w]->steerAngle = kSteerDegrees;
      if (w < 2 && scenario == Scenario::kSpin) c.wheels[w]->brakeTorque = 1e5f;
    }
    c.wheels[0]->ConfigureVehicleSubsteps(40.0f, 100, 20);
    cars.push_back(c);
  }
  auto step = [&] {
    for (OurCar& c : cars) {
      const engine::Vector3 forward = c.body->rotation() * engine::Vector3::Forward();
      const float torque = Throttle(scenario, engine::Vector3::Dot(c.body->velocity(), forward));
      c.wheels[2]->motorTorque = c.wheels[3]->motorTorque = torque;
    }
    runtime.Frame(kDt);
  };
  for (int i = 0; i < 100; ++i) step();  // settle and get going
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) step();
  const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
  Record(state, "ours", scenario, us / static_cast<double>(state.iterations()));
  // What the cars were doing, to compare the two sides' physics at a glance.
  double speed = 0.0, height = 0.0;
  for (const OurCar& c : cars) {
    speed += c.body->velocity().magnitude();
    height += c.body->position().y;
  }
  state.counters["speed"] = speed / count;
  state.counters["height"] = height / count;
}

// ---- Bullet's raycast vehicle ----

void BM_BulletRaycastVehicle(benchmark::State& state, Scenario scenario) {
  const int count = static_cast<int>(state.range(0));
  bench::RaycastRig rig;
  rig.mass = kMass;
  rig.halfExtents = {0.9f, 0.25f, 2.1f};
  rig.spring = kSpring;
  rig.damper = kDamper;
  rig.steerDegrees = kSteerDegrees;
  if (scenario == Scenario::kSpin) rig.holdingBrake = kBulletHoldingBrake;
  const engine::Vector3 corners[4] = {{-kHalfTrack, 0, kHalfBase},
                                      {kHalfTrack, 0, kHalfBase},
                                      {-kHalfTrack, 0, -kHalfBase},
                                      {kHalfTrack, 0, -kHalfBase}};
  for (int w = 0; w < 4; ++w) {
    // Spring relaxed at half travel, as ours with targetPosition 0.5.
    rig.wheels.push_back({corners[w], kRadius, 0.5f * kTravel, kTravel, w < 2, w >= 2, w < 2});
  }
  std::vector<engine::Vector3> starts;
  for (int i = 0; i < count; ++i) {
    const btVector3 p = StartOf(i, count);
    starts.push_back({p.x(), p.y(), p.z()});
  }
  bench::TileFloor floor{kTile, {}};
  ForEachTile(count, [&](float x, float z) { floor.centres.push_back({x, 0, z}); });
  bench::RaycastFleet cars(rig, starts, floor);
  auto step = [&] { cars.Step(kDt, kWorldSubSteps, [&](float speed) { return Throttle(scenario, speed); }); };
  for (int i = 0; i < 100; ++i) step();
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) step();
  const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
  Record(state, "bullet", scenario, us / static_cast<double>(state.iterations()));
  state.counters["speed"] = cars.AverageSpeed();
  state.counters["height"] = cars.AverageHeight();
}

// A fixed 60 s of simulated driving per run keeps every car on the floor and on its circle.
constexpr int kSteps = 3000;
void Cars(benchmark::internal::Benchmark* b) {
  b->Arg(1)->Arg(16)->Arg(64)->Iterations(kSteps)->Unit(benchmark::kMicrosecond);
}
BENCHMARK_CAPTURE(BM_WheelCollider, Cruise, Scenario::kCruise)->Apply(Cars);
BENCHMARK_CAPTURE(BM_BulletRaycastVehicle, Cruise, Scenario::kCruise)->Apply(Cars);
BENCHMARK_CAPTURE(BM_WheelCollider, Spin, Scenario::kSpin)->Apply(Cars);
BENCHMARK_CAPTURE(BM_BulletRaycastVehicle, Spin, Scenario::kSpin)->Apply(Cars);

}  // namespace
