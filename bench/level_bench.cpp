// Level files: what loading a level of 1 000 objects costs against parsing its JSON alone. The
// loader's share (records, number checks, placing transforms) should stay within the parse itself.
//   Parse      the file's text into a JSON tree (nlohmann), nothing else
//   Read       JSONLevelReader::ReadLevel: the file from disk, records, every number string checked
//   Load       JSONLevelLoader::LoadLevel: Read, then one plain object per entry, placed
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/log.h"
#include "engine/json/json_record.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene.h"
#include "game/levels/helper_extensions.h"
#include "game/levels/json_level_loader.h"
#include "game/levels/json_level_reader.h"

namespace {

namespace fs = std::filesystem;

constexpr int kObjects = 1000;

// 100 road pieces, each with 9 children (coins, obstacles, enemies with a pair), as the demo's.
game::LevelJSON MakeLevel() {
  game::LevelJSON level;
  level.level = 1;
  level.ex = {{"playerSpeed", "7.5"}, {"theme", "2"}, {"playerHealth", "3"}};
  const char* kinds[] = {"Coin", "Obstacle", "Enemy"};
  for (int i = 0; i < kObjects / 10; ++i) {
    game::LevelJSONGameObject road;
    road.n = "Road";
    road.pos = game::HelperExtensions::ToArray(engine::Vector3{0, 0, 10.0f * static_cast<float>(i)});
    road.rot = game::HelperExtensions::ToArray(engine::Quaternion::Identity());
    road.sc = game::HelperExtensions::ToArray(engine::Vector3::One());
    for (int k = 0; k < 9; ++k) {
      game::LevelJSONGameObject item;
      item.n = kinds[k % 3];
      item.pos =
          game::HelperExtensions::ToArray(engine::Vector3{-3.0f + 0.75f * static_cast<float>(k), 0.0f, 1.1f * k});
      item.rot = game::HelperExtensions::ToArray(engine::Quaternion::Euler(0, 15.0f * static_cast<float>(k), 0));
      item.sc = game::HelperExtensions::ToArray(engine::Vector3{1, 1.25f, 1});
      if (k % 3 == 2) item.ex.push_back({"health", std::to_string(k)});
      road.c.push_back(std::move(item));
    }
    level.objects.push_back(std::move(road));
  }
  return level;
}

struct Fixture {
  game::LevelForgeConfig config;
  std::string text;

  Fixture() {
    engine::Log::SetStderrEnabled(false);
    config.folder = fs::temp_directory_path() / ("crumple-level-bench-" + std::to_string(getpid()));
    fs::remove_all(config.folder);
    game::JSONLevelReader::WriteLevel(config, MakeLevel(), 1);
    std::ifstream in(game::JSONLevelReader::FilePath(config, 1), std::ios::binary);
    text.assign(std::istreambuf_iterator<char>(in), {});
  }
  ~Fixture() { fs::remove_all(config.folder); }
};

Fixture& Shared() {
  static Fixture fixture;
  return fixture;
}

void BM_ParseJson(benchmark::State& state) {
  const std::string& text = Shared().text;
  for (auto _ : state) benchmark::DoNotOptimize(nlohmann::json::parse(text));
  state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_ParseJson)->Unit(benchmark::kMicrosecond);

void BM_ReadLevel(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(game::JSONLevelReader::ReadLevel(Shared().config, 1));
}
BENCHMARK(BM_ReadLevel)->Unit(benchmark::kMicrosecond);

void BM_LoadLevel(benchmark::State& state) {
  engine::Runtime runtime;
  auto config = std::make_shared<game::LevelForgeConfig>(Shared().config);
  for (const char* id : {"Road", "Coin", "Obstacle", "Enemy"})
    config->prefabs.push_back({id, runtime.templates().Register(id, [](engine::SceneObject&) {})});
  engine::Scene& scene = runtime.activeScene();
  size_t placed = 0;
  for (auto _ : state) {
    game::JSONLevelLoader* loader = nullptr;
    {
      engine::Scene::CreationBatch batch(scene);
      loader = &scene.CreateObject("Loader").AddComponent<game::JSONLevelLoader>();
      loader->config = config;
    }
    loader->LoadLevel(1);
    placed = loader->GetLoadedObjects().size();
    state.PauseTiming();
    scene.Destroy(loader->object());
    runtime.Frame(0.02f);
    state.ResumeTiming();
  }
  state.counters["objects"] = static_cast<double>(placed);
}
BENCHMARK(BM_LoadLevel)->Unit(benchmark::kMicrosecond);

}  // namespace
