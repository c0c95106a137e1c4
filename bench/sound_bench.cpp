// Synthesised car sounds: cost of building the whole sound bank (a first start), of reading it back
// from its cache (every start after) and of one engine layer (a six at 6 000 rpm, the busiest: most
// firings per second).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "content/sounds/engine_sound.h"
#include "content/sounds/sound_bank.h"
#include "content/sounds/sound_bank_cache.h"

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

void BM_LoadCachedSoundBank(benchmark::State& state) {
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("crumple-sound-bench-" + std::to_string(getpid()) + ".bin");
  std::string why;
  if (!content::SaveSoundBank(content::SoundBank(), file, why)) {
    state.SkipWithError(why.c_str());
    return;
  }
  for (auto _ : state) {
    const std::shared_ptr<content::SoundBank> bank = content::LoadOrBuildSoundBank(file);
    if (bank->rendered() != 0) state.SkipWithError("the cache was not read");
    benchmark::DoNotOptimize(bank->bytes());
  }
  std::filesystem::remove(file);
}
BENCHMARK(BM_LoadCachedSoundBank)->Unit(benchmark::kMillisecond);

void BM_EngineLayer(benchmark::State& state) {
  const content::EngineSoundSettings settings = content::EngineLayerPreset(6, 2);
  for (auto _ : state) {
    content::EngineLayer layer = content::MakeEngineLayer(settings, 7);
    benchmark::DoNotOptimize(layer.clip.samples().data());
  }
}
BENCHMARK(BM_EngineLayer)->Unit(benchmark::kMillisecond);

}  // namespace
