/*
 * Tests a fuel bar whose tank size comes from remote configuration and whose level drains with
 * game time. Rig writes the configuration, builds the bar with its slider and out-of-fuel panel,
 * then runs a few frames so the value can arrive. From there the tests advance time and watch the
 * slider, the panel and the useFuel flag, which change together when the tank runs empty or is
 * refilled. Without a usable value the tank is 180 units.
 */
#include "game/garage/bar_gradient.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/log.h"
#include "engine/run/runtime.h"
#include "engine/services/local_remote_config_service.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"

namespace game {
namespace {

constexpr float kDt = 1 / 60.0f;

// A fuel bar over a remote configuration file holding `config` (none: offline).
struct Rig {
  // A null config writes no file and puts the service offline. Passing false for useFuel stops the
  // drain, which lets a test compare the level exactly.
  explicit Rig(const char* config, bool useFuel = true) {
    // One file per test: ctest runs them side by side.
    const auto file =
        std::filesystem::path(::testing::TempDir()) /
        (std::string("fuel_") + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".json");
    if (config) std::ofstream(file) << config;
    auto remote = std::make_unique<engine::LocalRemoteConfigService>(std::vector<std::filesystem::path>{file});
    remote->offline = config == nullptr;
    // The service has to be in the runtime before the bar's first frame, which is when the bar can
    // begin asking for its value.
    rt.AddSystem(std::make_unique<engine::RemoteConfigSystem>(std::move(remote)));
    engine::Scene& s = rt.activeScene();
    slider = &s.CreateObject("Slider").AddComponent<engine::Slider>();
    panel = &s.CreateObject("OutOfFuel");
    bar = &s.CreateObject("Fuel").AddComponent<BarGradient>();
    bar->slider = slider;
    bar->benzinbittiPanel = panel;
    bar->fillImage = &s.CreateObject("Fill").AddComponent<engine::Image>();
    bar->useFuel = useFuel;
    // Gives the configuration time to arrive. A draining bar loses about 0.1 units here, which is
    // why later checks allow 0.2.
    Run(0.1f);
  }
  void Run(float seconds) {
    // The small margin keeps accumulated float error from adding a frame: 0.1 s should be 6
    // frames, not 7.
    for (float t = 0; t < seconds - 1e-4f; t += kDt) rt.Frame(kDt);
  }

  engine::Runtime rt;
  engine::Slider* slider = nullptr;
  engine::SceneObject* panel = nullptr;
  BarGradient* bar = nullptr;
};

TEST(BarGradientTest, TheTankComesFromRemoteConfigurationOrIsTheShippedOne) {
  struct Case {
    const char* what;
    const char* config;
    float tank;
  };
  // Zero is treated like a missing value, since a tank of 0 would be empty from the start.
  for (const Case& c : {Case{"remote", R"({"FuelValue": 60})", 60}, Case{"offline", nullptr, 180},
                        Case{"no FuelValue", R"({"Other": 5})", 180}, Case{"zero", R"({"FuelValue": 0})", 180}}) {
    engine::LogCapture log;
    Rig r(c.config, false);
    EXPECT_FLOAT_EQ(r.slider->maxValue(), c.tank) << c.what;
    EXPECT_FLOAT_EQ(r.slider->value(), c.tank) << c.what;
    EXPECT_FALSE(r.panel->activeSelf()) << c.what;
  }
}

TEST(BarGradientTest, StartsFullWhileTheConfigurationIsOnItsWay) {
  Rig r(R"({"FuelValue": 60})");
  EXPECT_FALSE(r.panel->activeSelf()) << "never out of fuel before the tank is known";
  EXPECT_TRUE(r.bar->useFuel);
  EXPECT_NEAR(r.slider->value(), 60, 0.2f);
}

TEST(BarGradientTest, DrainsOneUnitPerGameSecondAndSaysOutOfFuelOnce) {
  engine::LogCapture log;
  Rig r(nullptr);
  r.Run(90.0f);
  EXPECT_NEAR(r.slider->value(), 180 - 90, 0.2f);
  // With the 0.1 s from the constructor this makes about 180.6 s, just enough to empty a tank of
  // 180.
  r.Run(90.5f);
  EXPECT_EQ(r.slider->value(), 0);
  EXPECT_TRUE(r.panel->activeSelf());
  EXPECT_FALSE(r.bar->useFuel);
  // A further second on empty would expose a message that repeats every frame.
  r.Run(1.0f);
  int lines = 0;
  // The comparison adds 1 for a matching line and 0 for others.
  for (const std::string& line : log.Texts(engine::LogLevel::Info)) lines += line == "out of fuel";
  EXPECT_EQ(lines, 1);
}

TEST(BarGradientTest, SlowMotionDrainsProportionallySlower) {
  Rig r(nullptr);
  r.rt.time().setTimeScale(0.5f);
  // Run counts unscaled seconds, so 20 s at half speed cost 10 units.
  r.Run(20.0f);
  EXPECT_NEAR(r.slider->value(), 180 - 10, 0.2f);
}

TEST(BarGradientTest, ARefillAddsAHundredUpToTheTank) {
  struct Case {
    const char* config;
    float after;
  };
  // From empty, a refill of 100 is cut to 60 by the smaller tank but fits whole into 180.
  for (const Case& c : {Case{R"({"FuelValue": 60})", 60}, Case{nullptr, 100}}) {
    Rig r(c.config);
    // One second more than the tank lasts, so the bar is surely empty before the refill.
    r.Run(r.slider->maxValue() + 1);
    ASSERT_TRUE(r.panel->activeSelf());
    r.bar->Repair();
    EXPECT_FLOAT_EQ(r.slider->value(), c.after);
    EXPECT_FALSE(r.panel->activeSelf());
    EXPECT_TRUE(r.bar->useFuel);
  }
}

}  // namespace
}  // namespace game
