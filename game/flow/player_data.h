#pragma once
// Every key the game keeps in the player's store, with its value type and what a reader gets when it
// is absent (which is also what a new install behaves as). Components read and write through the
// typed accessors below, so a key cannot be read with another type or another default than the one
// named here, and formed keys ("CarID12", "7BodyColor3") are spelled in one place.
//
// Conventions: ownership flags are kOwned (3), anything else means not owned; unlock flags and
// one-time markers are kUnlocked (1); selections are indices into a list a scene holds.
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace engine {
class KeyValueStore;
}

namespace game {

inline constexpr int kOwned = 3;
inline constexpr int kUnlocked = 1;

// A key name held by value (no allocation, no dangling view), so formed keys are plain values too.
class KeyName {
 public:
  static constexpr std::size_t kCapacity = 47;  // longest formed key: 11 + 9 + 11 characters

  constexpr KeyName() = default;
  template <std::size_t N>
  consteval KeyName(const char (&literal)[N]) {  // NOLINT: implicit from a literal on purpose
    static_assert(N - 1 <= kCapacity, "key name too long");
    for (std::size_t i = 0; i + 1 < N; ++i) text_[i] = literal[i];
    size_ = N - 1;
  }

  constexpr std::string_view view() const { return {text_.data(), size_}; }
  std::string str() const { return std::string(view()); }

  // Plain decimal digits, no leading zeros, no separator; a minus sign for negative numbers.
  constexpr KeyName& Append(long long number) {
    char digits[24];
    std::size_t count = 0;
    const bool negative = number < 0;
    unsigned long long magnitude =
        negative ? 0ull - static_cast<unsigned long long>(number) : static_cast<unsigned long long>(number);
    do {
      digits[count++] = static_cast<char>('0' + magnitude % 10);
      magnitude /= 10;
    } while (magnitude != 0);
    if (negative) Put('-');
    while (count > 0) Put(digits[--count]);
    return *this;
  }
  constexpr KeyName& Append(const KeyName& other) {
    for (char c : other.view()) Put(c);
    return *this;
  }

  friend constexpr bool operator==(const KeyName& a, const KeyName& b) { return a.view() == b.view(); }

 private:
  // Capacity covers every key the catalogue forms from 32-bit numbers; anything longer is cut.
  constexpr void Put(char c) {
    if (size_ < kCapacity) text_[size_++] = c;
  }
  std::array<char, kCapacity> text_{};
  std::size_t size_ = 0;
};

struct IntKey {
  KeyName name;
  int absent = 0;  // what a reader gets when the key is missing or holds another type
};
struct FloatKey {
  KeyName name;
  float absent = 0;
};
struct StringKey {
  KeyName name;
  std::string_view absent;
};

namespace keys {

// ---- Money and garage ----
inline constexpr IntKey kCoins{"Coins", 0};          // coin balance; the coin wallet's key must be this one
inline constexpr IntKey kDiamonds{"Diamonds", 0};    // diamond balance (the diamond wallet's default key)
inline constexpr IntKey kFirstRun{"FirstRun", 0};    // existence only: set to 3 when the car chooser first opens
inline constexpr IntKey kCarId{"CarID", 0};          // selected car index; deleting it selects car 0
inline constexpr IntKey kFirstRunC{"FirstRunC", 0};  // existence only; nothing writes it
inline constexpr IntKey kChrId{"ChrID", 0};          // selected character index; deleting it selects 0
inline constexpr IntKey kCharacter{"Character", 0};  // copy of the selected character, for analytics
inline constexpr IntKey kTruckId{"TruckID", 0};      // nothing writes it; reads 0

// ---- Career and scores ----
inline constexpr IntKey kCurrentLevel{"CurrentLevel", 0};  // 0-based career level to play
inline constexpr IntKey kCareerMod{"CareerMod", 0};
inline constexpr IntKey kOpenCareer{"OpenCareer", 0};  // written by the main menu; nothing reads it
inline constexpr IntKey kOpenLevel{"OpenLevel", 0};    // written by the main menu; nothing reads it
inline constexpr IntKey kBestDriftScore{"BestDriftScore", 0};
inline constexpr IntKey kBestAirScore{"BestAirScore", 0};
inline constexpr IntKey kLevelForgeRunnerDemoLevel{"LevelForgeRunnerDemoLevel", 1};  // 1-based

// ---- One-time attribution markers (kUnlocked once sent) ----
inline constexpr IntKey kFreeModeFirst{"FreeModeFirst", 0};
inline constexpr IntKey kLevelOne{"LevelOne", 0};
inline constexpr IntKey kLevelFive{"LevelFive", 0};
inline constexpr IntKey kLevelTen{"LevelTen", 0};

// ---- Adverts, purchases and consent ----
inline constexpr IntKey kNoAds{"NoAds", 0};  // kOwned: interstitial adverts are off
// The advertising consent as a boolean string ("True", "False", "true"); absent: not asked yet.
inline constexpr StringKey kUseUserContent{"useUserContent", ""};
inline constexpr IntKey kResultGdpr{"result_gdpr", 0};  // kUnlocked once the consent question is answered

// ---- Settings (the settings component writes these defaults when they are absent) ----
inline constexpr IntKey kQualityLevel{"QualityLevel", 1};
inline constexpr IntKey kControllerSettings{"ControllerSettings", 2};
inline constexpr FloatKey kSoundSetting{"SoundSetting", 0.5f};  // 0..1
inline constexpr FloatKey kMusicSetting{"MusicSetting", 0.5f};  // 0..1

// ---- Vehicle controls and views ----
inline constexpr IntKey kMobileControlsIndex{"MobileControlsIndex", 0};
inline constexpr IntKey kButtonsPanelIsOpen{"ButtonsPanelIsOpen", 0};  // 1: open; anything else: closed
inline constexpr IntKey kControlsHintShown{"ControlsHintShown", 0};    // kUnlocked once the first-start key hint ran
// Absent reads the engine's current quality level: read it with ReadOr(store, kQuality, current).
inline constexpr IntKey kQuality{"Quality", 0};

}  // namespace keys

// ---- Keys formed from a number ----
// kOwned: car n owned.
constexpr IntKey CarIdKey(int n) {
  return {KeyName("CarID").Append(n), 0};
}
// kOwned: character n owned.
constexpr IntKey ChrIdKey(int n) {
  return {KeyName("ChrID").Append(n), 0};
}
// kUnlocked: career level n (0-based) unlocked.
constexpr IntKey CareerLevelKey(int n) {
  return {KeyName("CareerLevel").Append(n), 0};
}
// Active camera preset of player p.
constexpr IntKey CameraIndexKey(int p) {
  return {KeyName("CameraIndex").Append(p), 0};
}
// Id of the colour last chosen or bought for the car body with body-colour id c.
constexpr IntKey BodyColorKey(int c) {
  return {KeyName().Append(c).Append(KeyName("BodyColor")), 0};
}
// kOwned: colour swatch k owned for car body c.
constexpr IntKey BodyColorKey(int c, int k) {
  return {KeyName().Append(c).Append(KeyName("BodyColor")).Append(k), 0};
}
// Red, green and blue (0..1) of car body c. Absence of the red key means the body has no colour yet.
constexpr FloatKey BodyColorRKey(int c) {
  return {KeyName().Append(c).Append(KeyName("BodyColorR")), 0};
}
constexpr FloatKey BodyColorGKey(int c) {
  return {KeyName().Append(c).Append(KeyName("BodyColorG")), 0};
}
constexpr FloatKey BodyColorBKey(int c) {
  return {KeyName().Append(c).Append(KeyName("BodyColorB")), 0};
}

// ---- Typed access ----
// A value stored with another type reads as the key's absent value. Writes of another type do not
// compile (no silent float-to-int narrowing).
int Read(const engine::KeyValueStore& store, const IntKey& key);
float Read(const engine::KeyValueStore& store, const FloatKey& key);
std::string Read(const engine::KeyValueStore& store, const StringKey& key);
// For keys whose absent value is only known at run time (kQuality).
int ReadOr(const engine::KeyValueStore& store, const IntKey& key, int absent);

void Write(engine::KeyValueStore& store, const IntKey& key, int value);
void Write(engine::KeyValueStore& store, const FloatKey& key, float value);
void Write(engine::KeyValueStore& store, const StringKey& key, std::string_view value);
template <typename T>
void Write(engine::KeyValueStore&, const IntKey&, T) = delete;
template <typename T>
void Write(engine::KeyValueStore&, const FloatKey&, T) = delete;

bool Has(const engine::KeyValueStore& store, const KeyName& key);
void Delete(engine::KeyValueStore& store, const KeyName& key);
inline bool Has(const engine::KeyValueStore& store, const IntKey& key) {
  return Has(store, key.name);
}
inline bool Has(const engine::KeyValueStore& store, const FloatKey& key) {
  return Has(store, key.name);
}
inline bool Has(const engine::KeyValueStore& store, const StringKey& key) {
  return Has(store, key.name);
}
inline void Delete(engine::KeyValueStore& store, const IntKey& key) {
  Delete(store, key.name);
}

// Ownership flags.
inline bool IsOwned(const engine::KeyValueStore& store, const IntKey& key) {
  return Read(store, key) == kOwned;
}
inline void SetOwned(engine::KeyValueStore& store, const IntKey& key) {
  Write(store, key, kOwned);
}

// A stored selection as an index into a list of `count` entries. A stored index outside 0..count-1
// (a list that shrank in an update, a hand-edited store) reads as 0 with one warning; the key is left
// as it is, so the next write of a real selection replaces it. An empty list gives 0 and an error.
int ReadIndex(const engine::KeyValueStore& store, const IntKey& key, int count);

// The consent answer: nullopt while "useUserContent" is absent (not asked yet), otherwise the stored
// boolean in any letter case. Text that is not a boolean reads as no consent, with one warning.
std::optional<bool> ReadConsent(const engine::KeyValueStore& store);

}  // namespace game
