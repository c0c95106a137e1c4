// CPU cost of the themed UI: rasterising an icon the first time a size is shown, and building the
// draw list of the phone layout (dashboard, controls, gameplay panels) each frame.
#include <benchmark/benchmark.h>

#include "content/hud/dashboard.h"
#include "content/hud/mobile_controls.h"
#include "engine/input/input.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene.h"
#include "engine/ui/icon.h"
#include "engine/ui/ui_system.h"

namespace {

void BM_RasterizeIcon(benchmark::State& state) {
  const int pixels = static_cast<int>(state.range(0));
  for (auto _ : state)
    for (int k = 0; k < static_cast<int>(engine::IconKind::kCount); ++k)
      benchmark::DoNotOptimize(engine::RasterizeIcon(static_cast<engine::IconKind>(k), pixels));
  state.SetItemsProcessed(state.iterations() * static_cast<int>(engine::IconKind::kCount));
}
BENCHMARK(BM_RasterizeIcon)->Arg(64)->Arg(256)->Unit(benchmark::kMicrosecond);

void BM_PhoneHudDrawList(benchmark::State& state) {
  engine::Runtime rt;
  rt.AddSystem(std::make_unique<engine::Input>()).mobilePlatform = true;
  auto& ui = rt.AddSystem(std::make_unique<engine::UiSystem>());
  ui.screenSize = {1920, 1080};
  content::BuildDashboard(rt.activeScene().CreateObject("Dashboard"));
  content::BuildMobileControls(rt.activeScene().CreateObject("MobileUI"));
  rt.Frame(1 / 60.0f);
  size_t quads = 0;
  for (auto _ : state) quads = ui.BuildDrawList(rt).quads.size();
  state.counters["quads"] = static_cast<double>(quads);
}
BENCHMARK(BM_PhoneHudDrawList)->Unit(benchmark::kMicrosecond);

}  // namespace
