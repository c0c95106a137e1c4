/*
 * Checks lookup of shared data assets by name and type, and of text by a path under a root folder.
 * Failed lookups return null or nullopt, so the captured error count is what tells a reported
 * failure from a quiet one.
 */
#include "engine/scene/resources.h"

#include <gtest/gtest.h>

#include <fstream>

namespace engine {
namespace {

struct VehicleSettings : DataAsset {
  float speedFactor = 3.6f;
};
struct OtherAsset : DataAsset {};

TEST(Resources, DataAssetsAreSharedAndTypeChecked) {
  LogCapture cap;
  Resources r;
  auto settings = std::make_shared<VehicleSettings>();
  r.Add("Settings", settings);
  EXPECT_EQ(r.Get<VehicleSettings>("Settings"), settings);
  EXPECT_EQ(r.Get<DataAsset>("Settings"), settings) << "a base type matches";
  EXPECT_EQ(r.Get<OtherAsset>("Settings"), nullptr);
  EXPECT_EQ(r.Get<VehicleSettings>("Nope"), nullptr);
  // One for the asset of the wrong type, one for the unknown name.
  EXPECT_EQ(cap.Count(LogLevel::Error), 2);
}

TEST(Resources, TextByPathWithOrWithoutExtensionAndNeverOutsideTheRoot) {
  LogCapture cap;
  const auto root = std::filesystem::temp_directory_path() / ("crumple-res-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  std::filesystem::create_directories(root / "LevelForge");
  std::ofstream(root / "LevelForge" / "Levels_1.json") << "{\"levels\":[]}";
  // Placed next to the root, so the escaping paths below point at a real file: getting nothing
  // means they were refused, not that the file was absent.
  std::ofstream(root.parent_path() / "secret.txt") << "no";
  Resources r;
  r.SetTextRoot(root);
  EXPECT_EQ(r.LoadText("LevelForge/Levels_1"), "{\"levels\":[]}");
  EXPECT_EQ(r.LoadText("LevelForge/Levels_1.json"), "{\"levels\":[]}");
  EXPECT_EQ(r.LoadText("LevelForge/Levels_2"), std::nullopt);
  EXPECT_EQ(cap.Count(LogLevel::Error), 0) << "a missing resource is the caller's to report";
  EXPECT_EQ(r.LoadText("../secret"), std::nullopt);
  EXPECT_EQ(r.LoadText((root.parent_path() / "secret").string()), std::nullopt);
  EXPECT_EQ(cap.Count(LogLevel::Error), 2);
  // Gives text to the path that had just failed, with no file on disk behind it.
  r.AddText("LevelForge/Levels_2", "{}");
  EXPECT_EQ(r.LoadText("LevelForge/Levels_2"), "{}");
  std::filesystem::remove_all(root);
  std::filesystem::remove(root.parent_path() / "secret.txt");
}

}  // namespace
}  // namespace engine
