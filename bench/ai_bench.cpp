// Cost of the computer drivers on the race track, per physics step (50 Hz), with the cars' full
// simulation (engine, wheels, damage, sound, effects) included and no renderer (a rendered frame is
// frame_bench's):
//   RaceField/N   N race-driven cars spread round the circuit on its route (N = 1, 16, 64), 50 steps
//                 per iteration after a 2 s rolling start; they stay on the track throughout. Goal:
//                 64 cars in <= 4 ms per step on one core, the cost per car flat from 1 to 64.
//   RacePack/N    N race-driven cars packed two abreast nose to tail on the route (a car's width and
//                 length apart), from rest: 100 steps after a 1 s start, a new pack each iteration.
//                 What the race costs while cars touch; car_pairs/step counts the car-against-car
//                 collider pairs in contact (each pair once).
//   RouteSampling one GetRoutePoint on the circuit's route (38 waypoints) at a spread of distances.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "content/content.h"
#include "engine/core/quaternion.h"
#include "engine/physics/collision.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigid_body.h"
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

// Car-against-car contacts, counted on both cars of a pair.
class CountContacts : public engine::Component {
 public:
  long long* pairs = nullptr;
  void OnContactBegin(const engine::Collision& c) override { Count(c); }
  void OnContactStay(const engine::Collision& c) override { Count(c); }

 private:
  void Count(const engine::Collision& c) {
    if (pairs && c.rigidbody && c.rigidbody != c.thisRigidbody && c.rigidbody->GetComponent<game::CarController>())
      ++*pairs;
  }
};

enum class Layout {
  kSpread,  // evenly round the lap, alternately 2.5 m left and right of the line
  kPack,    // two abreast nose to tail behind the lap's start, 1.2 m either side of the line
};

struct Field {
  engine::Runtime rt;
  game::AIPath* route = nullptr;
  long long contactPairs = 0;  // counted twice, once on each car

  Field(int cars, Layout layout) {
    rt.AddSystem(std::make_unique<engine::PhysicsSystem>());
    content::Register(rt);
    rt.LoadScene("race-track");
    route = game::AIPath::FirstPath(rt);
    // The scene's own cars go; the field is laid out on the route instead.
    for (game::CarController* c : rt.activeScene().FindAll<game::CarController>())
      rt.activeScene().Destroy(c->object());
    rt.Frame(0.02f);
    const engine::Template car = game::B::GameSettings(rt).AvailableVehicles.front();
    const bool spread = layout == Layout::kSpread;
    for (int i = 0; i < cars; ++i) {
      const float d = spread ? route->Length() * static_cast<float>(i) / static_cast<float>(cars)
                             : route->Length() - 5.5f * static_cast<float>(i / 2);
      const game::RoutePoint p = route->GetRoutePoint(d);
      const Vector3 side =
          Vector3::Cross(Vector3::Up(), p.Direction) * ((i % 2 ? 1.0f : -1.0f) * (spread ? 2.5f : 1.2f));
      engine::SceneObject* made =
          rt.activeScene().Instantiate(car, p.Position + side, engine::Quaternion::LookRotation(p.Direction));
      if (!made) continue;
      made->AddComponent<game::RaceAIControl>().AIPath = route;
      made->AddComponent<CountContacts>().pairs = &contactPairs;
    }
    // A rolling start round the lap; off the line together in the pack.
    for (int i = 0; i < (spread ? 100 : 50); ++i) rt.Frame(0.02f);
    contactPairs = 0;
  }
};

// The timed steps, apart from the set-up, so a profiler can be told to collect only these
// (valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*RunSteps*').
[[gnu::noinline]] void RunSteps(Field& field, int steps) {
  for (int i = 0; i < steps; ++i) field.rt.Frame(0.02f);
}

void RaceField(benchmark::State& state) {
  Field field(static_cast<int>(state.range(0)), Layout::kSpread);
  for (auto _ : state) RunSteps(field, 50);
  state.counters["ms/step"] = benchmark::Counter(static_cast<double>(state.iterations()) * 50,
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["us/car/step"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * 50 * static_cast<double>(state.range(0)),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(RaceField)->Arg(1)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond);

void RacePack(benchmark::State& state) {
  const int cars = static_cast<int>(state.range(0));
  constexpr int kSteps = 100;
  long long pairs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto field = std::make_unique<Field>(cars, Layout::kPack);
    state.ResumeTiming();
    RunSteps(*field, kSteps);
    state.PauseTiming();
    pairs += field->contactPairs;
    field.reset();
    state.ResumeTiming();
  }
  const double steps = static_cast<double>(state.iterations()) * kSteps;
  state.counters["ms/step"] = benchmark::Counter(steps, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["car_pairs/step"] = static_cast<double>(pairs) / 2.0 / steps;
}
BENCHMARK(RacePack)->Arg(6)->Arg(16)->Arg(64)->Iterations(2)->Unit(benchmark::kMillisecond);

void RouteSampling(benchmark::State& state) {
  Field field(0, Layout::kSpread);
  float d = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(field.route->GetRoutePoint(d));
    d += 37.3f;
    if (d > field.route->Length()) d -= field.route->Length();
  }
}
BENCHMARK(RouteSampling);

}  // namespace
