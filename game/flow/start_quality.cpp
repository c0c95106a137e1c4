/*
 * Picks one quality level from several sources and hands it to the render system. Only a valid
 * level that was asked for is written to the store; the fallbacks are returned without being
 * saved, so level 0 picked for a software renderer does not bind later runs.
 */
#include "game/flow/start_quality.h"

#include "engine/core/log.h"
#include "engine/render/quality_settings.h"
#include "engine/render/render_system.h"
#include "engine/run/runtime.h"
#include "engine/storage/key_value_store.h"
#include "game/flow/player_data.h"

namespace game {

int ChooseStartQuality(engine::KeyValueStore& store, const engine::QualitySettings& quality, std::optional<int> asked,
                       bool softwareRenderer) {
  // Levels count from 0: with three levels 0, 1 and 2 pass, while -1 and 3 do not.
  const auto valid = [&](int level) { return level >= 0 && level < quality.levelCount(); };
  if (asked) {
    if (valid(*asked)) {
      Write(store, keys::kQuality, *asked);
      return *asked;
    }
    // A refused level does not end the choice; it goes on to the stored level and then the
    // default.
    engine::Log::Error("Quality: no level {0} (there are {1}); not stored", *asked, quality.levelCount());
  }
  if (Has(store, keys::kQuality)) {
    const int stored = ReadOr(store, keys::kQuality, quality.level());
    if (valid(stored)) return stored;
    engine::Log::Warning("Quality: the stored level {0} does not exist (there are {1}); passed over", stored,
                         quality.levelCount());
  }
  return softwareRenderer ? 0 : quality.level();
}

void ApplyStartQuality(engine::Runtime& runtime, std::optional<int> asked, bool softwareRenderer) {
  engine::RenderSystem* render = runtime.GetSystem<engine::RenderSystem>();
  if (!render) return;
  render->quality.SetLevel(ChooseStartQuality(runtime.store(), render->quality, asked, softwareRenderer));
  engine::Log::Info("Quality: {0}{1}", render->quality.current().name, softwareRenderer ? " (software renderer)" : "");
}

}  // namespace game
