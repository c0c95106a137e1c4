// Feeds arbitrary bytes to every reader of our content files. The first byte picks the reader, the
// rest is the file; scripts/fuzz.sh seeds the corpus with the shipped files behind their byte.
// A reader may refuse anything, but must never crash, hang or leak, and must say why it refused.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string_view>

#include "engine/core/log.h"
#include "engine/input/input_axis.h"
#include "engine/input/scripted_input_source.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene.h"
#include "game/levels/json_level_loader.h"
#include "game/levels/json_level_reader.h"
#include "game/vehicle/car_tuning.h"
#include "game/vehicle/scripted_car_control.h"

namespace {

enum Reader : std::uint8_t { kCar, kDrive, kInput, kAxes, kLevel, kLevelFile, kReaderCount };

// The level loader over one level file: a runtime with plain templates for the ids the shipped
// levels use, and a folder of its own for the file.
struct LevelBench {
  engine::Runtime runtime;
  std::shared_ptr<game::LevelForgeConfig> config = std::make_shared<game::LevelForgeConfig>();

  LevelBench() {
    config->folder = std::filesystem::temp_directory_path() / ("crumple-level-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(config->folder);
    for (const char* id : {"Road", "Coin", "Obstacle", "Enemy", "Finish", "Building", "Tree"})
      config->prefabs.push_back({id, runtime.templates().Register(id, [](engine::SceneObject&) {})});
  }
  ~LevelBench() { std::filesystem::remove_all(config->folder); }

  void Run(std::string_view text) {
    std::ofstream(game::JSONLevelReader::FilePath(*config, 1), std::ios::binary | std::ios::trunc)
        .write(text.data(), static_cast<std::streamsize>(text.size()));
    game::JSONLevelReader::GetLevelCount(*config);
    engine::Scene& scene = runtime.activeScene();
    game::JSONLevelLoader* loader = nullptr;
    {
      engine::Scene::CreationBatch batch(scene);
      loader = &scene.CreateObject("Loader").AddComponent<game::JSONLevelLoader>();
      loader->config = config;
    }
    loader->LoadLevel(1);
    loader->GetFloat("playerSpeed");
    scene.Destroy(loader->object());
    runtime.Frame(0.02f);  // the destroyed objects go
  }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine::Log::SetStderrEnabled(false);  // millions of refusals; the fuzzer's own output is what counts
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  switch (data[0] % kReaderCount) {
    case kCar:
      game::ParseCarTuning(text, "fuzz.json");
      break;
    case kDrive:
      game::ParseDriveScript(text, "fuzz.json");
      break;
    case kInput: {
      engine::ScriptedInputSource source;
      source.Load(text, "fuzz.json");
      break;
    }
    case kAxes:
      engine::ParseInputAxes(text, "fuzz.json");
      break;
    case kLevel: {
      std::string why;
      game::JSONLevelReader::ParseLevel(text, why);
      break;
    }
    case kLevelFile: {
      static LevelBench bench;  // one runtime for the whole run: a fresh one per input costs more than the input
      bench.Run(text);
      break;
    }
  }
  return 0;
}
