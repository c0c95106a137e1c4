/*
 * Checks which quality level a run starts with and what is left in the store afterwards. An asked
 * level within the table wins and is saved; otherwise a valid stored level holds, then Low on a
 * software renderer, then the engine's own default. The first test drives the choice through a
 * table, with a fresh in-memory store per row. The second goes through the runtime and shows that
 * a choice made in one call is picked up by the next.
 */
#include "game/flow/start_quality.h"

#include <gtest/gtest.h>

#include "engine/render/quality_settings.h"
#include "engine/render/render_system.h"
#include "engine/run/runtime.h"
#include "engine/storage/key_value_store.h"
#include "game/flow/player_data.h"

namespace game {
namespace {

// Indices into the engine's table of levels; a value outside 0 to 2 counts as invalid in the cases
// below.
constexpr int kLow = 0, kMedium = 1, kHigh = 2;

TEST(StartQuality, AskedThenStoredThenSoftwareThenEngineDefault) {
  struct Case {
    const char* name;
    std::optional<int> stored;  // nullopt: no "Quality" key
    std::optional<int> asked;
    bool software;
    int expected;
    std::optional<int> storedAfter;
  };
  // Invalid values are passed over, not clamped or erased: a stored 7 on a software renderer gives
  // Low and the 7 remains, while an asked 5 falls back to the stored Medium and leaves it
  // untouched.
  const Case cases[] = {
      {"new install on a GPU: the engine's default", std::nullopt, std::nullopt, false, kHigh, std::nullopt},
      {"new install on a software renderer: Low", std::nullopt, std::nullopt, true, kLow, std::nullopt},
      {"a stored level holds on a software renderer", kMedium, std::nullopt, true, kMedium, kMedium},
      {"a stored level holds on a GPU", kLow, std::nullopt, false, kLow, kLow},
      {"asked beats stored and is stored", kLow, kHigh, true, kHigh, kHigh},
      {"asked on a new install is stored", std::nullopt, kMedium, false, kMedium, kMedium},
      {"a damaged stored level is passed over", 7, std::nullopt, true, kLow, 7},
      {"a negative stored level is passed over", -1, std::nullopt, false, kHigh, -1},
      {"an asked level outside the table is not stored", kMedium, 5, false, kMedium, kMedium},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto store = engine::KeyValueStore::OpenInMemory();
    if (c.stored) Write(*store, keys::kQuality, *c.stored);
    const engine::QualitySettings quality;  // Low, Medium, High; High current
    EXPECT_EQ(ChooseStartQuality(*store, quality, c.asked, c.software), c.expected);
    // Checks the key's presence as well as its value, so that a default is not silently saved as
    // if the player had chosen it.
    EXPECT_EQ(Has(*store, keys::kQuality), c.storedAfter.has_value());
    if (c.storedAfter) {
      EXPECT_EQ(Read(*store, keys::kQuality), *c.storedAfter);
    }
  }
}

TEST(StartQuality, AppliesToTheRenderSystemAndTheNextRunKeepsIt) {
  engine::Runtime runtime;
  runtime.SetStore(engine::KeyValueStore::OpenInMemory());
  engine::RenderSystem& render = runtime.AddSystem(std::make_unique<engine::RenderSystem>());
  ApplyStartQuality(runtime, kMedium, false);
  EXPECT_EQ(render.quality.level(), kMedium);
  // Moves the live level away from the stored one without storing it; otherwise the second call
  // could pass by doing nothing.
  render.quality.SetLevel(kHigh);
  // With nothing stored, these arguments would give Low, so Medium can come only from the store.
  ApplyStartQuality(runtime, std::nullopt, true);
  EXPECT_EQ(render.quality.level(), kMedium) << "the stored choice, not the software default";
}

}  // namespace
}  // namespace game
