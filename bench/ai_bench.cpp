// Cost of the computer drivers on the race track, per physics step (50 Hz), with the cars' full
// simulation (engine, wheels, damage, sound, effects) included and no renderer (a rendered frame is
// frame_bench's):
//   RaceField/N   N race-driven cars spread round the circuit on its route (N = 1, 16, 64), 50 steps
//                 per iteration after a 2 s rolling start; they stay on the track throughout. Goal:
//                 64 cars in <= 4 ms per step on one core, the cost per car flat from 1 to 64.
//   RouteSampling one GetRoutePoint on the circuit's route (38 waypoints) at a spread of distances.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "content/content.h"
#include "engine/core/quaternion.h"
#include "engine/physics/physics_system.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "game/ai/ai_path.h"
#include "game/ai/autopilot.h"
#include "game/ai/race_ai_control.h"
#include "game/core/settings.h"
#include "game/vehicle/car_controller.h"

namespace {

using engine::Vector3;

struct Field {
  engine::Runtime rt;
  game::AIPath* route = nullptr;

  explicit Field(int cars) {
    rt.AddSystem(std::make_unique<engine::PhysicsSystem>());
    content::Register(rt);
    rt.LoadScene("race-track");
    route = game::AIPath::FirstPath(rt);
    // The scene's own cars go; the field is laid out round the lap instead.
    for (game::CarController* c : rt.activeScene().FindAll<game::CarController>())
      rt.activeScene().Destroy(c->object());
    rt.Frame(0.02f);
    const engine::Template car = game::B::GameSettings(rt).AvailableVehicles.front();
    for (int i = 0; i < cars; ++i) {
      const float d = route->Length() * static_cast<float>(i) / static_cast<float>(cars);
      const game::RoutePoint p = route->GetRoutePoint(d);
      const Vector3 side = Vector3::Cross(Vector3::Up(), p.Direction) * (i % 2 ? 2.5f : -2.5f);
      engine::SceneObject* made =
          rt.activeScene().Instantiate(car, p.Position + side, engine::Quaternion::LookRotation(p.Direction));
      if (made) made->AddComponent<game::RaceAIControl>().AIPath = route;
    }
    for (int i = 0; i < 100; ++i) rt.Frame(0.02f);
  }
};

// The timed steps, apart from the set-up, so a profiler can be told to collect only these
// (valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*RunSteps*').
[[gnu::noinline]] void RunSteps(Field& field, int steps) {
  for (int i = 0; i < steps; ++i) field.rt.Frame(0.02f);
}

void RaceField(benchmark::State& state) {
  Field field(static_cast<int>(state.range(0)));
  for (auto _ : state) RunSteps(field, 50);
  state.counters["ms/step"] = benchmark::Counter(static_cast<double>(state.iterations()) * 50,
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["us/car/step"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * 50 * static_cast<double>(state.range(0)),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(RaceField)->Arg(1)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond);

void RouteSampling(benchmark::State& state) {
  Field field(0);
  float d = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(field.route->GetRoutePoint(d));
    d += 37.3f;
    if (d > field.route->Length()) d -= field.route->Length();
  }
}
BENCHMARK(RouteSampling);

}  // namespace
