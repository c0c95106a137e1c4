#include "app/app.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "content/content.h"
#include "content/player/walker.h"
#include "content/sounds/sound_bank_cache.h"
#include "content/sounds/sound_bank_loader.h"
#include "content/vehicles/bike_template.h"
#include "content/vehicles/drive_session.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/null_audio_device.h"
#include "engine/audio/wav_file_audio_device.h"
#include "engine/core/log.h"
#include "engine/core/text_file.h"
#include "engine/input/input.h"
#include "engine/input/navigation_sampling.h"
#include "engine/input/pointer_sampling.h"
#include "engine/input/scripted_input_source.h"
#include "engine/physics/physics_system.h"
#include "engine/platform/platform.h"
#include "engine/platform/sdl_audio_device.h"
#include "engine/platform/sdl_input_source.h"
#include "engine/render/render_system.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene_registry.h"
#include "engine/scene/template.h"
#include "engine/services/advert_system.h"
#include "engine/services/analytics_system.h"
#include "engine/services/local_advert_service.h"
#include "engine/services/local_analytics_service.h"
#include "engine/storage/data_dir.h"
#include "engine/storage/key_value_store.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/ui_system.h"
#include "game/ai/autopilot.h"
#include "game/core/settings.h"
#include "game/flow/player_data.h"
#include "game/flow/start_quality.h"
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

// A relative path from the command line, as given when it exists from here, else inside the
// checkout or the content folder, so the README's commands work from any folder.
std::filesystem::path FindContentFile(const std::filesystem::path& given) {
  if (given.empty() || given.is_absolute() || std::filesystem::exists(given)) return given;
  const std::filesystem::path content(content::ContentDir());
  for (const std::filesystem::path& root : {content.parent_path(), content})
    if (std::filesystem::exists(root / given)) return root / given;
  return given;
}

std::string Join(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
  return out;
}

std::vector<std::string> CarNames(engine::Runtime& runtime) {
  std::vector<std::string> names;
  for (const engine::Template& t : game::B::GameSettings(runtime).AvailableVehicles)
    if (t) names.push_back(t.name());
  if (runtime.resources().Has(content::BikeList::kName))
    if (auto bikes = runtime.resources().Get<content::BikeList>(content::BikeList::kName))
      names.insert(names.end(), bikes->Names.begin(), bikes->Names.end());
  return names;
}

std::vector<std::string> SceneNames(engine::Runtime& runtime) {
  std::vector<std::string> names;
  for (const engine::SceneDef& def : runtime.scenes().all()) names.push_back(def.name);
  return names;
}

// The scene and the car the flags name exist; otherwise says what there is.
bool CheckChoices(engine::Runtime& runtime, const Options& options) {
  if (!options.scene.empty() && !runtime.scenes().FindByIndexOrName(options.scene)) {
    std::fprintf(stderr, "crumple: no scene '%s'; the scenes are: %s\n", options.scene.c_str(),
                 Join(SceneNames(runtime)).c_str());
    return false;
  }
  const std::vector<std::string> cars = CarNames(runtime);
  if (!options.car.empty() && std::find(cars.begin(), cars.end(), options.car) == cars.end()) {
    std::fprintf(stderr, "crumple: no car named '%s'; the cars are: %s\n", options.car.c_str(), Join(cars).c_str());
    return false;
  }
  return true;
}

// False, with the reason logged, when the input file cannot be played.
bool AddInput(engine::Runtime& runtime, const Options& options, engine::Platform* platform) {
  engine::Input& input = runtime.AddSystem(std::make_unique<engine::Input>());
  const std::filesystem::path axes = std::filesystem::path(content::ContentDir()) / "input" / "axes.json";
  std::string why;
  if (std::optional<std::string> text = engine::ReadTextFile(axes, why))
    input.LoadAxes(*text, axes.string());
  else
    engine::Log::Error("{0}: cannot be read ({1}); no named axes", axes.string(), why);
  input.mobilePlatform = options.mobile;
  input.simulateTouchWithMouse = options.mobile;
  if (platform) {
    auto& sdl = input.AddSource(std::make_unique<engine::SdlInputSource>());
    sdl.reportFocus = false;  // the platform loop reports focus itself
    // The window pumps SDL's queue; without this the game hears nothing the player presses.
    sdl.Listen(platform->window().events());
  }
  auto& ui = runtime.AddSystem(std::make_unique<engine::UiSystem>());
  ui.SetPointerSource([&input] { return engine::SamplePointers(input); });
  ui.SetNavigationSource([&input, &runtime, sampler = engine::NavigationSampler{}]() mutable {
    return sampler.Sample(input, runtime.time().realtimeSinceStartup());
  });
  if (options.inputFile.empty()) return true;
  return input.AddSource(std::make_unique<engine::ScriptedInputSource>()).LoadFile(FindContentFile(options.inputFile));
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

// Sound is rendered only for a device that plays or records it: off the main thread for speakers
// (cars join when it is there), before the first frame for a recording, so that it stays the same
// from run to run.
enum class SoundBankUse { None, Background, BeforeFirstFrame };

SoundBankUse SoundBankUseFor(const Options& options) {
  if (!options.audioOut.empty()) return SoundBankUse::BeforeFirstFrame;
  if (!options.headless && options.screenshot.empty()) return SoundBankUse::Background;
  return SoundBankUse::None;
}

// A recording or telemetry that could not be written fails the run: its figures are incomplete.
// Each output is finished either way, so each says its own failure.
bool FinishOutputs(content::DriveSession& drive, engine::WavFileAudioDevice* recording) {
  const bool telemetry = drive.Finish();
  const bool audio = !recording || recording->Close();
  return telemetry && audio;
}

}  // namespace

std::string HelpText() {
  engine::Runtime runtime;
  content::Register(runtime);
  return Usage() + "\nscenes: " + Join(SceneNames(runtime)) + "\ncars:   " + Join(CarNames(runtime)) + "\n";
}

int Run(const Options& given) {
  QuietLog quiet(given.quiet);
  if (given.levels) return RunLevelCommand(*given.levels, given.levelsDir);
  Options options = given;
  options.driveFile = FindContentFile(options.driveFile);
  // First of all, so that the window and the scene are made while the sounds load.
  const SoundBankUse soundUse = SoundBankUseFor(options);
  auto sounds =
      soundUse == SoundBankUse::None
          ? std::make_shared<content::SoundBankLoader>()
          : std::make_shared<content::SoundBankLoader>(engine::DefaultCacheDir() / content::kSoundBankCacheFileName);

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
  content::SoundBankLoader::Use(runtime, sounds);
  if (soundUse == SoundBankUse::BeforeFirstFrame) sounds->Wait();
  const std::filesystem::path dataDir = options.dataDir.empty() ? engine::DefaultDataDir() : options.dataDir;
  runtime.SetStore(engine::KeyValueStore::Open(dataDir / engine::kPlayerStoreFileName));

  // Loop order of the systems: input and UI events, physics, tweens, sound, then drawing.
  if (!AddInput(runtime, options, platform.get())) {
    std::fprintf(stderr, "crumple: cannot play the input file %s\n", options.inputFile.string().c_str());
    return 1;
  }
  runtime.AddSystem(std::make_unique<engine::PhysicsSystem>());
  runtime.AddSystem(std::make_unique<engine::TweenSystem>());
  engine::WavFileAudioDevice* recording = nullptr;
  runtime.AddSystem(std::make_unique<engine::AudioSystem>(OpenAudio(options, platform != nullptr, recording)));
  if (platform)
    runtime.AddSystem(platform->CreateRenderSystem());
  else
    runtime.AddSystem(std::make_unique<engine::RenderSystem>());
  game::ApplyStartQuality(runtime, options.quality, platform && platform->window().isSoftwareRenderer());
  // Adverts: the local service (an overlay with a countdown) until a phone build brings its SDK.
  runtime.AddSystem(std::make_unique<engine::AdvertSystem>(std::make_unique<engine::LocalAdvertService>(runtime)));
  // Analytics and attribution: JSON lines in the data folder until a phone build brings the SDKs.
  runtime.AddSystem(std::make_unique<engine::AnalyticsSystem>(
      std::make_unique<engine::LocalAnalyticsService>(dataDir / engine::kAnalyticsFileName),
      std::make_unique<engine::LocalAttributionService>(dataDir / engine::kAttributionFileName)));
  game::LoadAdsSettings(runtime, std::filesystem::path(content::ContentDir()) / "settings" / "ads.json");

  content::Register(runtime);
  UseLevelsDir(runtime, options.levelsDir);
  UseEditLevel(runtime, options.editLevel);
  if (options.careerLevel) game::Write(runtime.store(), game::keys::kCurrentLevel, *options.careerLevel);
  if (!CheckChoices(runtime, options)) return 2;
  if (options.onFoot) runtime.resources().Add(content::OnFootStart::kName, std::make_shared<content::OnFootStart>());
  content::DriveSession drive;
  if (!drive.Prepare(runtime, {options.driveFile, options.telemetryFile, options.telemetryEvery, options.car})) {
    std::fprintf(stderr, "crumple: cannot play the drive file %s\n", options.driveFile.string().c_str());
    return 1;
  }
  const bool started = options.scene.empty() ? runtime.LoadScene(0) : runtime.LoadScene(options.scene);
  if (!started) return 1;
  if (options.autopilot && !game::EngageAutopilot(runtime)) return 1;
  if (!options.driveFile.empty() || !options.telemetryFile.empty()) {
    if (!drive.Attach(runtime)) {
      std::fprintf(stderr, "crumple: no car to drive in scene %s\n", runtime.activeScene().name().c_str());
      return 1;
    }
  }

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
