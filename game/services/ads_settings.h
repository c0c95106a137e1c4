#pragma once
// Advertising configuration: the mediation SDK key and the ad unit ids of each mobile platform. It
// lives in content/settings/ads.json, is read once at start-up into the runtime's resources (as
// kAdsSettingsResource) and is never logged: the key identifies the publisher account.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "engine/scene/resources.h"

namespace engine {
class JsonArchive;
class Runtime;
}  // namespace engine

namespace game {

inline constexpr const char* kAdsSettingsResource = "AdsSettings";

struct AdUnitIds {
  std::string interstitial;
  std::string rewarded;
};

class AdsSettings : public engine::DataAsset {
 public:
  std::string sdkKey;  // 86 letters, digits, '-' and '_'
  AdUnitIds android;
  AdUnitIds ios;
  std::string desktopPlatform = "android";  // the pair a desktop build uses: "android" or "ios"
  bool ageRestrictedUser = false;           // the game is not made for children; the service wants to know

  // The ad unit ids of the platform this build runs on.
  const AdUnitIds& ForThisBuild() const;
  // The key has the length and letters of a mediation SDK key (the key itself is never logged).
  bool HasWellFormedSdkKey() const;
};

void Describe(engine::JsonArchive& a, AdUnitIds& ids);
void Describe(engine::JsonArchive& a, AdsSettings& settings);

// Parses settings text; none and one error when it is not a settings record. `source` names it in logs.
std::shared_ptr<AdsSettings> ParseAdsSettings(std::string_view text, std::string_view source);
// Reads the settings file into the runtime's resources. False, with one error, when it cannot be used;
// the game then runs without adverts.
bool LoadAdsSettings(engine::Runtime& runtime, const std::filesystem::path& file);

}  // namespace game
