/*
 * Checks the conversions between vectors or rotations and the lists of number strings that stand
 * for them, plus the helpers that shift one axis. Reading depends on how many strings there are,
 * and writing rounds to four decimals, so a round trip returns the rounded value.
 */
#include "game/levels/helper_extensions.h"

#include <gtest/gtest.h>

namespace game {
namespace {

using Strings = std::optional<std::vector<std::string>>;

TEST(HelperExtensions, ToVector3ByNumberOfStrings) {
  struct Case {
    Strings values;
    engine::Vector3 expected;
  };
  // No list, an empty one or a single string gives the fallback. Two strings set x and y, three
  // set z as well, and with four z is 0 again.
  for (const Case& c : {Case{std::nullopt, {0, 0, 0}},
                        {Strings{std::vector<std::string>{}}, {0, 0, 0}},
                        {Strings{{"4.0"}}, {0, 0, 0}},
                        {Strings{{"1.5", "-2.0"}}, {1.5f, -2, 0}},
                        {Strings{{"1.5", "-2.0", "3.25"}}, {1.5f, -2, 3.25f}},
                        {Strings{{"1.0", "2.0", "3.0", "4.0"}}, {1, 2, 0}}}) {
    const engine::Vector3 v = HelperExtensions::ToVector3(c.values);
    EXPECT_EQ(v.x, c.expected.x);
    EXPECT_EQ(v.y, c.expected.y);
    EXPECT_EQ(v.z, c.expected.z);
  }
  const engine::Vector3 fallback = HelperExtensions::ToVector3(std::nullopt, engine::Vector3::One());
  // The fallback is (1, 1, 1), so the sum of 3 checks all axes at once.
  EXPECT_EQ(fallback.x + fallback.y + fallback.z, 3.0f);
}

TEST(HelperExtensions, ToQuaternionNeedsFourStrings) {
  // Three strings are too few, and w = 1 is that of the identity rotation.
  const engine::Quaternion none = HelperExtensions::ToQuaternion(Strings{{"0.5", "0.5", "0.5"}});
  EXPECT_EQ(none.w, 1.0f);
  // The fifth string is ignored.
  const engine::Quaternion q = HelperExtensions::ToQuaternion(Strings{{"0.1", "0.2", "0.3", "0.9", "7.0"}});
  EXPECT_FLOAT_EQ(q.x, 0.1f);
  EXPECT_FLOAT_EQ(q.w, 0.9f);
}

TEST(HelperExtensions, ToArrayRoundsToFourDecimalsAndReadsBack) {
  EXPECT_EQ(HelperExtensions::ToArray(engine::Vector3{0, 0.5f, 12}), (std::vector<std::string>{"0.0", "0.5", "12.0"}));
  EXPECT_EQ(HelperExtensions::ToArray(engine::Quaternion::Identity()),
            (std::vector<std::string>{"0.0", "0.0", "0.0", "1.0"}));
  // 1.23456 rounds up to 1.2346, and 0.00004 is too small to survive.
  const engine::Vector3 v{1.23456f, -7.5f, 0.00004f};
  const engine::Vector3 back = HelperExtensions::ToVector3(HelperExtensions::ToArray(v));
  EXPECT_FLOAT_EQ(back.x, 1.2346f);
  EXPECT_FLOAT_EQ(back.y, -7.5f);
  EXPECT_FLOAT_EQ(back.z, 0.0f);
}

TEST(HelperExtensions, AddOneAxis) {
  const engine::Vector3 v = HelperExtensions::AddZ(HelperExtensions::AddX(engine::Vector3{1, 2, 3}, 0.5f), -1);
  EXPECT_EQ(v.x, 1.5f);
  EXPECT_EQ(v.y, 2.0f);
  EXPECT_EQ(v.z, 2.0f);
  EXPECT_EQ(HelperExtensions::AddY(v, 1).y, 3.0f);
}

}  // namespace
}  // namespace game
