/*
 * Checks speed conversion, how settings are read through a runtime's resources, and how the mobile
 * flag follows the input service. Assets are stored under the name "Settings", and the tests then
 * replace them, leave them out or fill them only in part. Reads take the runtime as an argument,
 * so two runtimes can be compared side by side.
 */
#include "game/core/settings.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/run/runtime.h"
#include "game/core/measurement_system.h"

namespace game {
namespace {

TEST(C, SpeedInHourConvertsByTheChosenUnit) {
  struct Case {
    float metresPerSecond;
    MeasurementSystem unit;
    float expected;
  };
  // Kilometres per hour are metres per second times 3.6, so 10 gives 36; for miles the factor is
  // about 2.2369363. Negative speeds keep their sign.
  const Case cases[] = {{10.0f, MeasurementSystem::KM, 36.0f},
                        {10.0f, MeasurementSystem::Mile, 22.369363f},
                        {0.0f, MeasurementSystem::Mile, 0.0f},
                        {-5.0f, MeasurementSystem::KM, -18.0f},
                        {27.7778f, MeasurementSystem::KM, 100.00008f}};
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(C::ToSpeedInHour(c.metresPerSecond, c.unit), c.expected) << c.metresPerSecond;
  // The numeric values are fixed too: reordering the enumerators would fail here.
  EXPECT_EQ(static_cast<int>(MeasurementSystem::KM), 0);
  EXPECT_EQ(static_cast<int>(MeasurementSystem::Mile), 1);
}

// Makes a separate asset per call with both parts present. Tests pass different layer numbers to
// tell which asset a read came from.
std::shared_ptr<Settings> MakeSettings(MeasurementSystem unit, int aiLayer) {
  auto s = std::make_shared<Settings>();
  s->GameSettings = std::make_shared<GameSettings>();
  s->GameSettings->EnumMeasurementSystem = unit;
  s->GameSettings->LayerForAiDetection = aiLayer;
  s->ResourcesSettings = std::make_shared<ResourcesSettings>();
  return s;
}

TEST(B, ReadsTheSettingsAssetOfTheRuntimeAndFollowsAReplacement) {
  engine::Runtime rt;
  rt.resources().Add("Settings", MakeSettings(MeasurementSystem::Mile, 7));
  EXPECT_EQ(B::GameSettings(rt).EnumMeasurementSystem, MeasurementSystem::Mile);
  EXPECT_EQ(B::GameSettings(rt).LayerForAiDetection, 7);
  // The cache watches the asset: once the resources drop it, the new one is read.
  rt.resources().Add("Settings", MakeSettings(MeasurementSystem::KM, 3));
  EXPECT_EQ(B::GameSettings(rt).EnumMeasurementSystem, MeasurementSystem::KM);
  EXPECT_EQ(B::GameSettings(rt).LayerForAiDetection, 3);

  // The reads alternate between the runtimes on purpose: a single cached value shared by both
  // would return 11 where 3 is expected.
  engine::Runtime other;
  other.resources().Add("Settings", MakeSettings(MeasurementSystem::Mile, 11));
  EXPECT_EQ(B::GameSettings(other).LayerForAiDetection, 11) << "another runtime's resources";
  EXPECT_EQ(B::GameSettings(rt).LayerForAiDetection, 3) << "and each keeps its own, read in turn";
  EXPECT_EQ(B::GameSettings(other).LayerForAiDetection, 11);
}

TEST(B, MissingSettingsLogOneErrorAndGiveDefaults) {
  // Created before the runtime, so the capture covers the runtime's whole life.
  engine::LogCapture cap;
  engine::Runtime rt;
  EXPECT_EQ(B::GameSettings(rt).EnumMeasurementSystem, MeasurementSystem::KM);
  EXPECT_EQ(B::GameSettings(rt).LayerForAiDetection, 0);
  EXPECT_FALSE(B::ResourcesSettings(rt).DefaultGroundDetection.valid());
  // Three reads of a missing asset, across both parts, may log only one error between them.
  EXPECT_EQ(cap.Count(engine::LogLevel::Error), 1);
  EXPECT_TRUE(cap.Contains(engine::LogLevel::Error, "\"Settings\""));

  // A Settings asset whose parts are missing still answers with defaults.
  auto partial = std::make_shared<Settings>();
  // Here the asset exists but its GameSettings pointer was not set, so the read must cope with an
  // absent part.
  rt.resources().Add("Settings", partial);
  EXPECT_EQ(B::GameSettings(rt).EnumMeasurementSystem, MeasurementSystem::KM);
}

TEST(GameSettings, MobilePlatformFollowsTheInputService) {
  engine::Runtime rt;
  EXPECT_FALSE(GameSettings::IsMobilePlatform(rt)) << "no input service";
  // The runtime takes ownership through the unique_ptr; the returned reference lets the test flip
  // the flag. The change comes after a read that gave false, so the answer must not be remembered.
  auto& input = rt.AddSystem(std::make_unique<engine::Input>());
  EXPECT_FALSE(GameSettings::IsMobilePlatform(rt));
  input.mobilePlatform = true;
  EXPECT_TRUE(GameSettings::IsMobilePlatform(rt));
}

}  // namespace
}  // namespace game
