#include "app/app.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "content/content.h"
#include "content/vehicles/drive_session.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/null_audio_device.h"
#include "engine/audio/wav_file_audio_device.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/input/pointer_sampling.h"
#include "engine/input/scripted_input_source.h"
#include "engine/physics/physics_system.h"
#include "engine/platform/platform.h"
#include "engine/platform/sdl_audio_device.h"
#include "engine/platform/sdl_input_source.h"
#include "engine/render/render_system.h"
#include "engine/run/runtime.h"
#include "engine/services/advert_system.h"
#include "engine/services/local_advert_service.h"
#include "engine/storage/data_dir.h"
#include "engine/storage/key_value_store.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/ui_system.h"
#include "game/services/ads_settings.h"

namespace app {

namespace {

// A headless run without --frames still ends: long enough to see the boot through.
constexpr std::int64_t kDefaultHeadlessFrames = 120;
constexpr std::int64_t kDefaultScreenshotFrames = 60;

// Errors only on stderr while it lives (--quiet).
class QuietLog {
 public:
  explicit QuietLog(bool quiet) {
    if (!quiet) return;
    engine::Log::SetStderrEnabled(false);
    sink_ = engine::Log::AddSink([](const engine::LogLine& line) {
      if (line.level == engine::LogLevel::Error) std::fprintf(stderr, "[error] %s\n", line.text.c_str());
    });
  }
  ~QuietLog() {
    if (sink_ >= 0) engine::Log::RemoveSink(sink_);
  }

 private:
  int sink_ = -1;
};

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void AddInput(engine::Runtime& runtime, const Options& options, engine::Platform* platform) {
  engine::Input& input = runtime.AddSystem(std::make_unique<engine::Input>());
  const std::filesystem::path axes = std::filesystem::path(content::ContentDir()) / "input" / "axes.json";
  input.LoadAxes(ReadFile(axes), axes.string());
  input.mobilePlatform = options.mobile;
  input.simulateTouchWithMouse = options.mobile;
  if (platform) {
    auto& sdl = input.AddSource(std::make_unique<engine::SdlInputSource>());
    sdl.reportFocus = false;  // the platform loop reports focus itself
    // The window pumps SDL's queue; without this the game hears nothing the player presses.
    sdl.Listen(platform->window().events());
  }
  if (!options.inputFile.empty()) input.AddSource(std::make_unique<engine::ScriptedInputSource>()).LoadFile(options.inputFile);

  auto& ui = runtime.AddSystem(std::make_unique<engine::UiSystem>());
  ui.SetPointerSource([&input] { return engine::SamplePointers(input); });
}

std::unique_ptr<engine::AudioDevice> OpenAudio(const Options& options, bool windowed) {
  if (!options.audioOut.empty()) return std::make_unique<engine::WavFileAudioDevice>(options.audioOut);
  if (windowed && options.screenshot.empty())
    if (auto device = engine::SdlAudioDevice::Open()) return device;
  return std::make_unique<engine::NullAudioDevice>();
}

}  // namespace

int Run(const Options& options) {
  QuietLog quiet(options.quiet);

  // The platform goes first and last: the runtime (and its render system) may die before it.
  std::unique_ptr<engine::Platform> platform;
  if (!options.headless) {
    engine::WindowSettings window;
    window.width = options.windowWidth;
    window.height = options.windowHeight;
    window.vsync = options.screenshot.empty();
    platform = engine::Platform::Open(window);
    if (!platform) return 1;
  }

  engine::Runtime runtime;
  runtime.random().Seed(options.seed);
  const std::filesystem::path dataDir = options.dataDir.empty() ? engine::DefaultDataDir() : options.dataDir;
  runtime.SetStore(engine::KeyValueStore::Open(dataDir / engine::kPlayerStoreFileName));

  // Loop order of the systems: input and UI events, physics, tweens, sound, then drawing.
  AddInput(runtime, options, platform.get());
  runtime.AddSystem(std::make_unique<engine::PhysicsSystem>());
  runtime.AddSystem(std::make_unique<engine::TweenSystem>());
  runtime.AddSystem(std::make_unique<engine::AudioSystem>(OpenAudio(options, platform != nullptr)));
  if (platform) runtime.AddSystem(platform->CreateRenderSystem());
  else runtime.AddSystem(std::make_unique<engine::RenderSystem>());
  // Adverts: the local service (an overlay with a countdown) until a phone build brings its SDK.
  runtime.AddSystem(std::make_unique<engine::AdvertSystem>(std::make_unique<engine::LocalAdvertService>(runtime)));
  game::LoadAdsSettings(runtime, std::filesystem::path(content::ContentDir()) / "settings" / "ads.json");

  content::Register(runtime);
  content::DriveSession drive;
  drive.Prepare(runtime, {options.driveFile, options.telemetryFile, options.telemetryEvery, options.car});
  const bool started = options.scene.empty() ? runtime.LoadScene(0) : runtime.LoadScene(options.scene);
  if (!started) return 1;
  if (!options.driveFile.empty() || !options.telemetryFile.empty()) drive.Attach(runtime);

  if (platform) {
    engine::RunSettings run;
    run.frames = options.frames;
    if (!options.screenshot.empty()) {
      run.screenshotPath = options.screenshot.string();
      run.screenshotFrame = options.frames.value_or(kDefaultScreenshotFrames);
      run.fixedFrameDt = options.frameDt;
    } else if (!options.inputFile.empty() || !options.audioOut.empty() || !options.driveFile.empty()) {
      run.fixedFrameDt = options.frameDt;  // scripted runs replay exactly
    }
    return platform->Run(runtime, run);
  }

  // A drive without --frames plays to its last key and one second more.
  std::int64_t frames = options.frames.value_or(kDefaultHeadlessFrames);
  if (!options.frames && drive.script())
    frames = static_cast<std::int64_t>(std::ceil((drive.script()->duration() + 1.0f) / options.frameDt));
  for (std::int64_t i = 0; i < frames && !runtime.quitRequested(); ++i) runtime.Frame(options.frameDt);
  engine::Log::Info("crumple: ran {0} frames of scene {1}", runtime.time().frameCount(), runtime.activeScene().name());
  return 0;
}

}  // namespace app
