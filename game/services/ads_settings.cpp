/*
 * Turns JSON text or a JSON file into ad settings and picks the ad unit ids for the running
 * platform. ParseAdsSettings and LoadAdsSettings both pass the parsed record through Checked,
 * which gives null for a failed parse and otherwise a shared object with its platform name
 * normalised. Only LoadAdsSettings goes on to publish that object in the runtime's resources.
 */
#include "game/services/ads_settings.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/json/json_archive.h"
#include "engine/json/json_record.h"
#include "engine/run/runtime.h"

namespace game {

namespace {
constexpr std::size_t kSdkKeyLength = 86;
}  // namespace

const AdUnitIds& AdsSettings::ForThisBuild() const {
#if defined(__ANDROID__)
  return android;
#elif defined(__APPLE__)
  return ios;
#else
  // Anything but "ios" selects the android pair, so an empty desktopPlatform still yields one.
  return desktopPlatform == "ios" ? ios : android;
#endif
}

bool AdsSettings::HasWellFormedSdkKey() const {
  return sdkKey.size() == kSdkKeyLength && std::all_of(sdkKey.begin(), sdkKey.end(), [](char c) {
           return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
         });
}

void Describe(engine::JsonArchive& a, AdUnitIds& ids) {
  a.Field("interstitial", ids.interstitial);
  a.Field("rewarded", ids.rewarded);
}

void Describe(engine::JsonArchive& a, AdsSettings& settings) {
  a.Field("sdkKey", settings.sdkKey);
  a.Field("android", settings.android);
  a.Field("ios", settings.ios);
  a.Field("desktopPlatform", settings.desktopPlatform);
  a.Field("ageRestrictedUser", settings.ageRestrictedUser);
}

namespace {

std::shared_ptr<AdsSettings> Checked(std::optional<AdsSettings> parsed, std::string_view source) {
  if (!parsed) return nullptr;
  auto settings = std::make_shared<AdsSettings>(std::move(*parsed));
  // A malformed key is reported but the settings are still returned, so a non-null result does not
  // prove a good key. The message carries the source and the expected length, not the key itself.
  if (!settings->HasWellFormedSdkKey())
    engine::Log::Error("{0}: sdkKey should be {1} letters, digits, '-' or '_'", source, kSdkKeyLength);
  if (settings->desktopPlatform != "android" && settings->desktopPlatform != "ios") {
    engine::Log::Warning("{0}: desktopPlatform '{1}' is neither android nor ios; using android", source,
                         settings->desktopPlatform);
    // Repaired in place, so later readers see one of the two names: "windows" becomes "android".
    settings->desktopPlatform = "android";
  }
  return settings;
}

}  // namespace

std::shared_ptr<AdsSettings> ParseAdsSettings(std::string_view text, std::string_view source) {
  return Checked(engine::FromJson<AdsSettings>(text, source), source);
}

bool LoadAdsSettings(engine::Runtime& runtime, const std::filesystem::path& file) {
  std::shared_ptr<AdsSettings> settings = Checked(engine::LoadJsonFile<AdsSettings>(file), file.string());
  if (!settings) return false;
  runtime.resources().Add(kAdsSettingsResource, std::move(settings));
  return true;
}

}  // namespace game
