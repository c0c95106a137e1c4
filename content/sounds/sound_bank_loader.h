#pragma once
// The game's sound bank, loaded off the main thread. The loader's thread reads the cached clips (or
// renders them and writes the cache) into a bank of its own and hands it over through a future, so
// the main thread never sees it half-built; the main thread asks each frame until it is there. Car
// sounds built before then join when it arrives (content/vehicles/car_sound.h).
//
// Kept in runtime.resources() under kResourceName; SoundBank::Of then gives this loader's bank.
#include <filesystem>
#include <future>
#include <memory>

#include "content/sounds/sound_bank.h"
#include "engine/scene/resources.h"

namespace engine {
class Runtime;
}

namespace content {

class SoundBankLoader : public engine::DataAsset {
 public:
  static constexpr const char* kResourceName = "SoundBankLoader";

  // Starts loading from `cacheFile` (LoadOrBuildSoundBank) on a thread of its own.
  explicit SoundBankLoader(std::filesystem::path cacheFile);
  // The bank `pending` gives when it is ready (tests hold it back to see what waits for it).
  explicit SoundBankLoader(std::future<std::shared_ptr<SoundBank>> pending) : pending_(std::move(pending)) {}
  // No bank at all: a game that plays to no device renders no sound.
  SoundBankLoader() = default;
  ~SoundBankLoader() override;  // waits for its own thread
  SoundBankLoader(const SoundBankLoader&) = delete;
  SoundBankLoader& operator=(const SoundBankLoader&) = delete;

  // Adds `loader` to the runtime's resources.
  static void Use(engine::Runtime& runtime, std::shared_ptr<SoundBankLoader> loader);
  // The runtime's loader; none when the runtime has none.
  static SoundBankLoader* Of(engine::Runtime& runtime);

  // The bank once it is there; none before, and always none for a loader with no bank. Main thread.
  std::shared_ptr<const SoundBank> bank();
  // True until the bank is there (false at once for a loader with no bank).
  bool loading();
  // Blocks until the bank is there: a recording hears every sound from its first frame.
  std::shared_ptr<const SoundBank> Wait();

 private:
  std::future<std::shared_ptr<SoundBank>> pending_;
  std::shared_ptr<const SoundBank> bank_;
};

}  // namespace content
