#include "app/app.h"

#include <cmath>
#include <cstdio>

#include "content/content.h"
#include "content/vehicles/drive_session.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/null_audio_device.h"
#include "engine/audio/wav_file_audio_device.h"
#include "engine/core/log.h"
#include "engine/core/text_file.h"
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

void AddInput(engine::Runtime& runtime, const Options& options, bool windowed) {
  engine::Input& input = runtime.AddSystem(std::make_unique<engine::Input>());
  const std::filesystem::path axes = std::filesystem::path(content::ContentDir()) / "input" / "axes.json";
  std::string why;
  if (std::optional<std::string> text = engine::ReadTextFile(axes, why))
    input.LoadAxes(*text, axes.string());
  else
    engine::Log::Error("{0}: cannot be read ({1}); no named axes", axes.string(), why);
  input.mobilePlatform = options.mobile;
  input.simulateTouchWithMouse = options.mobile;
  if (windowed) {
    auto& sdl = input.AddSource(std::make_unique<engine::SdlInputSource>());
    sdl.reportFocus = false;  // the platform loop reports focus itself
  }
  if (!options.inputFile.empty())
    input.AddSource(std::make_unique<engine::ScriptedInputSource>()).LoadFile(options.inputFile);

  auto& ui = runtime.AddSystem(std::make_unique<engine::UiSystem>());
  ui.SetPointerSource([&input] { return engine::SamplePointers(input); });
}

// `recording` is set to the WAV device when there is one, to check at the end that it was written.
std::unique_ptr<engine::AudioDevice> OpenAudio(const Options& options, bool windowed,
                                               engine::WavFileAudioDevice*& recording) {
  if (!options.audioOut.empty()) {
    auto device = std::make_unique<engine::WavFileAudioDevice>(options.audioOut);
    recording = device.get();
    return device;
  }
  if (windowed && options.screenshot.empty())
    if (auto device = engine::SdlAudioDevice::Open()) return device;
  return std::make_unique<engine::NullAudioDevice>();
}

// A recording or telemetry that could not be written fails the run: its figures are incomplete.
// Each output is finished either way, so each says its own failure.
bool FinishOutputs(content::DriveSession& drive, engine::WavFileAudioDevice* recording) {
  const bool telemetry = drive.Finish();
  const bool audio = !recording || recording->Close();
  return telemetry && audio;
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
  AddInput(runtime, options, platform != nullptr);
  runtime.AddSystem(std::make_unique<engine::PhysicsSystem>());
  runtime.AddSystem(std::make_unique<engine::TweenSystem>());
  engine::WavFileAudioDevice* recording = nullptr;
  runtime.AddSystem(std::make_unique<engine::AudioSystem>(OpenAudio(options, platform != nullptr, recording)));
  if (platform)
    runtime.AddSystem(platform->CreateRenderSystem());
  else
    runtime.AddSystem(std::make_unique<engine::RenderSystem>());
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
    const int status = platform->Run(runtime, run);
    return FinishOutputs(drive, recording) ? status : 1;
  }

  // A drive without --frames plays to its last key and one second more.
  std::int64_t frames = options.frames.value_or(kDefaultHeadlessFrames);
  if (!options.frames && drive.script())
    frames = static_cast<std::int64_t>(std::ceil((drive.script()->duration() + 1.0f) / options.frameDt));
  for (std::int64_t i = 0; i < frames && !runtime.quitRequested(); ++i) runtime.Frame(options.frameDt);
  engine::Log::Info("crumple: ran {0} frames of scene {1}", runtime.time().frameCount(), runtime.activeScene().name());
  return FinishOutputs(drive, recording) ? 0 : 1;
}

}  // namespace app
