/*
 * Checks the typed layer over the key-value store that holds the player's progress and settings. A
 * key carries its name, value type and default, so the tests look at three sides of it: which
 * writes compile, which names are formed from numbers, and what a read gives when the stored value
 * is absent, of another type or out of range. Each test opens its own in-memory store, and log
 * captures count the warnings that a bad value should cause.
 */
#include "game/flow/player_data.h"

#include <gtest/gtest.h>

#include <climits>

#include "engine/core/log.h"
#include "engine/storage/key_value_store.h"

namespace game {
namespace {

// True when a call to Write with these types compiles, which lets the asserts below test rejected
// calls without breaking the build.
template <typename K, typename V>
concept Writable = requires(engine::KeyValueStore& s, const K& k, V v) {
  Write(s, k, v);
};
static_assert(Writable<IntKey, int> && Writable<FloatKey, float> && Writable<StringKey, const char*>);
// Covers conversions the language would make silently, such as int to float, and not just clearly
// wrong types.
static_assert(!Writable<IntKey, float> && !Writable<IntKey, bool> && !Writable<FloatKey, int>,
              "a write of another type than the key's does not compile");
static_assert(CarIdKey(12).name.view() == "CarID12", "formed keys are compile-time values");

TEST(PlayerData, NewInstallReadsTheCatalogueDefaults) {
  auto store = engine::KeyValueStore::OpenInMemory();
  struct IntCase {
    IntKey key;
    int expected;
  };
  const IntCase ints[] = {
      {keys::kCoins, 0},
      {keys::kCarId, 0},
      {keys::kChrId, 0},
      {keys::kCurrentLevel, 0},
      {keys::kNoAds, 0},
      {keys::kBestDriftScore, 0},
      {keys::kQualityLevel, 1},
      {keys::kControllerSettings, 2},
      {keys::kLevelForgeRunnerDemoLevel, 1},
      {CarIdKey(0), 0},
      {CareerLevelKey(0), 0},
      {CameraIndexKey(0), 0},
  };
  for (const auto& c : ints) EXPECT_EQ(Read(*store, c.key), c.expected) << c.key.name.view();
  EXPECT_FLOAT_EQ(Read(*store, keys::kSoundSetting), 0.5f);
  EXPECT_FLOAT_EQ(Read(*store, keys::kMusicSetting), 0.5f);
  // Asked with Has, because a colour read would give a default and hide that none was stored.
  EXPECT_FALSE(Has(*store, BodyColorRKey(3))) << "no colour yet: the body sets up its first one";
  EXPECT_FALSE(ReadConsent(*store).has_value()) << "consent not asked yet";
  EXPECT_EQ(ReadOr(*store, keys::kQuality, 2), 2) << "absent quality reads the engine's current level";
  EXPECT_FALSE(IsOwned(*store, CarIdKey(0)));
  EXPECT_EQ(store->KeyCount(), 0u) << "reading writes nothing";
}

TEST(PlayerData, FormedKeysArePlainDecimal) {
  struct Case {
    KeyName name;
    const char* expected;
  };
  // The last case is the longest: two numbers of 11 characters around the 9 of BodyColor make 31,
  // so a name buffer must hold at least that many.
  const Case cases[] = {
      {CarIdKey(12).name, "CarID12"},
      {CarIdKey(0).name, "CarID0"},
      {ChrIdKey(2).name, "ChrID2"},
      {CareerLevelKey(15).name, "CareerLevel15"},
      {CameraIndexKey(1).name, "CameraIndex1"},
      {BodyColorKey(7).name, "7BodyColor"},
      {BodyColorKey(7, 30).name, "7BodyColor30"},
      {BodyColorRKey(10).name, "10BodyColorR"},
      {BodyColorGKey(10).name, "10BodyColorG"},
      {BodyColorBKey(10).name, "10BodyColorB"},
      {CarIdKey(-1).name, "CarID-1"},
      {CarIdKey(INT_MAX).name, "CarID2147483647"},
      {BodyColorKey(INT_MIN, INT_MIN).name, "-2147483648BodyColor-2147483648"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.name.view(), c.expected);
}

TEST(PlayerData, WritesReachTheStoreUnderTheFormedName) {
  auto store = engine::KeyValueStore::OpenInMemory();
  // Read back below through the raw name, which proves both the formed text and the stored value:
  // owned is saved as 3, not 1.
  SetOwned(*store, CarIdKey(7));
  Write(*store, BodyColorRKey(4), 0.25f);
  Write(*store, keys::kCarId, 5);
  EXPECT_EQ(store->GetInt("CarID7"), 3);
  EXPECT_TRUE(IsOwned(*store, CarIdKey(7)));
  EXPECT_FLOAT_EQ(store->GetFloat("4BodyColorR"), 0.25f);
  Delete(*store, keys::kCarId);
  EXPECT_EQ(Read(*store, keys::kCarId), 0) << "un-selecting returns to car 0";
}

TEST(PlayerData, AValueOfAnotherTypeReadsTheDefault) {
  auto store = engine::KeyValueStore::OpenInMemory();
  // Each value could be converted to the key's type, yet the read must ignore it: the text 500
  // gives 0 coins and not 500.
  store->SetString("Coins", "500");
  store->SetInt("SoundSetting", 1);
  store->SetFloat("QualityLevel", 3.0f);
  store->SetInt("useUserContent", 1);
  EXPECT_EQ(Read(*store, keys::kCoins), 0);
  EXPECT_FLOAT_EQ(Read(*store, keys::kSoundSetting), 0.5f);
  EXPECT_EQ(Read(*store, keys::kQualityLevel), 1);
  // Started after the three reads above, so the single warning belongs to the consent read. A
  // consent of the wrong type counts as refused, not as never asked.
  engine::LogCapture cap;
  EXPECT_EQ(ReadConsent(*store), std::optional<bool>(false));
  EXPECT_EQ(cap.Count(engine::LogLevel::Warning), 1);
}

TEST(PlayerData, ConsentIsABooleanInAnyCase) {
  struct Case {
    const char* stored;
    bool expected;
    int warnings;
  };
  // Text that is neither true nor false counts as a refusal and logs one warning.
  const Case cases[] = {
      {"True", true, 0}, {"true", true, 0}, {"False", false, 0}, {"FALSE", false, 0}, {"yes", false, 1}};
  for (const auto& c : cases) {
    auto store = engine::KeyValueStore::OpenInMemory();
    Write(*store, keys::kUseUserContent, c.stored);
    engine::LogCapture cap;
    EXPECT_EQ(ReadConsent(*store), std::optional<bool>(c.expected)) << c.stored;
    EXPECT_EQ(cap.Count(engine::LogLevel::Warning), c.warnings) << c.stored;
  }
}

TEST(PlayerData, ReadIndexFallsBackToTheFirstEntryWithOneLine) {
  struct Case {
    std::optional<int> stored;
    int count;
    int expected;
    // Matters only when lines is above 0; the cases without a log line just fill it in.
    engine::LogLevel level;
    int lines;
  };
  // With a count of 3 the valid indexes are 0 to 2, so 3 and -1 both fall back to 0 with a
  // warning. A count of 0 has no valid index at all; the result is still 0, but it is logged as an
  // error. An absent value falls back silently.
  const Case cases[] = {
      {std::nullopt, 3, 0, engine::LogLevel::Warning, 0},
      {2, 3, 2, engine::LogLevel::Warning, 0},
      {3, 3, 0, engine::LogLevel::Warning, 1},
      {-1, 3, 0, engine::LogLevel::Warning, 1},
      {0, 0, 0, engine::LogLevel::Error, 1},
  };
  for (const auto& c : cases) {
    auto store = engine::KeyValueStore::OpenInMemory();
    if (c.stored) Write(*store, keys::kChrId, *c.stored);
    engine::LogCapture cap;
    EXPECT_EQ(ReadIndex(*store, keys::kChrId, c.count), c.expected) << c.stored.value_or(-99) << " of " << c.count;
    // The total and the count at the expected level are both checked, so an extra line at another
    // level fails.
    EXPECT_EQ(cap.Lines().size(), static_cast<size_t>(c.lines)) << c.stored.value_or(-99) << " of " << c.count;
    EXPECT_EQ(cap.Count(c.level), c.lines);
    if (c.stored) {
      EXPECT_EQ(store->GetInt("ChrID"), *c.stored) << "the stored value is left alone";
    }
  }
}

}  // namespace
}  // namespace game
