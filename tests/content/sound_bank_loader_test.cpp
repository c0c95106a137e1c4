// The game's bank handed over from its loader, and cars built before it arrives joining it.
#include "content/sounds/sound_bank_loader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <utility>

#include "content/content.h"
#include "content/sounds/sound_bank_cache.h"
#include "content/vehicles/car_template.h"
#include "content/vehicles/drive_session.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/core/text_file.h"
#include "engine/input/input.h"
#include "engine/physics/physics_system.h"
#include "engine/render/render_system.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "game/feedback/car_sfx.h"
#include "game/player/game_controller.h"
#include "game/vehicle/car_controller.h"

namespace content {
namespace {

namespace fs = std::filesystem;

// Used as the sign that a car has its voice: zero while there is no bank, more once it has joined.
int SourcesUnder(engine::SceneObject& root) {
  return static_cast<int>(root.GetComponentsInChildren<engine::AudioSource>(true).size());
}

// Registers the car templates before building, so it works on a runtime where the game's content
// was not registered. A test may call it more than once on the same runtime.
engine::SceneObject& NewCar(engine::Runtime& runtime) {
  static_cast<void>(RegisterCars(runtime));
  engine::SceneObject* root = runtime.activeScene().Instantiate(runtime.templates().Get("Hatch"));
  EXPECT_TRUE(root);
  return *root;
}

// Follows one car through the wait: built silent, left silent over some frames, then given its
// voice in the frame after the bank arrives.
TEST(SoundBankLoader, ACarBuiltWhileTheBankLoadsJoinsItWhenItArrives) {
  engine::LogCapture cap;
  // The test holds the promise, so it decides between which two frames the bank turns up, with no
  // thread or timing involved.
  std::promise<std::shared_ptr<SoundBank>> arrival;
  auto loader = std::make_shared<SoundBankLoader>(arrival.get_future());
  engine::Runtime runtime;
  runtime.AddSystem(std::make_unique<engine::PhysicsSystem>());
  // Set before the car is built, so that the car finds a bank still on its way.
  SoundBankLoader::Use(runtime, loader);
  engine::SceneObject& car = NewCar(runtime);

  EXPECT_FALSE(SoundBank::Of(runtime));
  EXPECT_FALSE(car.GetComponentInChildren<game::CarSFX>(true));
  // Frames must go on while the bank is pending. If one of them waited for the future, the test
  // would hang here, as the value is only set further down.
  for (int i = 0; i < 3; ++i) runtime.Frame(1.0f / 60);
  EXPECT_FALSE(car.GetComponentInChildren<game::CarSFX>(true));
  EXPECT_EQ(SourcesUnder(car), 0);

  auto bank = std::make_shared<SoundBank>();
  arrival.set_value(bank);
  // One frame is all it takes for the arrived bank to reach the runtime and the waiting car.
  runtime.Frame(1.0f / 60);
  auto* sfx = car.GetComponentInChildren<game::CarSFX>(true);
  ASSERT_TRUE(sfx);
  // Compared with the very bank handed in, so a voice made from some other bank would fail.
  EXPECT_EQ(sfx->StartEngineClip, bank->Starter(4));
  EXPECT_EQ(SoundBank::Of(runtime), bank);
  // The sources are looked for one frame later than the component itself.
  runtime.Frame(1.0f / 60);
  EXPECT_GT(SourcesUnder(car), 0);
  EXPECT_EQ(cap.Count(engine::LogLevel::Error), 0);

  // A car built after it has arrived has its voice at once, as one built with the bank ready.
  engine::SceneObject& later = NewCar(runtime);
  EXPECT_TRUE(later.GetComponentInChildren<game::CarSFX>(true));
}

// The free-drive scene with the bank held back until `arrival` gives it (none: no loader, the bank
// built at once).
struct FreeDrive {
  engine::Runtime rt;

  // Loads the scene and runs one frame, so a test starts with the player's car in place. Any
  // loader is set before Register and LoadScene, so the car is built with the bank still pending.
  // Checks here are EXPECT, as the ASSERT macros return and cannot be used in a constructor.
  explicit FreeDrive(std::promise<std::shared_ptr<SoundBank>>* arrival) {
    engine::Input& input = rt.AddSystem(std::make_unique<engine::Input>());
    std::string why;
    // An unreadable axes file gives empty text instead of stopping the setup.
    input.LoadAxes(engine::ReadTextFile(fs::path(ContentDir()) / "input" / "axes.json", why).value_or(""));
    rt.AddSystem(std::make_unique<engine::PhysicsSystem>());
    rt.AddSystem(std::make_unique<engine::AudioSystem>());
    rt.AddSystem(std::make_unique<engine::RenderSystem>());
    if (arrival) SoundBankLoader::Use(rt, std::make_shared<SoundBankLoader>(arrival->get_future()));
    Register(rt);
    EXPECT_TRUE(rt.LoadScene("free-drive"));
    rt.Frame(1.0f / 60);
  }
  game::CarController* car() { return game::GameController::Instance(rt)->PlayerCar1(); }
  // The listener that hears: the most recently enabled one.
  engine::SceneObject* hearing() {
    auto& listeners = rt.Enabled<engine::AudioListener>();
    // Null when no listener is enabled, so a caller can compare the result without checking it
    // first.
    return listeners.empty() ? nullptr : &listeners.back()->object();
  }
};

// Runs two copies of the scene: one with its bank from the start, to show what is expected, and
// one whose bank comes late and has to end up the same.
TEST(SoundBankLoader, ThePlayersCarThatJoinsLateHearsAsOneBuiltWithItsBank) {
  engine::LogCapture cap;
  FreeDrive ready(nullptr);
  ASSERT_TRUE(ready.car());
  ASSERT_TRUE(ready.car()->VehicleSFX());
  // With a voice, the player's car carries the listener that hears. Until the late car has joined,
  // its scene hears from elsewhere.
  EXPECT_EQ(ready.hearing(), &ready.car()->object());

  std::promise<std::shared_ptr<SoundBank>> arrival;
  FreeDrive late(&arrival);
  ASSERT_TRUE(late.car());
  EXPECT_FALSE(late.car()->VehicleSFX());
  EXPECT_NE(late.hearing(), &late.car()->object());
  // The player restarts the engine before the voice is there; it joins mid-start.
  late.car()->StopEngine();
  late.car()->StartEngine();
  late.rt.Frame(1.0f / 60);
  // Guards the point of the test: had the start already finished, joining in the middle of it
  // would not be tried at all.
  ASSERT_TRUE(late.car()->IsStartingEngine());
  arrival.set_value(std::make_shared<SoundBank>());
  // In this one frame the car gets its voice, takes over the hearing and picks up the start sound
  // already under way.
  late.rt.Frame(1.0f / 60);
  ASSERT_TRUE(late.car()->VehicleSFX());
  EXPECT_EQ(late.hearing(), &late.car()->object());
  // The engine, still starting, is heard starting.
  EXPECT_EQ(late.car()->VehicleSFX()->OtherEffectsSource->oneShotCount(), 1);
  EXPECT_EQ(cap.Count(engine::LogLevel::Error), 0);
}

TEST(SoundBankLoader, WithNoBankCarsStaySilentAndNothingWaits) {
  engine::LogCapture cap;
  engine::Runtime runtime;
  runtime.AddSystem(std::make_unique<engine::PhysicsSystem>());
  // A loader made with no file and no future has no bank to give. It differs from using no loader,
  // where the bank is built at once.
  SoundBankLoader::Use(runtime, std::make_shared<SoundBankLoader>());
  engine::SceneObject& car = NewCar(runtime);
  for (int i = 0; i < 3; ++i) runtime.Frame(1.0f / 60);
  EXPECT_FALSE(SoundBank::Of(runtime));
  EXPECT_FALSE(car.GetComponentInChildren<game::CarSFX>(true));
  EXPECT_EQ(SourcesUnder(car), 0);
  EXPECT_EQ(cap.Count(engine::LogLevel::Error), 0);
}

// The full-throttle drive's telemetry and where it leaves the game's random stream, with the cars'
// voices (`voiced`) or with none, as a run with no audio device plays it.
std::pair<std::string, std::uint64_t> FullThrottle(bool voiced) {
  // The process id and the voice setting are both in the name, so neither the two runs compared
  // nor another process writes to the same file.
  const fs::path telemetry = fs::temp_directory_path() / ("crumple-loader-drive-" + std::to_string(getpid()) +
                                                          (voiced ? "-voiced" : "-silent") + ".jsonl");
  engine::Runtime runtime;
  runtime.AddSystem(std::make_unique<engine::PhysicsSystem>());
  runtime.AddSystem(std::make_unique<engine::AudioSystem>());
  runtime.AddSystem(std::make_unique<engine::RenderSystem>());
  // Only the silent run gets the empty loader. Both runs have an audio system, so the cars' voices
  // are the difference between them.
  if (!voiced) SoundBankLoader::Use(runtime, std::make_shared<SoundBankLoader>());
  Register(runtime);
  DriveSession session;
  const fs::path drive = fs::path(ContentDir()) / "drives" / "full_throttle.json";
  // The order is fixed: Prepare comes before the scene is loaded, and Attach after it, when there
  // are objects to attach to.
  EXPECT_TRUE(session.Prepare(runtime, {drive, telemetry, 5, {}}));
  EXPECT_TRUE(runtime.LoadScene("proving-ground"));
  EXPECT_TRUE(session.Attach(runtime));
  // One second more than the script lasts, in steps of 0.02 s and rounded up: a 10 s script gives
  // about 550 frames.
  const int frames = static_cast<int>(std::ceil((session.script()->duration() + 1.0f) / 0.02f));
  for (int i = 0; i < frames; ++i) runtime.Frame(0.02f);
  // Ends the session before its telemetry is read back below.
  EXPECT_TRUE(session.Finish());
  std::string why;
  std::string lines = engine::ReadTextFile(telemetry, why).value_or("");
  fs::remove(telemetry);
  // The next number drawn shows where the stream stands after the drive. A run that drew more or
  // fewer numbers would almost surely give another value here.
  return {std::move(lines), runtime.random().NextUInt()};
}

// Sound must not alter the game. The telemetry shows whether the driving changed; the next random
// number also catches a draw that had no visible effect yet.
TEST(SoundBankLoader, ADriveIsTheSameHeardOrNot) {
  const auto [voicedLines, voicedNext] = FullThrottle(true);
  const auto [silentLines, silentNext] = FullThrottle(false);
  // Two empty files would compare equal, so a drive that recorded nothing has to fail here.
  ASSERT_FALSE(voicedLines.empty());
  EXPECT_EQ(voicedLines, silentLines);
  EXPECT_EQ(voicedNext, silentNext) << "the sound drew from the game's random stream";
}

TEST(SoundBankLoader, WaitingGivesTheCachedBankOnItsOwnThread) {
  const fs::path dir = fs::temp_directory_path() / ("crumple-sound-loader-" + std::to_string(getpid()));
  fs::remove_all(dir);
  const fs::path file = dir / kSoundBankCacheFileName;
  // The loader is a temporary, gone at the end of this line; the shared pointer keeps the bank
  // alive. The cache file must be on disk by the time Wait returns.
  const std::shared_ptr<const SoundBank> first = SoundBankLoader(file).Wait();
  ASSERT_TRUE(first);
  EXPECT_TRUE(fs::exists(file));
  // A second loader on the same file has to take its clips from the cache, which the zero count of
  // rendered clips below confirms.
  SoundBankLoader again(file);
  const std::shared_ptr<const SoundBank> second = again.Wait();
  ASSERT_TRUE(second);
  EXPECT_FALSE(again.loading());
  EXPECT_EQ(second->rendered(), 0);
  // Wait and bank() must give the same object, not two equal banks.
  EXPECT_EQ(again.bank(), second);
  // Must stop the test on a mismatch, as the loop below indexes both lists by the first one's
  // size.
  ASSERT_EQ(second->clips().size(), first->clips().size());
  for (std::size_t i = 0; i < first->clips().size(); ++i)
    EXPECT_TRUE(std::ranges::equal(first->clips()[i].clip.samples(), second->clips()[i].clip.samples()));
  fs::remove_all(dir);
}

}  // namespace
}  // namespace content
