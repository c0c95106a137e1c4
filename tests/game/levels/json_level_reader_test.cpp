/*
 * Runs the static functions of JSONLevelReader on real files in a folder that LevelFolderTest
 * makes afresh for the test. Fill writes levels whose first object carries a mark, and MarkOf
 * reads one back, so a test can tell which level now stands at a number after writes and deletes.
 * Put and Get go round the reader where exact text matters or a broken file is needed. In these
 * tests a refused write or delete shows as a non-empty string, a refused read as nullopt, and a
 * count stops at the first file it cannot use.
 */
#include "game/levels/json_level_reader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/json/json_record.h"
#include "tests/game/levels/level_test_files.h"

namespace game {
namespace {

using testing::LevelFolderTest;
using testing::Marked;

class JSONLevelReaderTest : public LevelFolderTest {
 protected:
  // Levels 1..count written one after the other, each marked "L<n>".
  void Fill(int count) {
    // The order must ascend: a write is accepted for an existing number or for the one right after
    // the last. A failed ASSERT here leaves only Fill, so the calling test runs on with fewer
    // levels.
    for (int n = 1; n <= count; ++n) ASSERT_EQ(JSONLevelReader::WriteLevel(config_, Marked(n, Mark(n)), n), "");
  }
  static std::string Mark(int n) { return engine::Format("L{0}", n); }
  // Gives "none" both for a level that cannot be read and for one without objects, so a lost level
  // shows up as a mismatch in the caller's comparison.
  std::string MarkOf(int n) {
    std::optional<LevelJSON> level = JSONLevelReader::ReadLevel(config_, n);
    return level && !level->objects.empty() ? level->objects[0].n : "none";
  }
};

TEST_F(JSONLevelReaderTest, WritesTheDocumentedFileAndReadsItBack) {
  ASSERT_EQ(JSONLevelReader::WriteLevel(config_, Marked(1, "Building"), 1), "");
  // The whole text is compared, so key order, numbers held as strings, the empty "c" and "ex"
  // lists and the final newline all count as part of the format.
  EXPECT_EQ(Get(1), R"({"levels":[{"level":1,"objects":[{"pos":["0.0","0.5","12.0"],"rot":["0.0","0.0","0.0","1.0"],)"
                    R"("sc":["1.0","1.0","1.0"],"n":"Building","c":[],"ex":[]}],"ex":[{"id":"theme","val":"1"}]}]})"
                    "\n");
  EXPECT_EQ(JSONLevelReader::ReadLevel(config_, 1), Marked(1, "Building"));
  EXPECT_EQ(JSONLevelReader::GetLevelCount(config_), 1);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "Levels_1.json.tmp"));
}

TEST_F(JSONLevelReaderTest, LevelNumbersMapToFilesAndPositions) {
  // 31 is the smallest count that opens a second file at 30 levels per file: levels 1 to 30 fill
  // file 1, and level 31 takes the first place in file 2.
  Fill(31);
  EXPECT_EQ(JSONLevelReader::GetLevelCount(config_), 31);
  EXPECT_TRUE(std::filesystem::exists(File(2)));
  EXPECT_FALSE(std::filesystem::exists(File(3)));
  std::optional<LevelJSONData> first = engine::ReadJson<LevelJSONData>(Get(1)).value;
  std::optional<LevelJSONData> second = engine::ReadJson<LevelJSONData>(Get(2)).value;
  ASSERT_TRUE(first && first->levels && second && second->levels);
  ASSERT_EQ(first->levels->size(), 30u);
  EXPECT_EQ(first->levels->back().objects[0].n, "L30") << "level 30 ends the first file";
  ASSERT_EQ(second->levels->size(), 1u);
  EXPECT_EQ(second->levels->front().objects[0].n, "L31") << "level 31 opens the second";
  for (int n : {1, 30, 31}) EXPECT_EQ(MarkOf(n), Mark(n));
  // 0 and -1 lie below the first number, 32 is one past the last level, and 61 would be the first
  // level of a third file, which does not exist.
  for (int n : {-1, 0, 32, 61}) EXPECT_EQ(JSONLevelReader::ReadLevel(config_, n), std::nullopt) << n;
}

TEST_F(JSONLevelReaderTest, WriteRefusesNumbersOutsideTheStoreAndReplacesInPlace) {
  Fill(3);
  EXPECT_EQ(JSONLevelReader::WriteLevel(config_, Marked(0, "x"), 0), "Level must be greater than 0");
  EXPECT_EQ(JSONLevelReader::WriteLevel(config_, Marked(-4, "x"), -4), "Level must be greater than 0");
  // With levels 1 to 3 stored, writing 5 would leave a hole at 4, so the message names the one new
  // number that is allowed.
  EXPECT_EQ(JSONLevelReader::WriteLevel(config_, Marked(5, "x"), 5), "The next level you can save is 4");
  ASSERT_EQ(JSONLevelReader::WriteLevel(config_, Marked(2, "New2"), 2), "");
  EXPECT_EQ(MarkOf(1), "L1");
  EXPECT_EQ(MarkOf(2), "New2");
  EXPECT_EQ(MarkOf(3), "L3");
  EXPECT_EQ(JSONLevelReader::GetLevelCount(config_), 3);
}

TEST_F(JSONLevelReaderTest, CountEndsAtTheFirstMissingFileAndGoesOnPastAnEmptyOne) {
  // The count adds up the entries found in each file: 2 + 0 + 1 = 3. With file 2 gone it stops at
  // 2, although file 3 still holds a level.
  Put(1, R"({"levels":[{"level":1},{"level":2}]})");
  Put(2, R"({"levels":[]})");
  Put(3, R"({"levels":[{"level":3}]})");
  EXPECT_EQ(JSONLevelReader::GetLevelCount(config_), 3);
  std::filesystem::remove(File(2));
  EXPECT_EQ(JSONLevelReader::GetLevelCount(config_), 2) << "a gap ends the count";
}

TEST_F(JSONLevelReaderTest, DeleteMovesTheFollowingLevelsDownAcrossFiles) {
  // 61 levels make files of 30, 30 and 1, so one delete near the start must carry a level over
  // both file borders and leaves file 3 with nothing.
  Fill(61);
  ASSERT_EQ(JSONLevelReader::DeleteLevel(config_, 5), "");
  EXPECT_EQ(JSONLevelReader::GetLevelCount(config_), 60);
  EXPECT_FALSE(std::filesystem::exists(File(3))) << "the emptied last file is removed";
  for (int n = 1; n <= 60; ++n) {
    // Numbers below the deleted one keep their level and the rest take their successor's: 4 still
    // holds L4, 5 holds L6 and 60 holds L61.
    const int was = n < 5 ? n : n + 1;
    EXPECT_EQ(MarkOf(n), Mark(was)) << "level " << n;
    EXPECT_EQ(JSONLevelReader::ReadLevel(config_, n)->level, n) << "its number is rewritten too";
  }
  EXPECT_EQ(MarkOf(30), "L31") << "the first level of file 2 moved into file 1";
}

TEST_F(JSONLevelReaderTest, DeleteRefusesNumbersOutsideTheStore) {
  Fill(2);
  const std::string before = Get(1);
  // The numbers are 0 and -1 below the range and 3 just past the two stored levels; the unchanged
  // text afterwards shows that a refusal does not rewrite the file.
  for (int n : {0, -1, 3}) EXPECT_NE(JSONLevelReader::DeleteLevel(config_, n), "") << n;
  EXPECT_EQ(Get(1), before);
  // Deleted from the end on purpose: with 1 removed first, the other level would move down to 1
  // and the number 2 would be refused.
  ASSERT_EQ(JSONLevelReader::DeleteLevel(config_, 2), "");
  ASSERT_EQ(JSONLevelReader::DeleteLevel(config_, 1), "");
  EXPECT_EQ(JSONLevelReader::GetLevelCount(config_), 0);
  EXPECT_FALSE(std::filesystem::exists(File(1))) << "deleting the only level removes its file";
}

// A file that cannot be written in the middle of a three-file delete: nothing may change.
TEST_F(JSONLevelReaderTest, AFailedDeleteLeavesEveryFileAsItWas) {
  Fill(61);
  const std::string one = Get(1), two = Get(2), three = Get(3);
  // A directory of that name makes opening it as a file for writing fail, whatever rights the user
  // running the tests has.
  std::filesystem::create_directory(dir_ / "Levels_2.json.tmp");  // where file 2's new text must go
  engine::LogCapture log;
  const std::string result = JSONLevelReader::DeleteLevel(config_, 5);
  EXPECT_NE(result.find("Error during file saving: Levels_2.json.tmp"), std::string::npos) << result;
  // File 1 comes before the blocked file, so its unchanged text shows that a delete which fails
  // halfway does not leave the earlier files replaced.
  EXPECT_EQ(Get(1), one);
  EXPECT_EQ(Get(2), two);
  EXPECT_EQ(Get(3), three);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "Levels_1.json.tmp")) << "no temporary file is left behind";
  EXPECT_EQ(JSONLevelReader::GetLevelCount(config_), 61);
}

TEST_F(JSONLevelReaderTest, ABrokenFileIsNeitherCountedPastNorWrittenOver) {
  Fill(31);
  Put(1, R"({"levels":[{"level":1,"objects":[{"pos":["1.0","abc","2.0"]}]}]})");
  engine::LogCapture log;
  // File 2 still holds a good level 31, yet the count is 0: a file that cannot be parsed ends the
  // count just as a gap does.
  EXPECT_EQ(JSONLevelReader::GetLevelCount(config_), 0);
  EXPECT_EQ(JSONLevelReader::ReadLevel(config_, 1), std::nullopt);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "LevelForge Error: "));
  EXPECT_TRUE(
      log.Contains(engine::LogLevel::Error, "Levels_1.json: 'levels[0].objects[0].pos[1]' = \"abc\" is not a number"));
  const std::string broken = Get(1);
  EXPECT_NE(JSONLevelReader::WriteLevel(config_, Marked(1, "x"), 1), "");
  EXPECT_EQ(Get(1), broken) << "its other levels would be lost";
}

TEST_F(JSONLevelReaderTest, UnknownKeysAreIgnored) {
  // An unknown key sits at each depth, in the document, the level and the object, and the known
  // values beside them must still be read.
  Put(1, R"({"version":2,"levels":[{"level":1,"author":"me","objects":[{"n":"Tree","colour":"red"}]}]})");
  std::optional<LevelJSON> level = JSONLevelReader::ReadLevel(config_, 1);
  ASSERT_TRUE(level);
  EXPECT_EQ(level->objects.at(0).n, "Tree");
  // An absent scale stays absent when read; the reader does not fill in ones.
  EXPECT_EQ(level->objects.at(0).sc, std::nullopt);
}

// Configurations that would name a file outside the folder, or no file at all, are refused.
TEST_F(JSONLevelReaderTest, ConfigurationsThatCannotNameFilesAreRefused) {
  // The first entry spells out the pair type, and the type of the others is deduced from it. Four
  // rows break the name and two the count per file, each with the other value valid, so a refusal
  // can only come from the bad one.
  for (const auto& [name, per] : {std::pair<std::string, int>{"../Levels", 30},
                                  {"a/b", 30},
                                  {"", 30},
                                  {"..", 30},
                                  {"Levels", 0},
                                  {"Levels", -3}}) {
    // Works on a copy, so that config_ keeps its valid values for the next row.
    LevelForgeConfig config = config_;
    config.fileName = name;
    config.levelsPerFile = per;
    engine::LogCapture log;
    EXPECT_NE(JSONLevelReader::CheckConfig(config), "") << name << " " << per;
    EXPECT_NE(JSONLevelReader::WriteLevel(config, Marked(1, "x"), 1), "") << name;
    EXPECT_EQ(JSONLevelReader::ReadLevel(config, 1), std::nullopt) << name;
    EXPECT_EQ(JSONLevelReader::GetLevelCount(config), 0) << name;
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir_));
}

TEST_F(JSONLevelReaderTest, FewerLevelsPerFileSplitsAccordingly) {
  // Two per file turns five levels into files of 2, 2 and 1. Deleting level 3 leaves L4 and L5 in
  // file 2 and nothing for file 3.
  config_.levelsPerFile = 2;
  Fill(5);
  EXPECT_TRUE(std::filesystem::exists(File(3)));
  EXPECT_FALSE(std::filesystem::exists(File(4)));
  ASSERT_EQ(JSONLevelReader::DeleteLevel(config_, 3), "");
  for (int n = 1; n <= 4; ++n) EXPECT_EQ(MarkOf(n), Mark(n < 3 ? n : n + 1));
  EXPECT_FALSE(std::filesystem::exists(File(3)));
}

}  // namespace
}  // namespace game

namespace game {
namespace {

// Each broken file of the corpus is refused whole with one error that names it; nothing crashes.
TEST_F(JSONLevelReaderTest, EveryBrokenFileOfTheCorpusGivesOneClearError) {
  // The corpus is found beside this source file through the path the compiler was given, so the
  // source tree must be reachable when the test runs.
  const std::filesystem::path corpus = std::filesystem::path(__FILE__).parent_path() / "broken";
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
    ++files;
    // Each broken file takes the place of level file 1, so that reading level 1 meets it.
    // Overwriting is needed from the second file on.
    std::filesystem::copy_file(entry.path(), File(1), std::filesystem::copy_options::overwrite_existing);
    engine::LogCapture log;
    EXPECT_EQ(JSONLevelReader::ReadLevel(config_, 1), std::nullopt) << entry.path().filename();
    std::vector<std::string> errors = log.Texts(engine::LogLevel::Error);
    // Has to be an ASSERT, because errors[0] is used right below.
    ASSERT_EQ(errors.size(), 1u) << entry.path().filename();
    // Searching backwards from position 0 can match only at the start, so a result of 0 means that
    // the error begins with this prefix.
    EXPECT_EQ(errors[0].rfind("LevelForge Error: " + File(1).string() + ": ", 0), 0u) << errors[0];
    // Asks for at least six characters after the prefix, so that an error with the path alone and
    // no reason fails.
    EXPECT_GT(errors[0].size(), ("LevelForge Error: " + File(1).string() + ": ").size() + 5) << errors[0];
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0) << entry.path().filename();
  }
  // An empty corpus folder would run the loop zero times and pass without checking anything; this
  // lower bound prevents that.
  EXPECT_GE(files, 15);
}

}  // namespace
}  // namespace game
