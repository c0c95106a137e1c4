/*
 * Tests the level command from its flags to its result, and the two options that feed levels into
 * the game. The fixture's Run parses the words and hands the parsed command to RunLevelCommand,
 * which works on a folder made for that test alone. Status, output text and error text are then
 * checked together. Because levels persist in the folder between calls, the order of Run calls
 * within a test matters. The LevelCommandOptions tests need no folder and look at the parsed
 * options or the runtime directly.
 */
#include "app/level_command.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "app/options.h"
#include "content/content.h"
#include "content/levels/level_templates.h"
#include "engine/core/log.h"
#include "engine/run/runtime.h"
#include "game/levels/level_forge_config.h"

namespace app {
namespace {

class LevelCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id plus test name keeps test runs that go on side by side out of each other's
    // folder.
    dir_ = std::filesystem::temp_directory_path() / ("crumple-level-command-" + std::to_string(::getpid()) + "-" +
                                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Parses the words as crumple's flags and runs the level command they give.
  int Run(std::vector<std::string_view> args) {
    // Both texts are cleared first, so what a test sees after Run comes from that call alone.
    out_.clear();
    err_.clear();
    ParseResult parsed = ParseOptions(args);
    // A parse error never reaches RunLevelCommand: its message becomes err_ and the status is 2.
    if (!parsed.error.empty()) {
      err_ = parsed.error;
      return 2;
    }
    EXPECT_TRUE(parsed.options.levels);
    return RunLevelCommand(*parsed.options.levels, dir_, out_, err_);
  }
  // The temporary stream closes at the end of its statement, so the text is on disk before the
  // path is returned. Callers keep the returned string in a variable because Run's arguments are
  // only views of it.
  std::string Level(const std::string& name, const std::string& text) {
    const std::filesystem::path file = dir_ / name;
    std::ofstream(file) << text;
    return file.string();
  }

  std::filesystem::path dir_;
  std::string out_, err_;
};

TEST_F(LevelCommandTest, WriteReadCountDelete) {
  const std::string coin = Level("coin.json", R"({"objects":[{"pos":["1.0","0.0","5.0"],"n":"Coin"}]})");
  const std::string road =
      Level("road.json", R"({"level":9,"objects":[{"n":"Road"}],"ex":[{"id":"theme","val":"2"}]})");
  EXPECT_EQ(Run({"--levels", "count"}), 0);
  EXPECT_EQ(out_, "{\"count\":0}\n");
  EXPECT_EQ(Run({"--levels", "write", "1", coin}), 0) << err_;
  EXPECT_EQ(out_, "{\"written\":1,\"count\":1}\n");
  // The file says level 9 but is written as 2. Reading it back gives 2, and the object gains the
  // empty "c" and "ex" lists that the file left out.
  EXPECT_EQ(Run({"--levels", "write", "2", road}), 0) << err_;
  EXPECT_EQ(Run({"--levels", "read", "2"}), 0) << err_;
  EXPECT_EQ(out_, R"({"level":2,"objects":[{"n":"Road","c":[],"ex":[]}],"ex":[{"id":"theme","val":"2"}]})"
                  "\n")
      << "the level number is the one written to";
  // Deleting level 1 moves the later level down: the Road level, written as 2, is then read as
  // level 1.
  EXPECT_EQ(Run({"--levels", "delete", "1"}), 0) << err_;
  EXPECT_EQ(out_, "{\"deleted\":1,\"count\":1}\n");
  EXPECT_EQ(Run({"--levels", "read", "1"}), 0);
  EXPECT_NE(out_.find("\"level\":1,"), std::string::npos) << out_;
  EXPECT_NE(out_.find("Road"), std::string::npos) << out_;
}

TEST_F(LevelCommandTest, FailuresExitNonZeroWithOneClearLine) {
  const std::string coin = Level("coin.json", R"({"objects":[{"n":"Coin"}]})");
  const std::string bad = Level("bad.json", R"({"objects":[{"pos":["x"],"n":"Coin"}]})");
  struct Case {
    std::vector<std::string_view> args;
    int status;
    const char* fragment;
  };
  const std::string missing = (dir_ / "missing.json").string();
  // Status 2 marks a command that is malformed in itself, status 1 a well-formed one that cannot
  // be carried out. The later rows count on the folder staying empty: writing 2 fails because 1 is
  // the next number.
  for (const Case& c : std::vector<Case>{
           {{"--levels"}, 2, "--levels needs count"},
           {{"--levels", "frob"}, 2, "unknown command 'frob'"},
           {{"--levels", "read"}, 2, "read needs a level number"},
           {{"--levels", "read", "x"}, 2, "not 'x'"},
           {{"--levels", "delete", "0"}, 2, "not '0'"},
           {{"--levels", "write", "1"}, 2, "write needs a level number and a file"},
           {{"--levels", "read", "1"}, 1, "there is no level 1"},
           {{"--levels", "write", "2", coin}, 1, "The next level you can save is 1"},
           {{"--levels", "write", "1", missing}, 1, "missing.json cannot be read"},
           {{"--levels", "write", "1", bad}, 1, "'objects[0].pos[0]' = \"x\" is not a number"},
           {{"--levels", "delete", "1"}, 1, "There is no level 1"},
       }) {
    engine::LogCapture quiet;
    EXPECT_EQ(Run(c.args), c.status) << c.fragment;
    EXPECT_NE(err_.find(c.fragment), std::string::npos) << err_;
    EXPECT_EQ(out_, "") << c.fragment;
  }
  EXPECT_FALSE(std::filesystem::exists(dir_ / "Levels_1.json")) << "no failure wrote anything";
}

TEST(LevelCommandOptions, LevelsDirIsTaken) {
  std::vector<std::string_view> args{"--levels-dir", "/tmp/x", "--levels", "count"};
  ParseResult r = ParseOptions(args);
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(r.options.levelsDir, "/tmp/x");
  ASSERT_TRUE(r.options.levels);
  EXPECT_EQ(r.options.levels->verb, LevelCommand::Verb::Count);
}

TEST(LevelCommandOptions, EditLevelOpensTheEditor) {
  std::vector<std::string_view> args{"--edit-level", "3"};
  ParseResult r = ParseOptions(args);
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(r.options.editLevel, 3);
  EXPECT_EQ(r.options.scene, "level-editor");
  // Level numbers start at 1 here, so 0 is refused along with negatives, words and the empty
  // string.
  for (std::string_view bad : {"0", "-2", "x", ""}) {
    std::vector<std::string_view> badArgs{"--edit-level", bad};
    EXPECT_NE(ParseOptions(badArgs).error, "") << bad;
  }
}

TEST(LevelCommandOptions, LevelsDirReachesTheGamesLevelConfiguration) {
  engine::Runtime runtime;
  content::Register(runtime);
  UseLevelsDir(runtime, "");
  EXPECT_TRUE(content::LevelConfig(runtime)->folder.empty()) << "no flag: the text resources' folder";
  // A second call on the same runtime replaces the folder.
  UseLevelsDir(runtime, "/tmp/my-levels");
  EXPECT_EQ(content::LevelConfig(runtime)->folder, "/tmp/my-levels");
}

}  // namespace
}  // namespace app
