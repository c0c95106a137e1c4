// Cost of the vehicle damage controller's work per physics step on car bodies of 2 000, 10 000 and
// 50 000 vertices (a 1.8 x 1.2 x 4.2 m box, each face a grid):
//   Pass      one processing pass of 3 queued head-on entries spread over the front: the vertex
//             loops, the upload of the touched range, bounds and (optionally) normals.
//   Collider  the rebuild that follows a dent: the mesh collider (a convex hull on the body) given
//             the dented mesh again, and the physics sync that builds the new shape.
// Each iteration starts from the undamaged body (the restore is not timed). Goal: Pass <= 0.2 ms at
// 10 000 vertices in Release. FalloffResample is the one-off cost of a changed falloff curve.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "engine/core/curve.h"
#include "engine/core/mesh.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/primitives.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "game/damage/vehicle_damage_controller.h"

namespace {

using engine::Vector3;

const Vector3 kBodySize{1.8f, 1.2f, 4.2f};

// Grid size whose box comes closest to the vertex count asked for.
int GridFor(int vertices) {
  int n = 1;
  while (6 * (n + 2) * (n + 2) <= vertices) ++n;
  return n;
}

struct Car {
  explicit Car(int vertices) {
    runtime.AddSystem(std::make_unique<engine::PhysicsSystem>());
    engine::Scene& s = runtime.activeScene();
    engine::Scene::CreationBatch batch(s);
    engine::SceneObject& root = s.CreateObject("Car");
    root.AddComponent<engine::BoxCollider>().size = kBodySize;
    body = &root.AddComponent<engine::RigidBody>();
    body->mass = 1200.0f;
    body->useGravity = false;
    controller = &root.AddComponent<game::VehicleDamageController>();
    controller->SmoothMeshRestore = false;
    controller->MoveCarWhileRestoring = false;
    engine::SceneObject& view = s.CreateObject("Body", &root.transform());
    filter = &view.AddComponent<engine::MeshFilter>();
    filter->mesh = engine::MakeGridBox(kBodySize, GridFor(vertices));
    collider = &view.AddComponent<engine::MeshCollider>();
  }
  void Start() { runtime.Frame(0.02f); }
  // Three head-on entries across the front, as one collision gives them.
  void Queue(float speed) {
    lastSpeed = speed;
    const float z = kBodySize.z * 0.5f;
    for (float x : {-0.6f, 0.0f, 0.6f})
      controller->AddDamageToQueue({{x, 0.1f, z}, {0, 0, -speed}, {0, 0, -1.0f}, 1.0f, 1.0f / 3.0f});
  }

  // Vertices one pass moves (measured on a fresh body).
  int Dented() {
    controller->RestoreCar();
    const std::vector<Vector3> before = filter->mesh->positions();
    Queue(lastSpeed);
    controller->OnStep();
    int n = 0;
    for (size_t i = 0; i < before.size(); ++i) n += before[i] != filter->mesh->positions()[i];
    return n;
  }

  float lastSpeed = 20.0f;
  engine::Runtime runtime;
  engine::RigidBody* body = nullptr;
  engine::MeshFilter* filter = nullptr;
  engine::MeshCollider* collider = nullptr;
  game::VehicleDamageController* controller = nullptr;
};

void BM_Pass(benchmark::State& state) {
  Car car(static_cast<int>(state.range(0)));
  car.Start();
  const float speed = static_cast<float>(state.range(1));
  car.controller->CalculateNormals = state.range(2) != 0;
  int noise = 0;
  for (auto _ : state) {
    // A new noise size every time, so the noise is sampled afresh as on a car's first dent.
    car.controller->NoiseSize = 10 + (++noise & 1);
    car.Queue(speed);
    const auto t0 = std::chrono::steady_clock::now();
    car.controller->OnStep();
    const auto t1 = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    car.controller->RestoreCar();
  }
  state.counters["vertices"] = static_cast<double>(car.filter->mesh->vertexCount());
  state.counters["dented"] = static_cast<double>(car.Dented());
}

void BM_Collider(benchmark::State& state) {
  Car car(static_cast<int>(state.range(0)));
  car.Start();
  car.Queue(20.0f);
  car.controller->OnStep();  // dented once; the hull is rebuilt from this shape every time
  engine::PhysicsWorld* world = engine::PhysicsSystem::WorldOf(car.runtime.activeScene());
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    car.collider->SetMesh(nullptr);
    car.collider->SetMesh(car.filter->mesh);
    world->SyncTransforms();
    const auto t1 = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
  }
  state.counters["vertices"] = static_cast<double>(car.filter->mesh->vertexCount());
}

// Resampling the falloff table, paid on the first pass after the curve's keys change: a linear and
// a weighted curve in turn, so every iteration samples afresh.
void BM_FalloffResample(benchmark::State& state) {
  const engine::Curve linear = engine::Curve::Linear(0.0f, 1.0f, 1.0f, 0.0f);
  const engine::Curve weighted = *game::VehicleDamageController::DefaultSmoothRestoreCurve();
  engine::CurveTable table;
  bool flip = false;
  for (auto _ : state) {
    flip = !flip;
    benchmark::DoNotOptimize(table.Update(flip ? weighted : linear));
  }
}

// Impact speed in m/s: dent radius 0.3 m at 5, 0.6 m at 10, 1.2 m at 20. Normals: CalculateNormals.
BENCHMARK(BM_Pass)
    ->ArgsProduct({{2000, 10000, 50000}, {5, 10, 20}, {1, 0}})
    ->ArgNames({"vertices", "speed", "normals"})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FalloffResample)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Collider)->Arg(2000)->Arg(10000)->Arg(50000)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
