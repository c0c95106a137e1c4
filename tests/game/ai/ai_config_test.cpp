// Driver settings files: each kind gives its asset type, fields keep their defaults when absent or
// wrong, and broken text gives no asset with one error.
#include "game/ai/ai_config.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/log.h"

namespace game {
namespace {

// Pins the default member values, so a changed default fails here before it alters the driving of
// every settings file that leaves the field out.
TEST(AIConfig, DefaultsAreTheTunedOnes) {
  const BaseAIConfig base;
  EXPECT_FLOAT_EQ(base.MaxSpeed, 80.0f);
  EXPECT_FLOAT_EQ(base.MinSpeed, 6.0f);
  EXPECT_FLOAT_EQ(base.LookAngleSppedFactor, 30.0f);
  EXPECT_FLOAT_EQ(base.BetweenReverseTimeForReset, 6.0f);
  // The mask holds one bit per layer: 1 + 256 + 1024 + 2048 + 4096 + 8192 + 32768 + 131072 =
  // 179457, which are bits 0, 8, 10, 11, 12, 13, 15 and 17 of the loop below. The equality also
  // rules out extra layers, which the loop alone would not notice.
  EXPECT_EQ(PursuitAIConfig().ObstacleHitMask.value, 179457u);
  for (int layer : {0, 8, 10, 11, 12, 13, 15, 17}) EXPECT_TRUE(PursuitAIConfig().ObstacleHitMask.Contains(layer));
}

// The reader hands back a pointer to the common base asset, so a dynamic cast is what shows which
// concrete type the "kind" text chose.
TEST(AIConfig, EachKindReadsIntoItsOwnAssetType) {
  engine::LogCapture cap;
  auto race = ReadAIConfigAsset(R"({"kind":"race","AIConfig":{"MaxSpeed":44},"RaceAIConfig":{"Aggressiveness":0.9}})",
                                "race.json");
  ASSERT_TRUE(race);
  auto asRace = std::dynamic_pointer_cast<const RaceAIConfigAsset>(race);
  ASSERT_TRUE(asRace) << "a race asset is a RaceAIConfigAsset";
  EXPECT_FLOAT_EQ(asRace->AIConfig.MaxSpeed, 44.0f);
  EXPECT_FLOAT_EQ(asRace->AIConfig.MinSpeed, 6.0f) << "absent fields keep their defaults";
  EXPECT_FLOAT_EQ(asRace->RaceAIConfig.Aggressiveness, 0.9f);
  // The cast must fail as well as succeed: a race asset that also passed for a drift one would let
  // a driver pick up the wrong settings.
  EXPECT_FALSE(std::dynamic_pointer_cast<const DriftAIConfigAsset>(race));

  auto drift =
      ReadAIConfigAsset(R"({"kind":"drift","DriftAIConfig":{"HitDellayTime":0.25,"DriftAngle":28}})", "drift.json");
  ASSERT_TRUE(std::dynamic_pointer_cast<const DriftAIConfigAsset>(drift));
  EXPECT_FLOAT_EQ(std::dynamic_pointer_cast<const DriftAIConfigAsset>(drift)->DriftAIConfig.HitDellayTime, 0.25f);
  EXPECT_FLOAT_EQ(std::dynamic_pointer_cast<const DriftAIConfigAsset>(drift)->DriftAIConfig.DriftAngle, 28.0f)
      << "the slide hold is tuned in the same file";

  // 257 is 256 + 1, so layers 0 and 8. The number in the file replaces the default mask as a whole
  // and is not merged into it.
  auto pursuit = ReadAIConfigAsset(R"({"kind":"pursuit","PursuitAIConfig":{"ObstacleHitMask":257}})", "p.json");
  ASSERT_TRUE(std::dynamic_pointer_cast<const PursuitAIConfigAsset>(pursuit));
  EXPECT_EQ(std::dynamic_pointer_cast<const PursuitAIConfigAsset>(pursuit)->PursuitAIConfig.ObstacleHitMask.value,
            257u);

  auto base = ReadAIConfigAsset(R"({})", "base.json");
  ASSERT_TRUE(base) << "no kind: a plain base asset";
  EXPECT_FALSE(std::dynamic_pointer_cast<const RaceAIConfigAsset>(base));
  // One capture spans all four reads, so this also proves that a missing kind, section or field is
  // normal input and logs nothing.
  EXPECT_EQ(cap.Count(engine::LogLevel::Error) + cap.Count(engine::LogLevel::Warning), 0);
}

// Two grades of failure: text that yields no asset logs an error, while a single bad field logs a
// warning and leaves that field at its default.
TEST(AIConfig, BadInputIsLoggedOnceAndTheGameGoesOn) {
  struct Case {
    const char* what;
    const char* text;
    bool asset;  // an asset still comes back
    engine::LogLevel level;
  };
  const Case cases[] = {
      {"not JSON", "{\"kind\": ", false, engine::LogLevel::Error},
      {"unknown kind", R"({"kind":"rally"})", false, engine::LogLevel::Error},
      {"a field of the wrong type", R"({"kind":"race","AIConfig":{"MaxSpeed":"fast"}})", true,
       engine::LogLevel::Warning},
      {"a value out of range", R"({"kind":"race","RaceAIConfig":{"Aggressiveness":7}})", true,
       engine::LogLevel::Warning},
  };
  for (const Case& c : cases) {
    // A fresh capture for each case keeps the counts from adding up across the table.
    engine::LogCapture cap;
    auto asset = ReadAIConfigAsset(c.text, "opponent.json");
    EXPECT_EQ(static_cast<bool>(asset), c.asset) << c.what;
    EXPECT_EQ(cap.Count(c.level), 1) << c.what;
    EXPECT_TRUE(cap.Contains(c.level, "opponent.json")) << c.what << ": the line names the file";
    if (asset) {
      EXPECT_FLOAT_EQ(asset->AIConfig.MaxSpeed, 80.0f) << c.what;
      if (auto race = std::dynamic_pointer_cast<const RaceAIConfigAsset>(asset)) {
        // The 7 is dropped in favour of the default 0.5; it is not pulled to the nearest allowed
        // value.
        EXPECT_FLOAT_EQ(race->RaceAIConfig.Aggressiveness, 0.5f) << c.what;
      }
    }
  }
  engine::LogCapture cap;
  // A file that cannot be opened ends like broken text: a null asset and one error, with no
  // exception to catch.
  EXPECT_FALSE(LoadAIConfigAsset("/nonexistent/race.json"));
  EXPECT_EQ(cap.Count(engine::LogLevel::Error), 1);
}

}  // namespace
}  // namespace game
