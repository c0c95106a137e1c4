// Cost of one fixed step (the PhysicsSystem's share of a frame) with N boxes tumbling onto a floor.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/physics/box_collider.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/run/runtime.h"

namespace {

// Steps the world directly instead of running whole frames, so the rest of the loop stays out of
// the timing. The boxes are not reset between iterations: later ones see them after they have
// fallen further.
void BM_PhysicsStep(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  engine::Runtime rt;
  rt.AddSystem(std::make_unique<engine::PhysicsSystem>());
  engine::Scene& scene = rt.activeScene();
  engine::SceneObject& floor = scene.CreateObject("Floor");
  floor.transform().SetPosition({0, -0.5f, 0});
  floor.AddComponent<engine::BoxCollider>().size = {200, 1, 200};
  for (int i = 0; i < n; ++i) {
    engine::SceneObject& o = scene.CreateObject("Box");
    // A 20 x 20 grid 1.5 m apart, with a new layer every 400 boxes: box 45 starts at x = -7.5, y =
    // 1, z = -12.
    o.transform().SetPosition({static_cast<float>(i % 20) * 1.5f - 15, 1.0f + static_cast<float>(i / 400) * 1.5f,
                               static_cast<float>((i / 20) % 20) * 1.5f - 15});
    o.AddComponent<engine::BoxCollider>();
    o.AddComponent<engine::RigidBody>().WakeUp();
  }
  engine::PhysicsWorld& world = *engine::PhysicsSystem::WorldOf(scene);
  // Untimed warm-up of 0.1 s simulated, which keeps the first steps' costs out of the result.
  for (int i = 0; i < 5; ++i) world.Step(0.02f);
  for (auto _ : state) world.Step(0.02f);
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_PhysicsStep)->Arg(10)->Arg(100)->Arg(400)->Unit(benchmark::kMicrosecond);

}  // namespace
