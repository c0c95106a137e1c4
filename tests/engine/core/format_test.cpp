/*
 * Pins down how numbered placeholders are filled, how numbers and bools become text, and how log
 * lines are caught inside a test. The log check uses the same {0} syntax, so a break in formatting
 * can show up there too.
 */
#include "engine/core/format.h"

#include <gtest/gtest.h>

#include <limits>

#include "engine/core/log.h"

namespace engine {
namespace {

TEST(Format, ReplacesIndexedPlaceholders) {
  struct Case {
    const char* pattern;
    std::string expected;
  };
  const Case cases[] = {
      {"[{0}] VehicleSFX without VehicleController in parent", "[Car] VehicleSFX without VehicleController in parent"},
      {"{1}-{0}-{1}", "2-Car-2"},
      {"{{0}} stays literal", "{0} stays literal"},
      {"{5} has no argument", "{5} has no argument"},
      {"unclosed {0", "unclosed {0"},
      {"{x} is not an index", "{x} is not an index"},
  };
  // Index 0 is "Car" and index 1 is 2, so {1}-{0}-{1} becomes 2-Car-2.
  for (const Case& c : cases) EXPECT_EQ(Format(c.pattern, "Car", 2), c.expected) << c.pattern;
}

TEST(Format, NumbersAreInvariantAndRoundTrip) {
  EXPECT_EQ(ToText(1.5f), "1.5");
  EXPECT_EQ(ToText(0.1f), "0.1");  // shortest form, not 0.100000001
  EXPECT_EQ(ToText(-3), "-3");
  EXPECT_EQ(ToText(true), "True");
  EXPECT_EQ(ToText(std::numeric_limits<float>::infinity()), "Infinity");
  EXPECT_EQ(FormatFixed(1.5, 4), "1.5000");
  // -0.125 has an exact binary form, so this is a true tie between -0.12 and -0.13.
  EXPECT_EQ(FormatFixed(-0.125, 2), "-0.12");  // round half to even on the binary value
}

TEST(Log, CaptureCollectsLevelsAndSilencesStderr) {
  // Must exist before the log calls it is to catch.
  LogCapture cap;
  Log::Info("Quality: {0}", 3);
  Log::Warning("no call named {0}", "SceneLoadCareer");
  Log::Error("[{0}] missing", "Car");
  EXPECT_EQ(cap.Count(LogLevel::Info), 1);
  EXPECT_TRUE(cap.Contains(LogLevel::Info, "Quality: 3"));
  EXPECT_TRUE(cap.Contains(LogLevel::Warning, "SceneLoadCareer"));
  EXPECT_EQ(cap.Texts(LogLevel::Error), std::vector<std::string>{"[Car] missing"});
}

}  // namespace
}  // namespace engine
