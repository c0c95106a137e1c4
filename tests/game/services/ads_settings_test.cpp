/*
 * Checks that advert settings are parsed from JSON text, placed in the runtime's resources under
 * kAdsSettingsResource, and reported in the log when something is wrong with them. Problem reports
 * must name the field without ever quoting the key's text.
 */
#include "game/services/ads_settings.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/run/runtime.h"

namespace game {
namespace {

TEST(AdsSettings, TheShippedFileLoadsIntoTheResources) {
  // Three levels up from tests/game/services is the directory that holds both tests and content.
  const auto file = std::filesystem::path(__FILE__).parent_path() / "../../../content/settings/ads.json";
  engine::LogCapture cap;
  engine::Runtime rt;
  ASSERT_TRUE(LoadAdsSettings(rt, file));
  auto settings = rt.resources().Get<AdsSettings>(kAdsSettingsResource);
  ASSERT_NE(settings, nullptr);
  EXPECT_TRUE(settings->HasWellFormedSdkKey());
  EXPECT_FALSE(settings->ForThisBuild().interstitial.empty());
  EXPECT_FALSE(settings->ForThisBuild().rewarded.empty());
  EXPECT_EQ(cap.Count(engine::LogLevel::Warning) + cap.Count(engine::LogLevel::Error), 0);
}

TEST(AdsSettings, BadSettingsAreReportedWithoutTheKey) {
  struct Case {
    const char* text;
    // Only text that is not JSON gives null. A key of the wrong length or type, or an unknown
    // platform, is logged and the settings object still comes back.
    bool parsed;
    const char* fragment;
  };
  const Case cases[] = {
      {R"({"sdkKey": "short-secret", "android": {"interstitial": "a", "rewarded": "b"}})", true, "sdkKey should be 86"},
      {R"({"sdkKey": 5})", true, "sdkKey"},
      {R"({"desktopPlatform": "web"})", true, "desktopPlatform 'web'"},
      {"not json", false, "ads.json"},
  };
  for (const auto& c : cases) {
    engine::LogCapture cap;
    auto settings = ParseAdsSettings(c.text, "ads.json");
    EXPECT_EQ(settings != nullptr, c.parsed) << c.text;
    bool found = false;
    for (const auto& line : cap.Lines()) {
      found = found || line.text.find(c.fragment) != std::string::npos;
      EXPECT_EQ(line.text.find("short-secret"), std::string::npos) << line.text;
    }
    EXPECT_TRUE(found) << c.text;
  }
  // On a desktop build desktopPlatform picks the pair. The rewarded id is left out here, and the
  // interstitial one must still be read.
  EXPECT_EQ(
      ParseAdsSettings(R"({"desktopPlatform": "ios", "ios": {"interstitial": "i"}})", "x")->ForThisBuild().interstitial,
      "i");
}

TEST(AdsSettings, AMissingFileMeansNoAdverts) {
  engine::LogCapture cap;
  engine::Runtime rt;
  EXPECT_FALSE(LoadAdsSettings(rt, "/nonexistent/ads.json"));
  // Nothing is registered on failure, not even empty settings.
  EXPECT_FALSE(rt.resources().Has(kAdsSettingsResource));
  EXPECT_EQ(cap.Count(engine::LogLevel::Error), 1);
}

}  // namespace
}  // namespace game
