// CPU cost of building a frame description: culling against one camera and the sun's shadow box,
// sorting, light picking. Null backend, so this is the renderer's share of a frame without the GPU.
#include <benchmark/benchmark.h>

#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/primitives.h"
#include "engine/render/render_system.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene_object.h"

namespace {

using namespace engine;

struct World {
  Runtime rt;
  RenderSystem& render = rt.AddSystem(std::make_unique<RenderSystem>());
  std::vector<Transform*> movers;

  explicit World(int count) {
    Scene& s = rt.activeScene();
    SceneObject& cam = s.CreateObject("Camera");
    cam.SetTag("MainCamera");
    cam.transform().SetPosition({0, 20, -60});
    cam.transform().LookAt({0, 0, 40});
    cam.AddComponent<Camera>().farClipPlane = 400;
    SceneObject& sun = s.CreateObject("Sun");
    sun.transform().SetEulerAngles({50, -30, 0});
    sun.AddComponent<Light>();
    for (int i = 0; i < 8; ++i) {
      SceneObject& l = s.CreateObject("Lamp");
      l.transform().SetPosition({i * 10.0f - 40, 3, 20});
      Light& p = l.AddComponent<Light>();
      p.type = LightType::Point;
    }
    // A square field of objects around the camera's view: roughly a third end up visible.
    auto box = MakeBox();
    auto paint = Material::Lit(Color::Red());
    auto glass = Material::Glass(Color(1, 1, 1, 0.4f));
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(count))));
    for (int i = 0; i < count; ++i) {
      SceneObject& o = s.CreateObject("Box");
      o.transform().SetPosition({(i % side - side / 2) * 4.0f, 0.5f, (i / side - side / 2) * 4.0f + 40});
      o.AddComponent<MeshFilter>().mesh = box;
      o.AddComponent<MeshRenderer>().material = i % 10 == 0 ? glass : paint;
      if (i % 10 == 1) movers.push_back(&o.transform());
    }
  }
};

void BM_BuildFrame(benchmark::State& state) {
  World w(static_cast<int>(state.range(0)));
  const bool moving = state.range(1) != 0;
  float t = 0;
  for (auto _ : state) {
    if (moving)
      for (Transform* m : w.movers) m->SetPosition(m->position() + Vector3(0, std::sin(t += 0.001f) * 0.01f, 0));
    const FrameDescription& f = w.render.BuildFrame(w.rt);
    benchmark::DoNotOptimize(f.stats.drawItems);
  }
  const FrameStats& s = w.render.lastFrame().stats;
  state.counters["visible"] = s.visible;
  state.counters["casters"] = s.shadowCasters;
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
// Second argument: 1 = a tenth of the objects move every frame (their matrices and bounds refresh).
BENCHMARK(BM_BuildFrame)
    ->Args({1000, 0})
    ->Args({1000, 1})
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
