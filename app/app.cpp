#include "app/app.h"

#include <cstdio>

#include "content/content.h"
#include "engine/core/log.h"
#include "engine/run/runtime.h"
#include "engine/storage/data_dir.h"
#include "engine/storage/key_value_store.h"

namespace app {

namespace {
// Until the window arrives, a run without --frames still ends: long enough to see the boot through.
constexpr std::int64_t kDefaultHeadlessFrames = 120;
}  // namespace

int Run(const Options& options) {
  int quietSink = -1;
  if (options.quiet) {
    engine::Log::SetStderrEnabled(false);
    quietSink = engine::Log::AddSink([](const engine::LogLine& line) {
      if (line.level == engine::LogLevel::Error) std::fprintf(stderr, "[error] %s\n", line.text.c_str());
    });
  }

  engine::Runtime runtime;
  runtime.random().Seed(options.seed);
  const std::filesystem::path dataDir = options.dataDir.empty() ? engine::DefaultDataDir() : options.dataDir;
  runtime.SetStore(engine::KeyValueStore::Open(dataDir / engine::kPlayerStoreFileName));
  content::Register(runtime);

  if (!options.headless) {
    engine::Log::Info("this build has no window yet; running headless");
  }
  const bool started = options.scene.empty() ? runtime.LoadScene(0) : runtime.LoadScene(options.scene);
  if (!started) {
    if (quietSink >= 0) engine::Log::RemoveSink(quietSink);
    return 1;
  }

  const std::int64_t frames = options.frames.value_or(kDefaultHeadlessFrames);
  for (std::int64_t i = 0; i < frames && !runtime.quitRequested(); ++i) runtime.Frame(options.frameDt);
  engine::Log::Info("crumple: ran {0} frames of scene {1}", runtime.time().frameCount(), runtime.activeScene().name());
  if (quietSink >= 0) engine::Log::RemoveSink(quietSink);
  return 0;
}

}  // namespace app
