// Vehicles on the proving ground: the cost of one physics step (game code + wheel colliders +
// Bullet) with 1, 16 and 64 cars on the pad, and the shipped cars' 0-100 km/h time and top speed
// (printed once before the benchmarks run).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "content/content.h"
#include "content/scenes/proving_ground.h"
#include "content/vehicles/drive_session.h"
#include "engine/core/log.h"
#include "engine/physics/physics_system.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene_object.h"
#include "game/vehicle/car_controller.h"
#include "game/vehicle/scripted_car_control.h"

namespace {

struct Ground {
  engine::Runtime runtime;
  Ground() {
    engine::Log::SetStderrEnabled(false);
    runtime.AddSystem(std::make_unique<engine::PhysicsSystem>());
    content::Register(runtime);
    runtime.LoadScene("proving-ground");
  }
};

// Full throttle on the runway: the time to 100 km/h and the speed it settles at.
void MeasureCar(const std::string& name) {
  Ground g;
  engine::Scene& s = g.runtime.activeScene();
  for (game::CarController* c : s.FindAll<game::CarController>()) s.Destroy(c->object());
  engine::SceneObject* car =
      s.Instantiate(g.runtime.templates().Get(name), {0, 0, content::kSpawnZ}, engine::Quaternion::Identity());
  auto* controller = car->GetComponent<game::CarController>();
  auto& control = car->AddComponent<game::ScriptedCarControl>();
  control.Script.keys = {{0.0f, 1.0f}};
  controller->CarControl = &control;
  float to100 = -1.0f, top = 0.0f, lastTop = 0.0f;
  const float dt = 0.02f;
  for (int i = 1; i <= 120 / 0.02f; ++i) {
    g.runtime.Frame(dt);
    const float kmh = controller->SpeedInHour();
    if (to100 < 0.0f && kmh >= 100.0f) to100 = static_cast<float>(i) * dt;
    top = std::max(top, kmh);
    if (i % 250 == 0) {  // every 5 s: settled when it gained less than 0.5 km/h
      if (top - lastTop < 0.5f) break;
      lastTop = top;
    }
    if (car->transform().position().z > content::ProvingGroundLayout::kRunwayEnd - 150.0f) break;
  }
  std::printf("%-6s 0-100 km/h %5.2f s, top speed %5.1f km/h (%s)\n", name.c_str(), to100, top,
              top - lastTop < 0.5f ? "settled" : "end of runway");
}

// n cars in a grid on the pad, rolling forward at 10 m/s with a little steering; one iteration =
// one physics step.
void BM_PhysicsStep(benchmark::State& state) {
  Ground g;
  engine::Scene& s = g.runtime.activeScene();
  for (game::CarController* c : s.FindAll<game::CarController>()) s.Destroy(c->object());
  g.runtime.Frame(0.02f);
  const int n = static_cast<int>(state.range(0));
  for (int i = 0; i < n; ++i) {
    const float x = -100.0f + 12.0f * static_cast<float>(i % 8), z = -100.0f + 22.0f * static_cast<float>(i / 8);
    engine::SceneObject* car =
        s.Instantiate(g.runtime.templates().Get(i % 2 ? "Coupe" : "Hatch"), {x, 0, z}, engine::Quaternion::Identity());
    auto& control = car->AddComponent<game::ScriptedCarControl>();
    control.Script.keys = {{0.0f, 0.4f, 0.0f, 0.25f}};
    car->GetComponent<game::CarController>()->CarControl = &control;
  }
  for (int i = 0; i < 100; ++i) g.runtime.Frame(0.02f);  // moving, settled on their springs
  for (auto _ : state) g.runtime.Frame(0.02f);
  state.counters["cars"] = static_cast<double>(n);
  state.counters["per_car_us"] = benchmark::Counter(
      static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PhysicsStep)->Arg(1)->Arg(16)->Arg(64)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  for (const char* name : {"Hatch", "Coupe"}) MeasureCar(name);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
