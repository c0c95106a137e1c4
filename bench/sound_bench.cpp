// Synthesised car sounds: cost of building the whole sound bank (once per runtime, at start-up) and
// of one engine layer (a six at 6 000 rpm, the busiest: most firings per second).
#include <benchmark/benchmark.h>

#include "content/sounds/engine_sound.h"
#include "content/sounds/sound_bank.h"

namespace {

void BM_BuildSoundBank(benchmark::State& state) {
  std::size_t bytes = 0;
  for (auto _ : state) {
    content::SoundBank bank;
    bytes = bank.bytes();
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["MB"] = static_cast<double>(bytes) / (1 << 20);
}
BENCHMARK(BM_BuildSoundBank)->Unit(benchmark::kMillisecond);

void BM_EngineLayer(benchmark::State& state) {
  const content::EngineSoundSettings settings = content::EngineLayerPreset(6, 2);
  for (auto _ : state) {
    content::EngineLayer layer = content::MakeEngineLayer(settings, 7);
    benchmark::DoNotOptimize(layer.clip.samples().data());
  }
}
BENCHMARK(BM_EngineLayer)->Unit(benchmark::kMillisecond);

}  // namespace
