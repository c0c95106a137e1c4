/*
 * LevelFolderTest points config_ at a folder that it empties before a test and removes after it,
 * and File, Put and Get reach the numbered files there without the level reader.
 */
#pragma once
// A fresh folder per test for level files, and small level builders.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "game/levels/level_forge_config.h"
#include "game/levels/level_json.h"

namespace game::testing {

class LevelFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id, suite and test name together keep tests running at the same time out of each
    // other's folders.
    dir_ = std::filesystem::temp_directory_path() /
           ("crumple-levels-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name() + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    // Only the folder is set, so the file names built by File match the reader's as long as the
    // configuration keeps its default name.
    config_.folder = dir_;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::filesystem::path File(int k) const { return dir_ / ("Levels_" + std::to_string(k) + ".json"); }
  void Put(int k, const std::string& text) const { std::ofstream(File(k), std::ios::binary) << text; }
  // A file that does not exist reads as an empty string, not as an error.
  std::string Get(int k) const {
    std::ifstream in(File(k), std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }

  std::filesystem::path dir_;
  LevelForgeConfig config_;
};

// A level whose one object's template id names it, so a moved level can be recognised.
inline LevelJSON Marked(int number, const std::string& mark) {
  LevelJSON level;
  level.level = number;
  LevelJSONGameObject o;
  o.pos = std::vector<std::string>{"0.0", "0.5", "12.0"};
  o.rot = std::vector<std::string>{"0.0", "0.0", "0.0", "1.0"};
  o.sc = std::vector<std::string>{"1.0", "1.0", "1.0"};
  o.n = mark;
  level.objects.push_back(o);
  level.ex.push_back({"theme", "1"});
  return level;
}

}  // namespace game::testing
