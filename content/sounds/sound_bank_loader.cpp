/*
 * Runs LoadOrBuildSoundBank on its own thread and hands the result over through a future.
 * loading() and bank() poll without blocking, Wait() blocks, and whichever first finds the result
 * ready moves it into bank_.
 */
#include "content/sounds/sound_bank_loader.h"

#include <chrono>
#include <utility>

#include "content/sounds/sound_bank_cache.h"
#include "engine/run/runtime.h"

namespace content {

SoundBankLoader::SoundBankLoader(std::filesystem::path cacheFile)
    : pending_(std::async(std::launch::async, [file = std::move(cacheFile)] { return LoadOrBuildSoundBank(file); })) {}

// The future of std::async waits for its thread as it goes; one handed in (tests) is not waited for.
SoundBankLoader::~SoundBankLoader() = default;

void SoundBankLoader::Use(engine::Runtime& runtime, std::shared_ptr<SoundBankLoader> loader) {
  runtime.resources().Add(kResourceName, std::move(loader));
}

SoundBankLoader* SoundBankLoader::Of(engine::Runtime& runtime) {
  engine::Resources& resources = runtime.resources();
  if (!resources.Has(kResourceName)) return nullptr;
  return resources.Get<SoundBankLoader>(kResourceName).get();
}

bool SoundBankLoader::loading() {
  // get() leaves the future invalid, so it may run only once; from then on, as with a loader that
  // has no future, this returns at once.
  if (!pending_.valid()) return false;
  if (pending_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return true;
  bank_ = pending_.get();
  return false;
}

std::shared_ptr<const SoundBank> SoundBankLoader::bank() {
  loading();
  return bank_;
}

std::shared_ptr<const SoundBank> SoundBankLoader::Wait() {
  if (pending_.valid()) bank_ = pending_.get();
  return bank_;
}

}  // namespace content
