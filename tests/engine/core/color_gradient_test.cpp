/*
 * Checks Color arithmetic, blending and text, then the way a Gradient turns a time into a colour.
 * The gradient cases depend on the colour rules tested first, since Evaluate blends or steps
 * between colour keys and does the same with a separate list of alpha keys. Nearly all comparisons
 * go through ExpectColor, which allows a small error per channel.
 */
#include <gtest/gtest.h>

#include "engine/core/color.h"
#include "engine/core/format.h"
#include "engine/core/gradient.h"

namespace engine {
namespace {

// Uses EXPECT rather than ASSERT, so all four channels are checked even after one fails, and each
// failure prints the whole colour.
void ExpectColor(const Color& actual, const Color& expected, float tol = 1e-5f) {
  EXPECT_NEAR(actual.r, expected.r, tol) << ToText(actual);
  EXPECT_NEAR(actual.g, expected.g, tol) << ToText(actual);
  EXPECT_NEAR(actual.b, expected.b, tol) << ToText(actual);
  EXPECT_NEAR(actual.a, expected.a, tol) << ToText(actual);
}

TEST(Color, ArithmeticKeepsHdrValues) {
  // Blue starts at 2 and some sums pass 1, so any clamping to 0..1 in the operators would show up
  // here. Alpha takes part like the other channels.
  const Color a(0.5f, 1.0f, 2.0f, 1.0f), b(0.25f, 0.5f, 0.5f, 0.5f);
  ExpectColor(a + b, Color(0.75f, 1.5f, 2.5f, 1.5f));
  ExpectColor(a - b, Color(0.25f, 0.5f, 1.5f, 0.5f));
  ExpectColor(a * b, Color(0.125f, 0.5f, 1.0f, 0.5f));
  ExpectColor(a * 3.0f, Color(1.5f, 3.0f, 6.0f, 3.0f));
  ExpectColor(2.0f * b, Color(0.5f, 1.0f, 1.0f, 1.0f));
  ExpectColor(a / 2.0f, Color(0.25f, 0.5f, 1.0f, 0.5f));
  EXPECT_EQ(Color(1, 2, 3).a, 1.0f) << "alpha defaults to opaque";
}

TEST(Color, LerpClampsUnlessUnclamped) {
  const Color from = Color::Black(), to(1.0f, 0.5f, 0.0f, 0.0f);
  ExpectColor(Color::Lerp(from, to, 0.5f), Color(0.5f, 0.25f, 0.0f, 0.5f));
  ExpectColor(Color::Lerp(from, to, 2.0f), to);
  ExpectColor(Color::Lerp(from, to, -1.0f), from);
  // With t = 2 the result runs past the end colour: alpha is 1 + 2 * (0 - 1) = -1, and it is kept
  // as it is.
  ExpectColor(Color::LerpUnclamped(from, to, 2.0f), Color(2.0f, 1.0f, 0.0f, -1.0f));
}

TEST(Color, NamedColoursBytesAndText) {
  ExpectColor(Color::White(), Color(1, 1, 1, 1));
  ExpectColor(Color::Black(), Color(0, 0, 0, 1));
  ExpectColor(Color::Clear(), Color(0, 0, 0, 0));
  ExpectColor(Color::Gray(), Color(0.5f, 0.5f, 0.5f, 1));
  // Adding the three colours also adds their alphas, hence 3.
  ExpectColor(Color::Red() + Color::Green() + Color::Blue(), Color(1, 1, 1, 3));
  // Bytes are divided by 255, not 256: 51 / 255 = 0.2, and 255 gives exactly 1.
  ExpectColor(Color::FromBytes(255, 128, 0, 51), Color(1.0f, 128.0f / 255.0f, 0.0f, 0.2f));
  EXPECT_EQ(Color::FromBytes(255, 255, 255).a, 1.0f);
  EXPECT_EQ(ToText(Color::Red()), "RGBA(1.0, 0.0, 0.0, 1.0)");
  EXPECT_EQ(Format("{0}", Color(0.25f, 0.5f, 2, 1)), "RGBA(0.25, 0.5, 2.0, 1.0)");
}

class GradientTest : public testing::Test {
 protected:
  // Keys given out of order on purpose: the gradient sorts them.
  Gradient gradient{{{Color::Blue(), 0.75f}, {Color::Red(), 0.25f}, {Color::Green(), 0.5f}},
                    {{1.0f, 0.0f}, {0.0f, 1.0f}}};
};

TEST_F(GradientTest, BlendsLinearlyAndHoldsBeyondTheEndKeys) {
  struct Case {
    float t;
    Color expected;
  };
  // Colour and alpha are looked up independently. At 0.1 red is still held before its first key
  // while alpha has already fallen to 0.9; at 0.375, halfway from red to green, alpha is 1 - 0.375
  // = 0.625.
  const Case cases[] = {
      {-1.0f, Color(1, 0, 0, 1)},
      {0.0f, Color(1, 0, 0, 1)},
      {0.1f, Color(1, 0, 0, 0.9f)},
      {0.25f, Color(1, 0, 0, 0.75f)},
      {0.375f, Color(0.5f, 0.5f, 0, 0.625f)},
      {0.5f, Color(0, 1, 0, 0.5f)},
      {0.625f, Color(0, 0.5f, 0.5f, 0.375f)},
      {0.9f, Color(0, 0, 1, 0.1f)},
      {2.0f, Color(0, 0, 1, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.t);
    ExpectColor(gradient.Evaluate(c.t), c.expected);
  }
  EXPECT_FLOAT_EQ(gradient.colorKeys().front().time, 0.25f);
}

TEST_F(GradientTest, FixedModeStepsToTheNextKey) {
  gradient.mode = GradientMode::Fixed;
  struct Case {
    float t;
    Color rgb;
  };
  // A key's own time still belongs to that key, and anything just after it takes the next one:
  // 0.25 is red, 0.3 is green. Past the last key blue is held.
  const Case cases[] = {{0.0f, Color::Red()},   {0.25f, Color::Red()},  {0.3f, Color::Green()},
                        {0.5f, Color::Green()}, {0.51f, Color::Blue()}, {1.0f, Color::Blue()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.t);
    const Color got = gradient.Evaluate(c.t);
    // Alpha is replaced by 1 because it steps on its own keys and would not match the named
    // colours.
    ExpectColor(Color(got.r, got.g, got.b, 1.0f), c.rgb);
  }
  // Alpha steps too: 1 at the first key, 0 from just after it.
  EXPECT_EQ(gradient.Evaluate(0.0f).a, 1.0f);
  EXPECT_EQ(gradient.Evaluate(0.01f).a, 0.0f);
}

TEST(Gradient, WithoutKeysIsOpaqueWhite) {
  ExpectColor(Gradient().Evaluate(0.3f), Color::White());
  // Each empty list falls back by itself: no alpha keys means alpha 1, no colour keys means white.
  const Gradient onlyColour({{Color::Red(), 0.0f}}, {});
  ExpectColor(onlyColour.Evaluate(0.7f), Color::Red());
  const Gradient onlyAlpha({}, {{0.25f, 0.5f}});
  ExpectColor(onlyAlpha.Evaluate(0.0f), Color(1, 1, 1, 0.25f));
}

}  // namespace
}  // namespace engine
