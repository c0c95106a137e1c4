/*
 * Checks how ParseOptions turns command line words into options, and the error text it gives for
 * words it refuses. Each test parses a fresh list, so no state passes between them. An empty error
 * means success, which is why the tests assert it before reading the options. Defaults are checked
 * by parsing without the flag in question.
 */
#include "app/options.h"

#include <gtest/gtest.h>

#include <vector>

namespace app {
namespace {

// Takes the vector by value so a test can pass a braced list. The words come from string literals,
// so the views stay valid after the vector is gone.
ParseResult Parse(std::vector<std::string_view> args) {
  return ParseOptions(args);
}

TEST(Options, GoodFlags) {
  ParseResult r = Parse({"--headless", "--frames", "120", "--seed", "18446744073709551615", "--data-dir", "/tmp/x",
                         "--scene", "proving-ground", "--frame-dt", "0.02", "--quiet"});
  ASSERT_EQ(r.error, "");
  EXPECT_TRUE(r.options.headless);
  EXPECT_EQ(r.options.frames, 120);
  // This is 2^64 - 1, the largest unsigned 64-bit value; parsing through a signed integer or a
  // double would not preserve it.
  EXPECT_EQ(r.options.seed, 18446744073709551615ull);
  EXPECT_EQ(r.options.dataDir, "/tmp/x");
  EXPECT_EQ(r.options.scene, "proving-ground");
  EXPECT_FLOAT_EQ(r.options.frameDt, 0.02f);
  EXPECT_TRUE(r.options.quiet);
}

TEST(Options, AutopilotFlag) {
  EXPECT_FALSE(Parse({"--headless"}).options.autopilot);
  ParseResult r = Parse({"--headless", "--scene", "race-track", "--autopilot", "--telemetry", "t.jsonl"});
  ASSERT_EQ(r.error, "");
  EXPECT_TRUE(r.options.autopilot);
  EXPECT_EQ(r.options.telemetryFile, "t.jsonl");
}

TEST(Options, DriveAndTelemetryFlags) {
  ParseResult r = Parse({"--headless", "--scene", "proving-ground", "--drive", "content/drives/drift.json",
                         "--telemetry", "out.jsonl", "--telemetry-every", "5", "--car", "Coupe"});
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(r.options.driveFile, "content/drives/drift.json");
  EXPECT_EQ(r.options.telemetryFile, "out.jsonl");
  EXPECT_EQ(r.options.telemetryEvery, 5);
  EXPECT_EQ(r.options.car, "Coupe");
  // Without the flag the interval is 1, which is also the smallest value accepted, since 0 is
  // refused below.
  EXPECT_EQ(Parse({}).options.telemetryEvery, 1);
}

TEST(Options, StoreAnswerAndOffline) {
  EXPECT_EQ(Parse({}).options.storeAnswer, "ask");
  EXPECT_FALSE(Parse({}).options.offline);
  for (std::string_view answer : {"ask", "approve", "decline", "fail"}) {
    ParseResult r = Parse({"--store", answer, "--offline"});
    ASSERT_EQ(r.error, "") << answer;
    EXPECT_EQ(r.options.storeAnswer, answer);
    EXPECT_TRUE(r.options.offline);
  }
  // The message quotes the refused word, while a flag at the end of the list gets a different
  // message for its missing value.
  EXPECT_EQ(Parse({"--store", "yes"}).error, "bad value for --store: 'yes'");
  EXPECT_EQ(Parse({"--store"}).error, "--store needs a value");
}

TEST(Options, QualityLevelsByName) {
  struct Case {
    std::string_view value;
    int level;
  };
  const Case cases[] = {{"low", 0}, {"medium", 1}, {"high", 2}};
  for (const Case& c : cases) {
    ParseResult r = Parse({"--quality", c.value});
    ASSERT_EQ(r.error, "") << c.value;
    EXPECT_EQ(r.options.quality, c.level) << c.value;
  }
  // The level is optional because 0 already means "low" and cannot also stand for a flag that was
  // not given.
  EXPECT_FALSE(Parse({}).options.quality.has_value()) << "no flag: the stored or the machine's level";
}

TEST(Options, LevelFlagPicksTheCareerSceneUnlessOneIsGiven) {
  ParseResult r = Parse({"--headless", "--level", "3"});
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(r.options.careerLevel, 3);
  EXPECT_EQ(r.options.scene, "career");
  // Also optional, for the same reason: --level 0 is a valid choice.
  EXPECT_FALSE(Parse({"--headless"}).options.careerLevel);
  // Both orders are tried because --level sets the scene only as a fallback. An explicit --scene
  // must win whether it comes before or after.
  for (auto args : {std::vector<std::string_view>{"--scene", "free-drive", "--level", "0"},
                    std::vector<std::string_view>{"--level", "0", "--scene", "free-drive"}})
    EXPECT_EQ(Parse(args).options.scene, "free-drive");
}

TEST(Options, BadFlagsNameTheProblem) {
  struct Case {
    std::vector<std::string_view> args;
    const char* fragment;
  };
  // The rows cover missing values, numbers out of range, trailing characters as in "12x", empty
  // strings and an unknown flag. --quality 2 is refused although "high" is stored as 2: only the
  // names are accepted.
  const Case cases[] = {
      {{"--frames"}, "--frames needs a value"},
      {{"--frames", "-3"}, "bad value for --frames"},
      {{"--frames", "12x"}, "bad value for --frames"},
      {{"--seed", "1.5"}, "bad value for --seed"},
      {{"--frame-dt", "0"}, "bad value for --frame-dt"},
      {{"--data-dir", ""}, "bad value for --data-dir"},
      {{"--drive"}, "--drive needs a value"},
      {{"--telemetry", ""}, "bad value for --telemetry"},
      {{"--telemetry-every", "0"}, "bad value for --telemetry-every"},
      {{"--quality"}, "--quality needs a value"},
      {{"--quality", "ultra"}, "bad value for --quality"},
      {{"--quality", "2"}, "bad value for --quality"},
      {{"--level", "-1"}, "bad value for --level"},
      {{"--level", "two"}, "bad value for --level"},
      {{"--fly"}, "unknown option --fly"},
  };
  for (const Case& c : cases) {
    ParseResult r = Parse(c.args);
    EXPECT_NE(r.error.find(c.fragment), std::string::npos) << r.error;
  }
}

}  // namespace
}  // namespace app
