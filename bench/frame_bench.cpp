// Cost of one frame of the loop: the per-component overhead of dispatch, and a whole frame of a
// shipped scene.
#include <benchmark/benchmark.h>

#include "content/content.h"
#include "engine/audio/audio_system.h"
#include "engine/input/input.h"
#include "engine/physics/physics_system.h"
#include "engine/render/render_system.h"
#include "engine/run/runtime.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/ui_system.h"

namespace {

// A typical small behaviour: reads its transform and time, writes one value.
struct Spinner : engine::Component {
  float angle = 0;
  void OnFrame() override { angle += 90.0f * time().deltaTime(); }
};
struct Stepper : engine::Component {
  float speed = 0;
  void OnStep() override { speed = speed * 0.99f + transform().localPosition().x; }
};
// Overrides nothing per frame: the loop must not pay for it.
struct Passive : engine::Component {};

template <typename T>
void BuildScene(engine::Runtime& rt, int count) {
  engine::Scene& s = rt.activeScene();
  const int perParent = 10;  // shallow trees, like cars with their parts
  for (int i = 0; i < count; i += perParent) {
    engine::SceneObject& root = s.CreateObject("Root");
    for (int k = 0; k < perParent && i + k < count; ++k) s.CreateObject("Part", &root.transform()).AddComponent<T>();
  }
}

template <typename T>
void BM_Frame(benchmark::State& state) {
  engine::Runtime rt;
  BuildScene<T>(rt, static_cast<int>(state.range(0)));
  rt.Frame(1.0f / 60);  // first frame runs the start hooks
  for (auto _ : state) rt.Frame(1.0f / 60);
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.counters["ns_per_component"] = benchmark::Counter(
      static_cast<double>(state.iterations() * state.range(0)), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_Frame<Spinner>)->Name("Frame/OnFrame")->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Frame<Stepper>)->Name("Frame/OnStep")->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Frame<Passive>)->Name("Frame/NoHooks")->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_InstantiateAndDestroy(benchmark::State& state) {
  engine::Runtime rt;
  engine::Template t = rt.templates().Register("Coin", [](engine::SceneObject& root) {
    root.AddComponent<Spinner>();
    root.scene().CreateObject("Mesh", &root.transform()).AddComponent<Passive>();
  });
  for (auto _ : state) {
    engine::SceneObject* o = rt.activeScene().Instantiate(t);
    rt.activeScene().Destroy(*o);
    rt.activeScene().FlushDestroyed();
  }
}
BENCHMARK(BM_InstantiateAndDestroy);

}  // namespace

// ---- A whole headless frame of the free-drive scene: the player's car, the camera rig, the dashboard ----

namespace {

void BM_FreeDriveFrame(benchmark::State& state) {
  engine::Log::SetStderrEnabled(false);
  engine::Runtime rt;
  rt.AddSystem(std::make_unique<engine::Input>());
  rt.AddSystem(std::make_unique<engine::UiSystem>());
  rt.AddSystem(std::make_unique<engine::PhysicsSystem>());
  rt.AddSystem(std::make_unique<engine::TweenSystem>());
  rt.AddSystem(std::make_unique<engine::AudioSystem>());
  rt.AddSystem(std::make_unique<engine::RenderSystem>());  // null backend: culling, draw lists, UI layout
  content::Register(rt);
  rt.LoadScene("free-drive");
  for (int i = 0; i < 30; ++i) rt.Frame(1.0f / 60);  // the player is bound and the car has settled
  for (auto _ : state) rt.Frame(1.0f / 60);
  engine::Log::SetStderrEnabled(true);
}
BENCHMARK(BM_FreeDriveFrame)->Name("Frame/FreeDrive")->Unit(benchmark::kMicrosecond);

}  // namespace
