/*
 * Checks 4x4 transforms against results worked out by other means: quaternion arithmetic, known
 * corner points, or a product that must be the identity. A shared list of poses drives the TRS and
 * inverse tests, with a tolerance per pose because rounding error grows with the size of the
 * terms. The projection and view tests fix the conventions that callers depend on: column vectors,
 * +z as forward, and depth from -1 at the near plane to +1 at the far plane. The final test chains
 * view and projection together.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/matrix4x4.h"

namespace engine {
namespace {

// The tolerance is absolute and applies per component, so callers with large coordinates need to
// pass a wider one.
void ExpectNear(const Vector3& a, const Vector3& b, float tol = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, tol) << ToText(a) << " vs " << ToText(b);
  EXPECT_NEAR(a.y, b.y, tol) << ToText(a) << " vs " << ToText(b);
  EXPECT_NEAR(a.z, b.z, tol) << ToText(a) << " vs " << ToText(b);
}

void ExpectNearIdentity(const Matrix4x4& m, float tol) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      EXPECT_NEAR(m(r, c), r == c ? 1.0f : 0.0f, tol) << "(" << r << ", " << c << ")\n" << ToText(m);
}

struct Pose {
  Vector3 position;
  Vector3 euler;
  Vector3 scale;
  float tol;  // for M * inverse(M) against identity: float rounding of the largest term
};

// A new pose needs its own tol, scaled to its largest term: the 3e-4 for z = 1200 is between two
// and three ulps.
const Pose kPoses[] = {
    {{0, 0, 0}, {0, 0, 0}, {1, 1, 1}, 1e-6f},
    {{1, 2, 3}, {10, 20, 30}, {1, 1, 1}, 1e-5f},
    {{-50, 0.5f, 1200}, {-80, 170, 5}, {2, 0.5f, 3}, 3e-4f},      // an ulp of 1200 is 1.2e-4
    {{3, -4, 5}, {90, 45, 0}, {-1, 1, 1}, 1e-5f},                 // mirrored
    {{0.1f, 0.2f, 0.3f}, {33, -66, 99}, {0.01f, 100, 1}, 3e-4f},  // scales 1e4 apart
};

TEST(Matrix4x4, LayoutIsColumnMajor) {
  const Matrix4x4 t = Matrix4x4::Translate(Vector3(1, 2, 3));
  // Element (row, column) is stored at row + 4 * column, so the x offset at (0, 3) is m[12].
  EXPECT_EQ(t.m[12], 1.0f);
  EXPECT_EQ(t.m[13], 2.0f);
  EXPECT_EQ(t.m[14], 3.0f);
  EXPECT_EQ(t(0, 3), 1.0f);
  EXPECT_TRUE(ExactlyEqual(t.GetColumn(3), Vector4(1, 2, 3, 1)));
  EXPECT_TRUE(ExactlyEqual(t.GetRow(0), Vector4(1, 0, 0, 1)));
  EXPECT_TRUE(Matrix4x4().IsIdentity());
  EXPECT_TRUE(t.transpose().transpose() == t);
  EXPECT_EQ(t.transpose()(3, 0), 1.0f);
}

TEST(Matrix4x4, TrsScalesThenRotatesThenMoves) {
  for (const Pose& p : kPoses) {
    SCOPED_TRACE(ToText(p.position));
    const Quaternion q = Quaternion::Euler(p.euler);
    const Matrix4x4 m = Matrix4x4::TRS(p.position, q, p.scale);
    const Vector3 v(0.7f, -1.3f, 2.1f);
    // The expected point is built without a matrix, by scaling, rotating and then moving, so a
    // wrong order inside TRS cannot cancel out.
    ExpectNear(m.MultiplyPoint3x4(v), p.position + q * Vector3::Scale(p.scale, v), 1e-3f);
    ExpectNear(m.MultiplyPoint(v), m.MultiplyPoint3x4(v), 1e-3f);
    // Directions ignore the position, hence no p.position on the expected side.
    ExpectNear(m.MultiplyVector(v), q * Vector3::Scale(p.scale, v), 1e-3f);
    // The rightmost factor acts first, so Scale stands last to be applied before the rotation.
    const Matrix4x4 composed = Matrix4x4::Translate(p.position) * Matrix4x4::Rotate(q) * Matrix4x4::Scale(p.scale);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(composed.m[i], m.m[i], 1e-3f) << i;
  }
}

TEST(Matrix4x4, TrsTimesInverseIsIdentity) {
  for (const Pose& p : kPoses) {
    SCOPED_TRACE(ToText(p.position));
    const Matrix4x4 m = Matrix4x4::TRS(p.position, Quaternion::Euler(p.euler), p.scale);
    // Multiplying on both sides catches an inverse that is right in one order only.
    ExpectNearIdentity(m * m.inverse(), p.tol);
    ExpectNearIdentity(Matrix4x4::Inverse(m) * m, p.tol);
    const Vector3 v(5, -6, 7);
    ExpectNear(m.inverse().MultiplyPoint3x4(m.MultiplyPoint3x4(v)), v, 2e-3f);
  }
}

TEST(Matrix4x4, ProductComposesRightToLeft) {
  const Matrix4x4 a = Matrix4x4::TRS(Vector3(1, 0, 0), Quaternion::AngleAxis(90, Vector3::Up()), Vector3::One());
  const Matrix4x4 b = Matrix4x4::Translate(Vector3(0, 0, 5));
  // b moves the origin to (0, 0, 5); a yaws that onto (5, 0, 0) and adds (1, 0, 0).
  ExpectNear((a * b).MultiplyPoint(Vector3::Zero()), Vector3(6, 0, 0));
  // Here a acts first and leaves the origin at (1, 0, 0), then b adds (0, 0, 5) without any turn.
  ExpectNear((b * a).MultiplyPoint(Vector3::Zero()), Vector3(1, 0, 5));
}

TEST(Matrix4x4, GeneralInverseOfAProjection) {
  // The bottom row of a projection is not (0, 0, 0, 1), so an inverse that assumes an affine
  // matrix would fail here. MultiplyPoint also has to divide by w for the round trip to return
  // ndc.
  const Matrix4x4 p = Matrix4x4::Perspective(60, 1.5f, 0.3f, 1000);
  ExpectNearIdentity(p * p.inverse(), 1e-4f);
  const Vector3 ndc(0.25f, -0.5f, 0.3f);
  ExpectNear(p.MultiplyPoint(p.inverse().MultiplyPoint(ndc)), ndc, 1e-4f);
}

TEST(Matrix4x4, SingularInverseWarnsAndGivesZero) {
  LogCapture cap;
  // A zero scale flattens x, so the determinant is 0 and no inverse exists.
  const Matrix4x4 flat = Matrix4x4::Scale(Vector3(0, 1, 1));
  EXPECT_TRUE(flat.inverse() == Matrix4x4::Zero());
  EXPECT_EQ(cap.Count(LogLevel::Warning), 1);
  Matrix4x4 out;
  EXPECT_FALSE(flat.TryInverse(out));
  EXPECT_EQ(cap.Count(LogLevel::Warning), 1) << "TryInverse is quiet";
  EXPECT_FLOAT_EQ(Matrix4x4::Scale(Vector3(2, 3, 4)).determinant(), 24.0f);
  // A rotation has determinant 1 and the position adds nothing, which leaves the product of the
  // scales: -1 * 2 * 1 = -2.
  EXPECT_FLOAT_EQ(Matrix4x4::TRS(Vector3(9, 9, 9), Quaternion::Euler(10, 50, 80), Vector3(-1, 2, 1)).determinant(),
                  -2.0f);
}

TEST(Matrix4x4, DecomposesRotationAndScale) {
  const Quaternion q = Quaternion::Euler(20, -130, 45);
  // The scales are all positive because a mirrored matrix can be split into rotation and scale in
  // more than one way.
  const Matrix4x4 m = Matrix4x4::TRS(Vector3(1, 2, 3), q, Vector3(2, 3, 0.5f));
  // q and -q are the same rotation, so the recovered components may differ from q in sign.
  EXPECT_TRUE(SameRotation(m.rotation(), q));
  ExpectNear(m.lossyScale(), Vector3(2, 3, 0.5f));
  ExpectNear(m.GetPosition(), Vector3(1, 2, 3));
}

TEST(Matrix4x4, PerspectiveMapsNearToMinusOneAndFarToPlusOne) {
  struct Case {
    float fov, aspect, near, far;
  };
  const Case cases[] = {{60, 16.0f / 9.0f, 0.3f, 1000}, {90, 1, 1, 10}, {30, 0.5f, 0.01f, 50}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "fov " << c.fov << " near " << c.near << " far " << c.far);
    const Matrix4x4 p = Matrix4x4::Perspective(c.fov, c.aspect, c.near, c.far);
    EXPECT_NEAR(p.MultiplyPoint(Vector3(0, 0, c.near)).z, -1.0f, 1e-5f);
    EXPECT_NEAR(p.MultiplyPoint(Vector3(0, 0, c.far)).z, 1.0f, 1e-4f);
    // Depth is not linear after the divide by z. With near 1 and far 10 the midpoint 5.5 lands at
    // about 0.82, not 0, so only the range is checked.
    const float mid = p.MultiplyPoint(Vector3(0, 0, 0.5f * (c.near + c.far))).z;
    EXPECT_GT(mid, -1.0f);
    EXPECT_LT(mid, 1.0f);
    // The top-right corner of the frustum at any depth lands on (1, 1).
    const float h = std::tan(c.fov * math::kDeg2Rad * 0.5f);
    for (float z : {c.near, 2.0f * c.near, c.far}) {
      // h is half the frustum's height at depth 1, and aspect widens x only, so fov is the
      // vertical angle. At fov 90, h is 1 and the corner at depth 2 is (2, 2, 2), which the divide
      // brings to (1, 1).
      const Vector3 ndc = p.MultiplyPoint(Vector3(h * z * c.aspect, h * z, z));
      EXPECT_NEAR(ndc.x, 1.0f, 1e-4f);
      EXPECT_NEAR(ndc.y, 1.0f, 1e-4f);
    }
  }
}

TEST(Matrix4x4, PerspectiveRejectsBadParameters) {
  LogCapture cap;
  // With near at 0 every depth would map to the same value. Each rejected call returns the
  // identity and logs one error, hence the count of 3 below.
  EXPECT_TRUE(Matrix4x4::Perspective(60, 1, 0, 100).IsIdentity());
  EXPECT_TRUE(Matrix4x4::Perspective(60, 1, 10, 5).IsIdentity());
  EXPECT_TRUE(Matrix4x4::Perspective(0, 1, 0.1f, 5).IsIdentity());
  EXPECT_EQ(cap.Count(LogLevel::Error), 3);
}

TEST(Matrix4x4, OrthoMapsTheBoxOntoTheCube) {
  const Matrix4x4 o = Matrix4x4::Ortho(-4, 6, -1, 3, 0.5f, 20);
  ExpectNear(o.MultiplyPoint(Vector3(-4, -1, 0.5f)), Vector3(-1, -1, -1), 1e-5f);
  ExpectNear(o.MultiplyPoint(Vector3(6, 3, 20)), Vector3(1, 1, 1), 1e-5f);
  // The centre of the box is the mean of each pair of limits, for example (-4 + 6) / 2 = 1 and
  // (0.5 + 20) / 2 = 10.25.
  ExpectNear(o.MultiplyPoint(Vector3(1, 1, 10.25f)), Vector3(0, 0, 0), 1e-5f);
}

TEST(Matrix4x4, LookAtPutsTheTargetOnPlusZ) {
  const Vector3 eye(3, 4, -10), target(-2, 1, 5);
  const Matrix4x4 view = Matrix4x4::LookAt(eye, target);
  ExpectNear(view.MultiplyPoint3x4(eye), Vector3::Zero());
  // A view matrix only turns and shifts, so the target keeps its distance from the eye, about
  // 16.09.
  ExpectNear(view.MultiplyPoint3x4(target), Vector3(0, 0, Vector3::Distance(eye, target)));
  // Right of the line of sight stays right in view space.
  const Vector3 rightward = target + (Quaternion::LookRotation(target - eye) * Vector3::Right());
  // The exact value is 1; a view mirrored in x would give -1 and still pass the two checks above.
  EXPECT_GT(view.MultiplyPoint3x4(rightward).x, 0.5f);
  const Matrix4x4 camera = Matrix4x4::TRS(eye, Quaternion::LookRotation(target - eye), Vector3::One());
  // The view undoes the camera's own pose, so their product is the identity.
  ExpectNearIdentity(view * camera, 1e-5f);
  // The whole chain: the target sits in the middle of the screen, inside the depth range.
  const Vector3 ndc = (Matrix4x4::Perspective(60, 1.5f, 0.3f, 100) * view).MultiplyPoint(target);
  EXPECT_NEAR(ndc.x, 0.0f, 1e-5f);
  EXPECT_NEAR(ndc.y, 0.0f, 1e-5f);
  // Depth 16.09 between 0.3 and 100 comes out near 0.97, close to the far end but still inside.
  EXPECT_GT(ndc.z, -1.0f);
  EXPECT_LT(ndc.z, 1.0f);
}

}  // namespace
}  // namespace engine
