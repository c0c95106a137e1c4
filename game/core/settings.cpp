#include "game/core/settings.h"

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/run/runtime.h"

namespace game {
namespace {

// One per runtime (its services own it). The resources keep the asset alive; the cache only watches it.
struct SettingsCache {
  std::weak_ptr<const game::Settings> asset;
};

std::shared_ptr<game::Settings> MakeDefaults() {
  auto s = std::make_shared<game::Settings>();
  s->GameSettings = std::make_shared<game::GameSettings>();
  s->ResourcesSettings = std::make_shared<game::ResourcesSettings>();
  return s;
}

const game::Settings& Defaults() {
  static const std::shared_ptr<game::Settings> defaults = MakeDefaults();
  return *defaults;
}

}  // namespace

bool GameSettings::IsMobilePlatform(engine::Runtime& runtime) {
  const engine::Input* input = runtime.GetSystem<engine::Input>();
  return input && input->isMobilePlatform();
}

const game::Settings& B::Settings(engine::Runtime& runtime) {
  SettingsCache& cache = runtime.Services().Own<SettingsCache>();
  if (auto cached = cache.asset.lock()) return *cached;
  engine::Resources& resources = runtime.resources();
  std::shared_ptr<const game::Settings> found;
  if (resources.Has(kSettingsName)) found = resources.Get<game::Settings>(kSettingsName);
  if (!found) {
    engine::Log::Error("[B] No \"{0}\" settings asset in the resources: vehicles use default settings", kSettingsName);
    // Defaults stand in under the same name, so the error is said once and a real asset added later
    // still replaces them.
    auto defaults = MakeDefaults();
    resources.Add(kSettingsName, defaults);
    found = defaults;
  }
  cache.asset = found;
  return *found;
}

const game::GameSettings& B::GameSettings(engine::Runtime& runtime) {
  const game::Settings& s = Settings(runtime);
  return s.GameSettings ? *s.GameSettings : *Defaults().GameSettings;
}

const game::ResourcesSettings& B::ResourcesSettings(engine::Runtime& runtime) {
  const game::Settings& s = Settings(runtime);
  return s.ResourcesSettings ? *s.ResourcesSettings : *Defaults().ResourcesSettings;
}

}  // namespace game
