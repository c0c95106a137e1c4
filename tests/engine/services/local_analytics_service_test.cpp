/*
 * Checks the JSON-lines files that the analytics and attribution services write, by reading them
 * back from disk through Lines. Each test works in its own temporary folder, which the fixture
 * removes before and after. The services create the folder and file themselves when needed, so
 * most tests pass a path that doesn't exist yet. The last test leaves files aside and follows the
 * dependency check onto its thread.
 */
#include "engine/services/local_analytics_service.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/log.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

class EventFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name keep tests that run side by side apart. An id can come round again,
    // hence the removal of leftovers first.
    dir = fs::temp_directory_path() / ("crumple_events_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  static std::vector<nlohmann::json> Lines(const fs::path& file) {
    std::vector<nlohmann::json> out;
    std::ifstream in(file);
    // A half-written line makes parse throw and fails the test. A missing file gives an empty
    // list.
    for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
    return out;
  }

  fs::path dir;
};

TEST_F(EventFiles, EachEventIsOneJsonLineOnDiskTheMomentItIsLogged) {
  LocalAnalyticsService analytics(dir / kAnalyticsFileName);
  const AnalyticsParameter params[] = {{"ButtonName", std::string("Play")}, {"ItemID", 12LL}};
  analytics.LogEvent("Button_Pressed", params);
  // Read while the service still holds the file open: nothing waits in a buffer.
  const auto lines = Lines(dir / kAnalyticsFileName);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["event"], "Button_Pressed");
  EXPECT_EQ(lines[0]["parameters"]["ButtonName"], "Play");
  EXPECT_TRUE(lines[0]["parameters"]["ItemID"].is_number_integer()) << "integer parameters stay numbers";
  EXPECT_EQ(lines[0]["parameters"]["ItemID"], 12);
  EXPECT_GT(lines[0]["time"].get<double>(), 1.6e9) << "seconds since the epoch";
}

TEST_F(EventFiles, ARunAppendsToTheEventsOfEarlierRuns) {
  for (const char* name : {"first", "second"}) {
    // The service is destroyed at the end of each turn, so the second one opens a file that
    // already has a line. Truncating on open would leave only "second".
    LocalAttributionService attribution(dir / kAttributionFileName);
    attribution.SendEvent(name, {{"af_level", "1"}});
  }
  const auto lines = Lines(dir / kAttributionFileName);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]["event"], "first");
  EXPECT_EQ(lines[1]["event"], "second");
  EXPECT_EQ(lines[1]["parameters"]["af_level"], "1");
}

TEST_F(EventFiles, WithCollectionOffNothingIsWritten) {
  LocalAnalyticsService analytics(dir / kAnalyticsFileName);
  analytics.SetAnalyticsCollectionEnabled(false);
  analytics.LogEvent("Button_Pressed", {});
  // The constructor has already run, so this also shows that merely creating the service makes no
  // file.
  EXPECT_FALSE(fs::exists(dir / kAnalyticsFileName));
}

TEST_F(EventFiles, AFileThatCannotBeOpenedIsOneErrorAndTheGameGoesOn) {
  LogCapture log;
  fs::create_directories(dir);
  // A regular file in the place of a folder makes the open fail whatever rights the user running
  // the tests has.
  std::ofstream(dir / "blocker") << "a file where a folder should be";
  LocalAnalyticsService analytics(dir / "blocker" / kAnalyticsFileName);
  analytics.LogEvent("a", {});
  analytics.LogEvent("b", {});
  // Two events but one error: a failed open isn't reported again for later events.
  EXPECT_EQ(log.Count(LogLevel::Error), 1);
}

TEST_F(EventFiles, TheDependencyCheckCompletesOnAnotherThreadAndTheServiceWaitsForIt) {
  // Both values are declared outside the block so that they outlive the thread writing them. They
  // are read only after the destructor has joined it; -1 would mean that the callback never ran.
  std::atomic<bool> otherThread{false};
  std::atomic<int> status{-1};
  {
    LocalAnalyticsService analytics(dir / kAnalyticsFileName);
    analytics.checkDelay = 0;
    analytics.checkResult = DependencyStatus::kUnavailableMissing;
    const std::thread::id main = std::this_thread::get_id();
    analytics.CheckAndFixDependenciesAsync([&](DependencyStatus s) {
      otherThread = std::this_thread::get_id() != main;
      status = static_cast<int>(s);
    });
  }  // the destructor joins the check
  EXPECT_TRUE(otherThread);
  EXPECT_EQ(status, static_cast<int>(DependencyStatus::kUnavailableMissing));
}

}  // namespace
}  // namespace engine
