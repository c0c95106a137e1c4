/*
 * Checks where the local remote config service takes its values from and how it reports success or
 * failure. The fixture writes a shipped file into a folder of its own, and tests may add an
 * overriding file in a data folder beneath it. Fetch then takes the service through initialise,
 * sign-in and fetch, and returns one result for each step.
 */
#include "engine/services/local_remote_config_service.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/log.h"
#include "engine/run/runtime.h"

namespace engine {
namespace {

class LocalRemoteConfigServiceTest : public ::testing::Test {
 protected:
  LocalRemoteConfigServiceTest() {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    Write(shipped, R"({"FuelValue": 120, "Name": "text is not a value"})");
  }
  ~LocalRemoteConfigServiceTest() override { std::filesystem::remove_all(dir); }

  static void Write(const std::filesystem::path& file, const std::string& text) { std::ofstream(file) << text; }

  // Initialises, signs in and fetches; the results in order.
  std::vector<RemoteConfigResult> Fetch(LocalRemoteConfigService& service) {
    std::vector<RemoteConfigResult> results;
    // The same callback serves all three steps, so results come in the order initialise, sign-in,
    // fetch. The subscription refers to the local list, so call this once per service and fetch no
    // more afterwards.
    auto keep = [&](const RemoteConfigResult& r) { results.push_back(r); };
    service.onFetchCompleted.Subscribe(keep);
    service.Initialise(keep);
    // Each request gets an Update of its own, so that it can finish before the next one builds on
    // it.
    service.Update(rt);
    service.SignInAnonymously(keep);
    service.Update(rt);
    service.Fetch({}, {});
    service.Update(rt);
    return results;
  }

  Runtime rt;
  // One folder per test: ctest runs them side by side.
  std::filesystem::path dir =
      std::filesystem::path(::testing::TempDir()) /
      (std::string("remote_config_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
  // Built from dir, which therefore has to be declared first. The constructor doesn't create the
  // data folder, so a test starts without a local file.
  std::filesystem::path local = dir / "data" / kRemoteConfigFileName;
  std::filesystem::path shipped = dir / "shipped.json";
};

TEST_F(LocalRemoteConfigServiceTest, TheDataFolderFileWinsAndTheShippedOneIsTheFallback) {
  struct Case {
    const char* what;
    const char* localText;  // none: no file in the data folder
    float fuel;
  };
  // A broken local file falls back to the shipped 120, but a readable one without the key gives
  // the caller's -1. The first readable file is used whole; the two are not merged.
  for (const Case& c :
       {Case{"no local file", nullptr, 120}, Case{"local override", R"({"FuelValue": 60})", 60},
        Case{"broken local file", "{FuelValue", 120}, Case{"local file without the key", R"({"Other": 1})", -1}}) {
    std::filesystem::remove_all(dir / "data");
    if (c.localText) {
      std::filesystem::create_directories(dir / "data");
      Write(local, c.localText);
    }
    LogCapture log;
    LocalRemoteConfigService service({local, shipped});
    std::vector<RemoteConfigResult> results = Fetch(service);
    ASSERT_EQ(results.size(), 3u) << c.what;
    // Falling back isn't a failure: even with a broken local file all three steps report ok.
    for (const RemoteConfigResult& r : results) EXPECT_TRUE(r.ok) << c.what << ": " << r.error;
    EXPECT_TRUE(service.IsSignedIn());
    EXPECT_FLOAT_EQ(service.GetFloat("FuelValue", -1), c.fuel) << c.what;
    EXPECT_FALSE(service.HasKey("Name")) << "only numbers are values";
  }
}

TEST_F(LocalRemoteConfigServiceTest, AnEnvironmentBlockOverridesTheTopLevel) {
  Write(shipped, R"({"FuelValue": 120, "5c4d0f7e-2f6a-4d55-9a7e-3b8f2c1d0e9a": {"FuelValue": 90}})");
  LocalRemoteConfigService service({shipped});
  // The id has to be set before the fetch and match the key of the nested block, whose 90 then
  // wins over the top-level 120.
  service.SetEnvironmentId("5c4d0f7e-2f6a-4d55-9a7e-3b8f2c1d0e9a");
  Fetch(service);
  EXPECT_FLOAT_EQ(service.GetFloat("FuelValue", 0), 90);
}

TEST_F(LocalRemoteConfigServiceTest, OfflineEverythingFailsAndNoValueArrives) {
  LocalRemoteConfigService service({shipped});
  service.offline = true;
  EXPECT_FALSE(service.IsNetworkReachable());
  EXPECT_FALSE(service.CheckInternetConnection());
  std::vector<RemoteConfigResult> results = Fetch(service);
  // Offline steps still call back, each with ok false, so a caller waiting for an answer isn't
  // left hanging.
  ASSERT_EQ(results.size(), 3u);
  for (const RemoteConfigResult& r : results) EXPECT_FALSE(r.ok);
  EXPECT_FALSE(service.IsSignedIn());
  // The shipped file holds 120, but offline it isn't used either, and the caller's own 7 comes
  // back.
  EXPECT_FLOAT_EQ(service.GetFloat("FuelValue", 7), 7);
}

}  // namespace
}  // namespace engine
