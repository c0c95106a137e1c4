/*
 * Checks the arithmetic, tolerances and text form of the 2D, 3D and 4D vectors and the integer 2D
 * vector. Two kinds of comparison matter throughout: operator== on float vectors forgives a small
 * squared distance, while ExactlyEqual does not, and the latter guards results that must land on a
 * value without rounding. The signed angle tests also tie the vectors to Quaternion::AngleAxis, so
 * that both keep the same idea of a positive turn.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/format.h"
#include "engine/core/quaternion.h"
#include "engine/core/vector2.h"
#include "engine/core/vector2_int.h"
#include "engine/core/vector3.h"
#include "engine/core/vector4.h"

namespace engine {
namespace {

// Compares with an absolute tolerance per component. The unnamed namespace keeps this helper
// private to its translation unit, so another test can define one with the same signature without
// a link clash.
void ExpectNear(const Vector3& a, const Vector3& b, float tol = 1e-5f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

// Cross products run in the cycle x, y, z, and swapping the operands flips the sign. The inputs
// hold just zeros and ones, so exact comparison is fair.
TEST(Vector3, AxesAreLeftHanded) {
  EXPECT_TRUE(ExactlyEqual(Vector3::Cross(Vector3::Right(), Vector3::Up()), Vector3::Forward()));
  EXPECT_TRUE(ExactlyEqual(Vector3::Cross(Vector3::Up(), Vector3::Forward()), Vector3::Right()));
  EXPECT_TRUE(ExactlyEqual(Vector3::Cross(Vector3::Forward(), Vector3::Right()), Vector3::Up()));
  EXPECT_TRUE(ExactlyEqual(-Vector3::Forward(), Vector3::Back()));
  EXPECT_TRUE(ExactlyEqual(-Vector3::Right(), Vector3::Left()));
  EXPECT_TRUE(ExactlyEqual(-Vector3::Up(), Vector3::Down()));
}

TEST(Vector3, ArithmeticAndComponentWiseHelpers) {
  const Vector3 a(1, 2, 3), b(4, -5, 6);
  EXPECT_TRUE(ExactlyEqual(a + b, Vector3(5, -3, 9)));
  EXPECT_TRUE(ExactlyEqual(a - b, Vector3(-3, 7, -3)));
  EXPECT_TRUE(ExactlyEqual(a * 2.0f, 2.0f * a));
  EXPECT_TRUE(ExactlyEqual(b / 2.0f, Vector3(2, -2.5f, 3)));
  EXPECT_TRUE(ExactlyEqual(Vector3::Scale(a, b), Vector3(4, -10, 18)));
  EXPECT_TRUE(ExactlyEqual(Vector3::Min(a, b), Vector3(1, -5, 3)));
  EXPECT_TRUE(ExactlyEqual(Vector3::Max(a, b), Vector3(4, 2, 6)));
  EXPECT_EQ(Vector3::Dot(a, b), 12.0f);
  EXPECT_FLOAT_EQ(Vector3::Distance(a, b), std::sqrt(9.0f + 49.0f + 9.0f));
  // Lerp clamps 2 to 1 and must then give b itself. LerpUnclamped goes one full length past b: 1 +
  // 2 * 3 = 7, 2 - 2 * 7 = -12, 3 + 2 * 3 = 9.
  EXPECT_TRUE(ExactlyEqual(Vector3::Lerp(a, b, 2.0f), b));
  EXPECT_TRUE(ExactlyEqual(Vector3::LerpUnclamped(a, b, 2.0f), Vector3(7, -12, 9)));
  constexpr Vector3 c = Vector3::Cross(Vector3(1, 0, 0), Vector3(0, 1, 0));
  // Fails the build, not the test run, if Cross stops being usable at compile time.
  static_assert(c.z == 1.0f);
}

// The limit applies to the squared distance and lies somewhere between the two values noted below.
// It does not scale with the vectors, so large coordinates get no extra slack.
TEST(Vector3, EqualityUsesTheGamesTolerance) {
  const Vector3 a(1, 2, 3);
  EXPECT_TRUE(a == Vector3(1, 2, 3.000005f));  // 2.5e-11 squared apart
  EXPECT_FALSE(a == Vector3(1, 2, 3.00002f));  // 4e-10 squared apart
  EXPECT_TRUE(a != Vector3(1.0001f, 2, 3));
  EXPECT_FALSE(ExactlyEqual(a, Vector3(1, 2, 3.000005f)));
}

// Lengths up to 1e-5 give the zero vector instead of a direction made of noise, while 2e-5 is
// already normalized. The limit is on the length, not on single components: three components of
// 5e-6 make about 8.7e-6.
TEST(Vector3, NormalizingTinyVectorsGivesZero) {
  const Vector3 tiny[] = {{1e-6f, 0, 0}, {0, -1e-5f, 0}, {5e-6f, 5e-6f, 5e-6f}, {0, 0, 0}};
  for (const Vector3& v : tiny) {
    SCOPED_TRACE(ToText(v));
    EXPECT_TRUE(ExactlyEqual(v.normalized(), Vector3::Zero()));
  }
  ExpectNear(Vector3(2e-5f, 0, 0).normalized(), Vector3::Right());
  Vector3 v(3, 0, 4);
  // Normalize changes the vector in place, whereas normalized() returns the result: length 5 turns
  // (3, 0, 4) into (0.6, 0, 0.8).
  v.Normalize();
  ExpectNear(v, Vector3(0.6f, 0, 0.8f));
  EXPECT_NEAR(Vector3(1e3f, -2e3f, 5e2f).normalized().magnitude(), 1.0f, 1e-6f);
}

// A zero vector has no direction, and dividing by its length would give NaN, so the angle is
// defined as 0. The threshold applies to the product of the two lengths.
TEST(Vector3, AngleIsZeroForDegenerateVectors) {
  EXPECT_FLOAT_EQ(Vector3::Angle(Vector3::Right(), Vector3::Up()), 90.0f);
  EXPECT_FLOAT_EQ(Vector3::Angle(Vector3(2, 0, 0), Vector3(-3, 0, 0)), 180.0f);
  EXPECT_NEAR(Vector3::Angle(Vector3(1, 0, 0), Vector3(1, 1, 0)), 45.0f, 1e-4f);
  EXPECT_EQ(Vector3::Angle(Vector3::Zero(), Vector3::Up()), 0.0f);
  // |a|^2 |b|^2 = 1e-32: below the 1e-15 threshold on the root.
  EXPECT_EQ(Vector3::Angle(Vector3(1e-8f, 0, 0), Vector3(0, 1e-8f, 0)), 0.0f);
  // Just above the threshold the true angle comes back.
  EXPECT_NEAR(Vector3::Angle(Vector3(1e-7f, 0, 0), Vector3(0, 1e-7f, 0)), 90.0f, 1e-3f);
}

// The size is the plain 3D angle, and the sign tells whether from x to points along the axis or
// against it. Forward x Right is Up, hence +90 about Up and -90 about Down. For opposite vectors
// the cross product vanishes and gives no sign; the expected result is then -180 whichever of the
// two comes first.
TEST(Vector3, SignedAngleIsPositiveTowardsPlusXAboutUp) {
  struct Case {
    Vector3 from, to, axis;
    float expected;
  };
  const Case cases[] = {
      {Vector3::Forward(), Vector3::Right(), Vector3::Up(), 90.0f},
      {Vector3::Forward(), Vector3::Left(), Vector3::Up(), -90.0f},
      {Vector3::Forward(), Vector3::Back(), Vector3::Up(), -180.0f},
      {Vector3::Back(), Vector3::Forward(), Vector3::Up(), -180.0f},
      {Vector3::Forward(), Vector3::Forward(), Vector3::Up(), 0.0f},
      {Vector3::Forward(), Vector3(1, 0, 1), Vector3::Up(), 45.0f},
      {Vector3::Forward(), Vector3(1, 0, -1), Vector3::Up(), 135.0f},
      {Vector3::Forward(), Vector3(-1, 0, -1), Vector3::Up(), -135.0f},
      {Vector3::Right(), Vector3::Forward(), Vector3::Up(), -90.0f},
      {Vector3::Forward(), Vector3::Right(), Vector3::Down(), -90.0f},
      {Vector3::Forward(), Vector3::Right(), Vector3(0, 5, 0), 90.0f},  // axis length does not matter
      {Vector3::Forward(), Vector3::Down(), Vector3::Right(), 90.0f},   // pitching nose down is positive
      {Vector3::Up(), Vector3::Left(), Vector3::Forward(), 90.0f},      // rolling left is positive
      {Vector3(0, 0, 2), Vector3(3, 0, 3), Vector3::Up(), 45.0f},       // lengths do not matter
      {Vector3::Forward(), Vector3(1, 1, 1), Vector3::Up(), 54.7356f},  // the 3D angle, not its projection
      {Vector3::Zero(), Vector3::Right(), Vector3::Up(), 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << ToText(c.from) << " -> " << ToText(c.to) << " about " << ToText(c.axis));
    // For the row towards (1, 1, 1) the angle is acos(1 / sqrt(3)) = 54.7356; projected onto the
    // ground it would be 45.
    EXPECT_NEAR(Vector3::SignedAngle(c.from, c.to, c.axis), c.expected, 1e-4f);
  }
}

// Turning Forward by a known angle and measuring it must return the same number, sign included.
// The samples stop at 179 because a half turn reads as -180 either way.
TEST(Vector3, SignedAngleAgreesWithRotationDirection) {
  for (float degrees : {-179.0f, -120.0f, -45.0f, -1.0f, 0.5f, 30.0f, 90.0f, 150.0f, 179.0f}) {
    SCOPED_TRACE(degrees);
    const Vector3 yawed = Quaternion::AngleAxis(degrees, Vector3::Up()) * Vector3::Forward();
    // Looser than in the table above, since acos magnifies rounding errors as the angle nears 0 or
    // 180.
    EXPECT_NEAR(Vector3::SignedAngle(Vector3::Forward(), yawed, Vector3::Up()), degrees, 2e-3f);
    const Vector3 pitched = Quaternion::AngleAxis(degrees, Vector3::Right()) * Vector3::Forward();
    EXPECT_NEAR(Vector3::SignedAngle(Vector3::Forward(), pitched, Vector3::Right()), degrees, 2e-3f);
  }
}

TEST(Vector3, MoveTowardsStepsAtMostMaxDeltaAndLandsExactly) {
  const Vector3 target(1.3f, -0.7f, 2.2f);
  Vector3 v(0, 0, 0);
  int steps = 0;
  // The step limit ends the loop if the target is never hit exactly, so a regression fails the
  // test instead of hanging it.
  while (!ExactlyEqual(v, target) && steps < 100) {
    const Vector3 next = Vector3::MoveTowards(v, target, 0.25f);
    // The small slack covers rounding in the step and in the measured distance.
    EXPECT_LE(Vector3::Distance(v, next), 0.25f + 1e-6f);
    v = next;
    ++steps;
  }
  EXPECT_TRUE(ExactlyEqual(v, target));
  // Ten full steps cover 2.5 and the eleventh takes the shorter rest.
  EXPECT_EQ(steps, 11);  // 2.66 long
  EXPECT_TRUE(ExactlyEqual(Vector3::MoveTowards(Vector3::Zero(), target, 100.0f), target));
  // A negative step backs away.
  EXPECT_NEAR(Vector3::MoveTowards(Vector3::Zero(), Vector3::Right(), -1.0f).x, -1.0f, 1e-6f);
}

TEST(Vector3, ProjectionReflectionAndClamp) {
  // The direction need not be unit length: the dot product 8 over the squared length 4 gives 2,
  // and 2 * (0, 2, 0) is (0, 4, 0). ProjectOnPlane keeps the remainder, so the two results add up
  // to the input.
  ExpectNear(Vector3::Project(Vector3(3, 4, 5), Vector3(0, 2, 0)), Vector3(0, 4, 0));
  ExpectNear(Vector3::ProjectOnPlane(Vector3(3, 4, 5), Vector3(0, 2, 0)), Vector3(3, 0, 5));
  // A zero direction would mean dividing by zero; the projection is defined as zero instead.
  EXPECT_TRUE(ExactlyEqual(Vector3::Project(Vector3(3, 4, 5), Vector3::Zero()), Vector3::Zero()));
  // v - 2 * dot(v, n) * n with a dot product of -1 adds (0, 2, 0), which flips y and keeps x.
  ExpectNear(Vector3::Reflect(Vector3(1, -1, 0), Vector3::Up()), Vector3(1, 1, 0));
  // Length 5 is cut to 2.5, so the components are halved. A vector exactly at the limit must come
  // back untouched, without a rounding round trip.
  ExpectNear(Vector3::ClampMagnitude(Vector3(0, 3, 4), 2.5f), Vector3(0, 1.5f, 2.0f));
  EXPECT_TRUE(ExactlyEqual(Vector3::ClampMagnitude(Vector3(0, 3, 4), 5.0f), Vector3(0, 3, 4)));
}

// Going down to 2D drops z, and going up fills it with 0 unless a value is given.
TEST(Vector3, ConvertsToAndFromVector2) {
  EXPECT_TRUE(ExactlyEqual(Vector3(1, 2, 3).xy(), Vector2(1, 2)));
  EXPECT_TRUE(ExactlyEqual(Vector3(Vector2(1, 2)), Vector3(1, 2, 0)));
  EXPECT_TRUE(ExactlyEqual(Vector3(Vector2(1, 2), 7), Vector3(1, 2, 7)));
  EXPECT_TRUE(ExactlyEqual(Vector3(1, 2), Vector3(1, 2, 0)));
}

// Here the sign follows x1 * y2 - y1 * x2: Right to (1, 1) gives 1 and so +45. As in 3D, a half
// turn has no side and reads -180, and a zero vector on either side gives 0.
TEST(Vector2, SignedAngleIsCounterClockwisePositive) {
  struct Case {
    Vector2 from, to;
    float expected;
  };
  const Case cases[] = {
      {Vector2::Right(), Vector2::Up(), 90.0f},   {Vector2::Up(), Vector2::Right(), -90.0f},
      {Vector2::Right(), Vector2(1, 1), 45.0f},   {Vector2::Right(), Vector2(1, -1), -45.0f},
      {Vector2::Right(), Vector2(-1, 1), 135.0f}, {Vector2::Right(), Vector2::Left(), -180.0f},
      {Vector2::Right(), Vector2(3, 0), 0.0f},    {Vector2::Zero(), Vector2::Up(), 0.0f},
      {Vector2::Up(), Vector2::Zero(), 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << ToText(c.from) << " -> " << ToText(c.to));
    EXPECT_NEAR(Vector2::SignedAngle(c.from, c.to), c.expected, 1e-4f);
  }
}

TEST(Vector2, SharesTheVectorBehaviour) {
  EXPECT_TRUE(ExactlyEqual(Vector2(1e-6f, 0).normalized(), Vector2::Zero()));
  EXPECT_NEAR(Vector2(3, 4).magnitude(), 5.0f, 1e-6f);
  EXPECT_TRUE(Vector2(1, 2) == Vector2(1, 2.000005f));
  EXPECT_FALSE(Vector2(1, 2) == Vector2(1, 2.00002f));
  const Vector2 target(0.9f, -0.4f);
  Vector2 v;
  // The target is about 0.985 from the origin, so the fourth step of 0.3 lands on it and the later
  // calls must leave it there.
  for (int i = 0; i < 10; ++i) v = Vector2::MoveTowards(v, target, 0.3f);
  EXPECT_TRUE(ExactlyEqual(v, target));
  EXPECT_TRUE(ExactlyEqual(Vector2::Perpendicular(Vector2::Right()), Vector2::Up()));
  EXPECT_NEAR(Vector2::Reflect(Vector2(1, -1), Vector2::Up()).y, 1.0f, 1e-6f);
  EXPECT_TRUE(ExactlyEqual(Vector2::Lerp(Vector2(0, 0), Vector2(2, 4), 0.5f), Vector2(1, 2)));
}

TEST(Vector2Int, ArithmeticEqualityAndRounding) {
  const Vector2Int a(3, -2), b(-1, 5);
  EXPECT_EQ(a + b, Vector2Int(2, 3));
  EXPECT_EQ(a - b, Vector2Int(4, -7));
  EXPECT_EQ(-a, Vector2Int(-3, 2));
  EXPECT_EQ(a * 3, Vector2Int(9, -6));
  EXPECT_NE(a, b);
  EXPECT_EQ(a.sqrMagnitude(), 13);
  // Halves go to the even neighbour: 2.5 becomes 2 but 3.5 becomes 4. Code that expects halves to
  // go up would be off by one on some cells.
  EXPECT_EQ(Vector2Int::RoundToInt(Vector2(2.5f, 3.5f)), Vector2Int(2, 4));
  // Floor goes towards minus infinity, so -0.5 becomes -1; a plain cast to int would give 0.
  EXPECT_EQ(Vector2Int::FloorToInt(Vector2(-0.5f, 1.9f)), Vector2Int(-1, 1));
  EXPECT_TRUE(ExactlyEqual(a.ToVector2(), Vector2(3, -2)));
}

TEST(Vector4, SharesTheVectorBehaviour) {
  const Vector4 a(1, 2, 3, 4);
  EXPECT_TRUE(ExactlyEqual(a + a, a * 2.0f));
  EXPECT_EQ(Vector4::Dot(a, a), 30.0f);
  EXPECT_TRUE(ExactlyEqual(Vector4(1e-6f, 0, 0, 0).normalized(), Vector4::Zero()));
  // Builds from a Vector3 plus w; xyz() drops the w again.
  EXPECT_TRUE(ExactlyEqual(Vector4(Vector3(1, 2, 3), 1).xyz(), Vector3(1, 2, 3)));
  EXPECT_TRUE(a == Vector4(1, 2, 3, 4.000005f));
  EXPECT_TRUE(ExactlyEqual(Vector4::MoveTowards(Vector4::Zero(), a, 100.0f), a));
}

// Whole float components keep a decimal ("1.0") while integer ones do not, so the text shows which
// kind of vector it came from. Format has to pick up the vector's own text conversion through
// argument-dependent lookup.
TEST(VectorText, ReadsLikeTuplesAndFormatsThroughAdl) {
  EXPECT_EQ(ToText(Vector3(1, 2.5f, -3)), "(1.0, 2.5, -3.0)");
  EXPECT_EQ(ToText(Vector2(0.1f, 0)), "(0.1, 0.0)");
  EXPECT_EQ(ToText(Vector4(1, 2, 3, 4)), "(1.0, 2.0, 3.0, 4.0)");
  EXPECT_EQ(ToText(Vector2Int(1, -2)), "(1, -2)");
  EXPECT_EQ(Format("at {0}", Vector3(0, 1, 0)), "at (0.0, 1.0, 0.0)");
  // A component printed with an exponent gets no ".0" added, since "1e-07.0" would not be a
  // number.
  EXPECT_EQ(Format("{0}", Vector3(1e-7f, 0, 0)), "(1e-07, 0.0, 0.0)");
}

}  // namespace
}  // namespace engine
