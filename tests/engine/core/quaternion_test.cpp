/*
 * Pins down the rotation conventions: a left-handed basis, angles in degrees, products that apply
 * the right operand first, and Euler angles applied z, then x, then y. A quaternion and its
 * negation turn vectors alike, so rotations are mostly judged by what they do to vectors:
 * ExpectSameRotation turns the three basis vectors with both quaternions and passes each pair to
 * ExpectNear. operator== is stricter about sign, and ExactlyEqual is used where a result must come
 * back without rounding.
 */
#include "engine/core/quaternion.h"

#include <gtest/gtest.h>

#include <cmath>

namespace engine {
namespace {

// The tolerance is absolute and applies to each component, so it does not grow with the length of
// the vectors. Long vectors would need a larger one.
void ExpectNear(const Vector3& a, const Vector3& b, float tol = 1e-5f) {
  EXPECT_NEAR(a.x, b.x, tol) << ToText(a) << " vs " << ToText(b);
  EXPECT_NEAR(a.y, b.y, tol) << ToText(a) << " vs " << ToText(b);
  EXPECT_NEAR(a.z, b.z, tol) << ToText(a) << " vs " << ToText(b);
}

// Same rotation, whichever sign the quaternions carry: compare what they do to the basis.
void ExpectSameRotation(const Quaternion& a, const Quaternion& b, float tol = 2e-4f) {
  // Rotation is linear, so agreement on three independent axes carries over to any other vector.
  for (const Vector3& v : {Vector3::Right(), Vector3::Up(), Vector3::Forward()}) ExpectNear(a * v, b * v, tol);
}

// With Right, Up and Forward as x, y and z, a positive angle looks clockwise when the axis points
// at the viewer. Seen from above, 90 degrees about Up therefore takes Forward to Right.
TEST(Quaternion, RotationsFollowTheLeftHandedRule) {
  struct Case {
    Vector3 axis;
    float degrees;
    Vector3 input, expected;
  };
  const Case cases[] = {
      {Vector3::Up(), 90, Vector3::Forward(), Vector3::Right()},  // positive yaw turns right
      {Vector3::Up(), 90, Vector3::Right(), Vector3::Back()},
      {Vector3::Up(), -90, Vector3::Forward(), Vector3::Left()},
      {Vector3::Up(), 180, Vector3::Forward(), Vector3::Back()},
      {Vector3::Right(), 90, Vector3::Forward(), Vector3::Down()},  // positive pitch noses down
      {Vector3::Right(), 90, Vector3::Up(), Vector3::Forward()},
      {Vector3::Forward(), 90, Vector3::Up(), Vector3::Left()},  // positive roll tips the top left
      {Vector3::Forward(), 90, Vector3::Right(), Vector3::Up()},
      {Vector3(0, 3, 0), 90, Vector3::Forward(), Vector3::Right()},   // axis need not be unit length
      {Vector3(1, 1, 1), 120, Vector3::Right(), Vector3::Up()},       // cycles the axes x -> y -> z
      {Vector3::Zero(), 90, Vector3::Forward(), Vector3::Forward()},  // no axis, no rotation
  };
  for (const Case& c : cases) {
    // Failures are raised inside ExpectNear, so without this trace the message would not tell
    // which row was being tested.
    SCOPED_TRACE(testing::Message() << c.degrees << " about " << ToText(c.axis) << " of " << ToText(c.input));
    ExpectNear(Quaternion::AngleAxis(c.degrees, c.axis) * c.input, c.expected);
  }
}

// Uses two quarter turns that do not commute, so swapping the operands inside the product changes
// where Up ends.
TEST(Quaternion, ProductAppliesTheRightOperandFirst) {
  const Quaternion yaw = Quaternion::AngleAxis(90, Vector3::Up());
  const Quaternion pitch = Quaternion::AngleAxis(90, Vector3::Right());
  // pitch takes Up to Forward, then yaw takes Forward to Right.
  ExpectNear((yaw * pitch) * Vector3::Up(), Vector3::Right());
  // Turning the vector in two steps must agree with the combined quaternion; this is what lets a
  // chain of rotations be folded into one.
  ExpectNear(yaw * (pitch * Vector3::Up()), Vector3::Right());
  // The other order: yaw leaves Up alone, then pitch takes it to Forward.
  ExpectNear((pitch * yaw) * Vector3::Up(), Vector3::Forward());
  // The identity contributes factors of one and zero, which cause no rounding, so an exact match
  // can be asked for.
  EXPECT_TRUE(ExactlyEqual(Quaternion::Identity() * yaw, yaw));
}

// Pairs any input triple with the one form read back for it: each angle in [0, 360), pitch within
// 90 degrees of level, and roll 0 at exact gimbal lock.
struct EulerCase {
  Vector3 input;
  Vector3 canonical;  // what eulerAngles gives back
  // Within a hundredth of a degree of gimbal lock a float quaternion pins down only y -+ z, not each.
  bool nearLock = false;
};

// Euler must equal three single-axis turns multiplied as y * x * z; the rightmost factor acts
// first. The row with pitch 90 belongs here too, because building a rotation is well defined at
// gimbal lock and only reading angles back is ambiguous.
TEST(Quaternion, EulerAppliesZThenXThenY) {
  const Vector3 angles[] = {{10, 20, 30}, {-45, 190, -170}, {90, 30, 60}, {0, 0, 75}, {33, -80, 0}};
  for (const Vector3& e : angles) {
    SCOPED_TRACE(ToText(e));
    const Quaternion composed = Quaternion::AngleAxis(e.y, Vector3::Up()) *
                                Quaternion::AngleAxis(e.x, Vector3::Right()) *
                                Quaternion::AngleAxis(e.z, Vector3::Forward());
    // Tighter than the helper's default, since both sides are built forward from the same angles
    // and none are read back.
    ExpectSameRotation(Quaternion::Euler(e), composed, 1e-5f);
  }
}

// Reads the angles back and checks them twice: they must rebuild the same rotation, and they must
// match the canonical triple. At pitch 90, yaw and roll turn about one line, so {90, 30, 60} keeps
// only 30 - 60 = -30, returned as yaw 330 and roll 0. At pitch -90 the sum survives: 20 + 30 = 50.
TEST(Quaternion, EulerAnglesRoundTripIncludingGimbalLock) {
  const EulerCase cases[] = {
      {{0, 0, 0}, {0, 0, 0}},
      {{10, 20, 30}, {10, 20, 30}},
      {{-10, 20, 30}, {350, 20, 30}},
      {{45, 45, 45}, {45, 45, 45}},
      {{0, 180, 0}, {0, 180, 0}},
      {{0, 0, 180}, {0, 0, 180}},
      {{180, 0, 0}, {0, 180, 180}},   // pitching over the top is the same as yaw and roll by 180
      {{90, 30, 60}, {90, 330, 0}},   // gimbal lock: only y - z is defined, all of it goes to y
      {{-90, 20, 30}, {270, 50, 0}},  // and y + z looking straight up
      {{90, 0, 0}, {90, 0, 0}},
      {{270, 10, 20}, {270, 30, 0}},
      {{89.9f, 45, 10}, {89.9f, 45, 10}},
      {{89.999f, 120, 30}, {89.999f, 120, 30}, true},
      {{-89.99f, -30, 200}, {270.01f, 330, 200}},
      {{359.9f, 0.1f, 359.9f}, {359.9f, 0.1f, 359.9f}},
      {{-45, 190, -170}, {315, 190, 190}},
      {{720, -720, 1080}, {0, 0, 0}},
  };
  for (const EulerCase& c : cases) {
    SCOPED_TRACE(ToText(c.input));
    const Quaternion q = Quaternion::Euler(c.input);
    const Vector3 e = q.eulerAngles();
    for (int i = 0; i < 3; ++i) {
      EXPECT_GE(e[i], 0.0f);
      // The upper bound is strict. Adding 360 to a tiny negative angle such as -1e-6 rounds to
      // exactly 360 in float, and that has to come back as 0.
      EXPECT_LT(e[i], 360.0f);
    }
    // Stands before the skip below because it holds near gimbal lock as well, where the separate
    // angles are not reliable but the rotation is.
    ExpectSameRotation(Quaternion::Euler(e), q);
    // Compare angles modulo 360 so 359.99 and 0 count as close.
    if (c.nearLock) continue;
    // std::remainder folds the difference into [-180, 180], so 359.99 against 0 gives -0.01 and
    // passes; std::fmod would leave 359.99.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(std::remainder(e[i] - c.canonical[i], 360.0f), 0.0f, 0.02f) << "axis " << i;
  }
}

// The directions have various lengths and include straight up and straight down. There the usual
// up vector is parallel to the view direction and cannot settle the right vector, yet the result
// must still be a unit quaternion facing the right way.
TEST(Quaternion, LookRotationPointsForwardAlongTheDirection) {
  const Vector3 forwards[] = {{1, 2, 3},  {0, 0, -1},         {-3, 0, 0},   {0, 1, 0},
                              {0, -5, 0}, {1e-3f, -1, 1e-3f}, {0.2f, 0, 1}, {-1, -1, -1}};
  for (const Vector3& f : forwards) {
    SCOPED_TRACE(ToText(f));
    const Quaternion q = Quaternion::LookRotation(f);
    ExpectNear(q * Vector3::Forward(), f.normalized());
    EXPECT_NEAR(Quaternion::Dot(q, q), 1.0f, 1e-5f);
    // Close to vertical the roll is poorly defined, so levelness is not asked for. The direction
    // (0.001, -1, 0.001) is skipped here, while (1, 2, 3), with y about 0.53, is checked.
    if (std::abs(f.normalized().y) < 0.99f) {
      // Level right vector, up on the sky side.
      EXPECT_NEAR(Vector3::Dot(q * Vector3::Right(), Vector3::Up()), 0.0f, 1e-5f);
      EXPECT_GT(Vector3::Dot(q * Vector3::Up(), Vector3::Up()), 0.0f);
    }
  }
}

// A zero direction gives the identity. The second argument decides where the top points: facing
// Forward with Right as up is a roll of -90 degrees, since +90 would tip the top to the left.
TEST(Quaternion, LookRotationHonoursUpAndFallsBack) {
  EXPECT_TRUE(Quaternion::LookRotation(Vector3::Forward()) == Quaternion::Identity());
  EXPECT_TRUE(Quaternion::LookRotation(Vector3::Zero()) == Quaternion::Identity());
  const Quaternion rolled = Quaternion::LookRotation(Vector3::Forward(), Vector3::Right());
  ExpectNear(rolled * Vector3::Up(), Vector3::Right());
  ExpectNear(rolled * Vector3::Forward(), Vector3::Forward());
  ExpectSameRotation(Quaternion::LookRotation(Vector3::Right()), Quaternion::AngleAxis(90, Vector3::Up()));
}

TEST(Quaternion, InverseUndoesTheRotation) {
  const Quaternion q = Quaternion::Euler(30, -70, 110);
  // Both orders are tried because quaternion products do not commute in general.
  EXPECT_TRUE(q * Quaternion::Inverse(q) == Quaternion::Identity());
  EXPECT_TRUE(Quaternion::Inverse(q) * q == Quaternion::Identity());
  const Vector3 v(1.5f, -2, 0.25f);
  ExpectNear(Quaternion::Inverse(q) * (q * v), v);
  // Not unit: still the algebraic inverse.
  const Quaternion scaled(q.x * 2, q.y * 2, q.z * 2, q.w * 2);
  EXPECT_TRUE((scaled * Quaternion::Inverse(scaled)).normalized() == Quaternion::Identity());
}

// Opposite directions leave the axis open, since any perpendicular one will do. The test therefore
// asks where the vector lands and how far it turned, not which axis was used.
TEST(Quaternion, FromToRotationTakesOneDirectionOntoTheOther) {
  struct Case {
    Vector3 from, to;
  };
  const Case cases[] = {{Vector3::Forward(), Vector3::Right()}, {Vector3::Up(), Vector3(1, 1, 1)},
                        {Vector3::Forward(), Vector3::Back()},  {Vector3::Right(), Vector3(-3, 0, 0)},
                        {Vector3(0, 2, 0), Vector3(0, 5, 0)},   {Vector3(1, 2, 3), Vector3(-1, -2, -3)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << ToText(c.from) << " -> " << ToText(c.to));
    const Quaternion q = Quaternion::FromToRotation(c.from, c.to);
    ExpectNear(q * c.from.normalized(), c.to.normalized());
    // The turn must be no larger than the angle between the vectors, which rules out extra twist
    // about the target direction.
    EXPECT_NEAR(Quaternion::Angle(Quaternion::Identity(), q), Vector3::Angle(c.from, c.to), 0.05f);
  }
  // Without a starting direction there is nothing to turn, so the identity comes back.
  EXPECT_TRUE(Quaternion::FromToRotation(Vector3::Zero(), Vector3::Up()) == Quaternion::Identity());
}

// The dot product of q and its negation is -1, so operator== tells them apart, while SameRotation
// and Angle must ignore the sign.
TEST(Quaternion, EqualityAndAngle) {
  const Quaternion q = Quaternion::Euler(10, 20, 30);
  const Quaternion negated(-q.x, -q.y, -q.z, -q.w);
  EXPECT_TRUE(q == q);
  EXPECT_FALSE(q == negated) << "operator== compares the dot product as it is";
  EXPECT_TRUE(SameRotation(q, negated));
  EXPECT_EQ(Quaternion::Angle(q, negated), 0.0f);
  // Half a degree of roll lowers the dot product to cos(0.25 degrees), about 0.9999905, and that
  // must already count as different.
  EXPECT_FALSE(q == Quaternion::Euler(10, 20, 30.5f));
  EXPECT_NEAR(Quaternion::Angle(Quaternion::Identity(), Quaternion::AngleAxis(30, Vector3::Up())), 30.0f, 0.01f);
  // The angle carries no sign: -100 degrees is reported as 100.
  EXPECT_NEAR(Quaternion::Angle(Quaternion::AngleAxis(-100, Vector3::Right()), Quaternion::Identity()), 100.0f, 0.01f);
}

// The 270 degree quaternion has w = cos(135 degrees), about -0.71, so its dot product with the
// identity is negative. A blend has to flip one end first; halfway is then -45 degrees instead of
// 135.
TEST(Quaternion, BlendsTakeTheShortWay) {
  const Quaternion from = Quaternion::Identity();
  const Quaternion quarter = Quaternion::AngleAxis(90, Vector3::Up());
  const Quaternion threeQuarter = Quaternion::AngleAxis(270, Vector3::Up());  // the same as -90
  ExpectSameRotation(Quaternion::Slerp(from, quarter, 0.5f), Quaternion::AngleAxis(45, Vector3::Up()), 1e-5f);
  ExpectSameRotation(Quaternion::Slerp(from, quarter, 0.25f), Quaternion::AngleAxis(22.5f, Vector3::Up()), 1e-5f);
  ExpectSameRotation(Quaternion::Slerp(from, threeQuarter, 0.5f), Quaternion::AngleAxis(-45, Vector3::Up()), 1e-5f);
  ExpectSameRotation(Quaternion::Lerp(from, threeQuarter, 0.5f), Quaternion::AngleAxis(-45, Vector3::Up()), 1e-5f);
  // Outside [0, 1] the clamped blends stop at an end: 3 gives the target and -1 the start.
  // SlerpUnclamped carries on, so 2 turns a quarter into a half turn.
  ExpectSameRotation(Quaternion::Slerp(from, quarter, 3.0f), quarter, 1e-5f);
  ExpectSameRotation(Quaternion::Lerp(from, quarter, -1.0f), from, 1e-5f);
  ExpectSameRotation(Quaternion::SlerpUnclamped(from, quarter, 2.0f), Quaternion::AngleAxis(180, Vector3::Up()), 1e-4f);
  // A straight blend cuts inside the unit sphere. Without renormalizing, the squared length at 0.3
  // would be about 0.88.
  EXPECT_NEAR(Quaternion::Dot(Quaternion::Lerp(from, quarter, 0.3f), Quaternion::Lerp(from, quarter, 0.3f)), 1.0f,
              1e-6f);
}

TEST(Quaternion, RotateTowardsStepsByDegreesAndLands) {
  const Quaternion from = Quaternion::Identity();
  const Quaternion to = Quaternion::AngleAxis(90, Vector3::Up());
  const Quaternion step = Quaternion::RotateTowards(from, to, 30);
  EXPECT_NEAR(Quaternion::Angle(from, step), 30.0f, 0.05f);
  EXPECT_NEAR(Quaternion::Angle(step, to), 60.0f, 0.05f);
  // A step longer than the 90 degrees left must return the target itself, not a rounded neighbour,
  // so that callers can test for arrival.
  EXPECT_TRUE(ExactlyEqual(Quaternion::RotateTowards(from, to, 100), to));
  // With no angle left, the step has no fraction to work with (5 / 0), so the target has to come
  // back unchanged.
  EXPECT_TRUE(ExactlyEqual(Quaternion::RotateTowards(to, to, 5), to));
}

// A zero quaternion has no direction to scale and becomes the identity instead of dividing by
// zero. ToAngleAxis returns a unit axis, so (0, 0, -2) comes back as (0, 0, -1).
TEST(Quaternion, NormalizeAndAngleAxis) {
  EXPECT_TRUE(ExactlyEqual(Quaternion::Normalize(Quaternion(0, 0, 0, 0)), Quaternion::Identity()));
  EXPECT_TRUE(Quaternion(0, 0, 0, 2).normalized() == Quaternion::Identity());
  float degrees = 0;
  Vector3 axis;
  Quaternion::AngleAxis(75, Vector3(0, 0, -2)).ToAngleAxis(degrees, axis);
  EXPECT_NEAR(degrees, 75.0f, 1e-3f);
  ExpectNear(axis, Vector3::Back());
  // The axis is left unchecked here, because a turn of 0 degrees fits any axis.
  Quaternion::Identity().ToAngleAxis(degrees, axis);
  EXPECT_EQ(degrees, 0.0f);
  EXPECT_EQ(ToText(Quaternion::Identity()), "(0.0, 0.0, 0.0, 1.0)");
}

}  // namespace
}  // namespace engine
