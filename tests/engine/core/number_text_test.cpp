/*
 * Runs tables of inputs through the number parsers and the grouped integer formatter and compares
 * each result with its expected value. The parsers return an optional, so refused text is
 * std::nullopt and stays distinct from a parsed zero or false. The float and double tests walk one
 * shared table of real-number text, then add checks at the limits of their own type.
 */
#include "engine/core/number_text.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

namespace engine {
namespace {

// Blanks are dropped at the ends but not inside, and the rest must be one whole number: " 42 "
// gives 42, "4 2" and "12abc" give nothing. Overflow is refused, not clamped. The limits are
// lopsided: -2147483648 fits while 2147483648 does not, so the sign has to count in the range
// check.
TEST(NumberText, ParseInt) {
  struct Case {
    const char* text;
    std::optional<int> expected;
  };
  const Case cases[] = {
      {"42", 42},
      {" 42 ", 42},
      {"\t-7\n", -7},
      {"+5", 5},
      {"0", 0},
      {"-0", 0},
      {"007", 7},
      {"2147483647", 2147483647},
      {"-2147483648", std::numeric_limits<int>::min()},
      {"2147483648", std::nullopt},
      {"-2147483649", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"-", std::nullopt},
      {"+", std::nullopt},
      {"+-5", std::nullopt},
      {"--5", std::nullopt},
      {"1,000", std::nullopt},
      {"1.5", std::nullopt},
      {"1e3", std::nullopt},
      {"4 2", std::nullopt},
      {"12abc", std::nullopt},
      {"0x10", std::nullopt},
  };
  // Comparing optionals checks both presence and value. The quotes in the message make empty and
  // blank inputs visible.
  for (const Case& c : cases) EXPECT_EQ(ParseInt(c.text), c.expected) << '"' << c.text << '"';
}

struct RealCase {
  const char* text;
  std::optional<double> expected;  // compared after conversion to the parsed type
};

// Shared by float and double: the accepted grammar is the same.
const RealCase kRealCases[] = {
    {"1.5", 1.5},
    {" 42 ", 42.0},
    {"-0.25", -0.25},
    {"+3", 3.0},
    {"1e3", 1000.0},
    {"2.5E-2", 0.025},
    {".5", 0.5},
    {"5.", 5.0},
    {"0.0", 0.0},
    {"1,5", std::nullopt},
    {"1.000,5", std::nullopt},
    {"1e", std::nullopt},
    {"e3", std::nullopt},
    {".", std::nullopt},
    {"", std::nullopt},
    {"+-1", std::nullopt},
    {"1.5f", std::nullopt},
    {"0x1p3", std::nullopt},
    {"nan", std::nullopt},
    {"NaN", std::nullopt},
    {"inf", std::nullopt},
    {"-Infinity", std::nullopt},
    {"1e999", std::nullopt},
};

TEST(NumberText, ParseFloat) {
  for (const RealCase& c : kRealCases) {
    std::optional<float> expected;
    // Reading an empty optional is undefined, so refused rows leave the float expectation empty
    // too.
    if (c.expected) expected = static_cast<float>(*c.expected);
    EXPECT_EQ(ParseFloat(c.text), expected) << '"' << c.text << '"';
  }
  // Range is the float's own: fine for a double, out of range for a float.
  EXPECT_EQ(ParseFloat("1e39"), std::nullopt);
  EXPECT_EQ(ParseFloat("1e-50"), std::nullopt);  // would only read as zero
  EXPECT_EQ(ParseFloat("0.1"), 0.1f);            // correctly rounded, not via double
  // The text lies slightly above the largest float but rounds to it, so it must not count as
  // overflow.
  EXPECT_EQ(ParseFloat("3.4028235e38"), std::numeric_limits<float>::max());
}

TEST(NumberText, ParseDouble) {
  for (const RealCase& c : kRealCases) EXPECT_EQ(ParseDouble(c.text), c.expected) << '"' << c.text << '"';
  // The same text that is out of range for a float.
  EXPECT_EQ(ParseDouble("1e39"), 1e39);
  EXPECT_EQ(ParseDouble("0.1"), 0.1);
  // lowest() is the most negative finite value; min() would be the smallest positive normal one.
  EXPECT_EQ(ParseDouble("-1.7976931348623157e308"), std::numeric_limits<double>::lowest());
}

// Case and outer blanks are ignored, but the word must match in full, and numbers or "yes" are no
// substitute.
TEST(NumberText, ParseBool) {
  struct Case {
    const char* text;
    std::optional<bool> expected;
  };
  const Case cases[] = {
      {"true", true},        {"True", true},          {"TRUE", true},          {" tRuE\t", true},
      {"false", false},      {"False", false},        {"FALSE", false},        {"\nfalse ", false},
      {"", std::nullopt},    {"1", std::nullopt},     {"0", std::nullopt},     {"yes", std::nullopt},
      {"tru", std::nullopt}, {"truee", std::nullopt}, {"t rue", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseBool(c.text), c.expected) << '"' << c.text << '"';
}

// Groups are counted from the right and the sign is not a digit, so -999999 gets no comma after
// the minus. The smallest long long has no positive counterpart in its type, so plain negation
// would overflow on it.
TEST(NumberText, FormatGrouped) {
  struct Case {
    long long value;
    const char* expected;
  };
  const Case cases[] = {
      {0, "0"},
      {7, "7"},
      {999, "999"},
      {1000, "1,000"},
      {-1000, "-1,000"},
      {12345, "12,345"},
      {123456, "123,456"},
      {1234567, "1,234,567"},
      {-999999, "-999,999"},
      {std::numeric_limits<long long>::max(), "9,223,372,036,854,775,807"},
      {std::numeric_limits<long long>::min(), "-9,223,372,036,854,775,808"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatGrouped(c.value), c.expected) << c.value;
}

}  // namespace
}  // namespace engine
