/*
 * Inverts, decomposes and builds 4x4 transforms and projections, and prints them. The builders
 * start from the default identity and overwrite the cells they need; the perspective one starts
 * from zero, because its w must come from z alone. Both inversion methods run one double-precision
 * cofactor routine and differ in how they report a singular matrix. TRS and the view matrix get
 * their rotation part from Rotate, and rotation() goes the other way through
 * Quaternion::LookRotation. Nothing is kept between calls.
 */
#include "engine/core/matrix4x4.h"

#include <cmath>

#include "engine/core/log.h"

namespace engine {

namespace {

// Cofactor expansion in double: the float cancellation in near-singular TRS inverses is what bites.
bool InvertGeneral(const float* a, float* out) {
  // Working from a copy lets `out` be the same array as `a`. `out` is written after the
  // determinant test, so a failed call leaves it untouched.
  double m[16];
  for (int i = 0; i < 16; ++i) m[i] = a[i];
  double inv[16];
  // inv becomes the adjugate, the transposed cofactors. The index pattern suits row-major and
  // column-major storage alike, since the inverse of a transpose is the transpose of the inverse.
  inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] +
           m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
  inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] -
           m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
  inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] +
           m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
  inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] -
            m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
  inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] -
           m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
  inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] +
           m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
  inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] -
           m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
  inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] +
            m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
  inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] + m[13] * m[2] * m[7] -
           m[13] * m[3] * m[6];
  inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] -
           m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
  inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] +
            m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
  inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] -
            m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
  inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] - m[9] * m[2] * m[7] +
           m[9] * m[3] * m[6];
  inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] + m[8] * m[2] * m[7] -
           m[8] * m[3] * m[6];
  inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] - m[8] * m[1] * m[7] +
            m[8] * m[3] * m[5];
  inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] + m[8] * m[1] * m[6] -
            m[8] * m[2] * m[5];
  // Row 0 of the adjugate times column 0 of the matrix gives the determinant without computing new
  // minors.
  const double det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
  // There is no tolerance: a uniform scale of 0.001 has determinant 1e-9 and still inverts to
  // 1000. A NaN or infinite element makes the determinant non-finite and is refused here.
  if (det == 0.0 || !std::isfinite(det)) return false;
  const double invDet = 1.0 / det;
  for (int i = 0; i < 16; ++i) out[i] = static_cast<float>(inv[i] * invDet);
  return true;
}

}  // namespace

Vector3 Matrix4x4::MultiplyPoint(const Vector3& p) const {
  const Vector4 r = *this * Vector4(p, 1.0f);
  // With a Perspective matrix w is the view-space z, so a point at z = 10 is divided by 10; w must
  // not be zero. Affine matrices give w = 1, where MultiplyPoint3x4 does the same without the
  // divide.
  const float invW = 1.0f / r.w;
  return {r.x * invW, r.y * invW, r.z * invW};
}

float Matrix4x4::determinant() const {
  const Matrix4x4& a = *this;
  // Determinant of the 3x3 minor left by the given rows and columns.
  auto det3 = [&](int r0, int r1, int r2, int c0, int c1, int c2) {
    return a(r0, c0) * (a(r1, c1) * a(r2, c2) - a(r1, c2) * a(r2, c1)) -
           a(r0, c1) * (a(r1, c0) * a(r2, c2) - a(r1, c2) * a(r2, c0)) +
           a(r0, c2) * (a(r1, c0) * a(r2, c1) - a(r1, c1) * a(r2, c0));
  };
  // Expansion along row 0 with alternating signs. It runs in float, so Scale(1e-20) on three axes
  // underflows to 0 here, while TryInverse sees 1e-60 in double and succeeds.
  return a(0, 0) * det3(1, 2, 3, 1, 2, 3) - a(0, 1) * det3(1, 2, 3, 0, 2, 3) + a(0, 2) * det3(1, 2, 3, 0, 1, 3) -
         a(0, 3) * det3(1, 2, 3, 0, 1, 2);
}

bool Matrix4x4::TryInverse(Matrix4x4& out) const {
  return InvertGeneral(m, out.m);
}

Matrix4x4 Matrix4x4::inverse() const {
  Matrix4x4 r;
  if (!InvertGeneral(m, r.m)) {
    Log::Warning("Matrix4x4::inverse: matrix is singular, returning the zero matrix");
    // r is still the identity after a failure, so zero has to be returned explicitly.
    return Zero();
  }
  return r;
}

// The right column is not read, so a negative x scale leaves the result unchanged.
Quaternion Matrix4x4::rotation() const {
  const Vector3 forward(m[8], m[9], m[10]);
  const Vector3 up(m[4], m[5], m[6]);
  return Quaternion::LookRotation(forward, up);
}

// Scale(-2, 1, 1) reports (2, 1, 1), so a mirrored matrix cannot be rebuilt from position,
// rotation and this scale.
Vector3 Matrix4x4::lossyScale() const {
  return {Vector3(m[0], m[1], m[2]).magnitude(), Vector3(m[4], m[5], m[6]).magnitude(),
          Vector3(m[8], m[9], m[10]).magnitude()};
}

Matrix4x4 Matrix4x4::Translate(const Vector3& offset) {
  Matrix4x4 r;
  r.m[12] = offset.x, r.m[13] = offset.y, r.m[14] = offset.z;
  return r;
}

// Needs a unit quaternion, as nothing here normalises it. For 90 degrees about y, q = (0, 0.7071,
// 0, 0.7071), yy and wy are 1, so column 2 becomes (1, 0, 0): forward turns to the right.
Matrix4x4 Matrix4x4::Rotate(const Quaternion& q) {
  const float x2 = q.x * 2.0f, y2 = q.y * 2.0f, z2 = q.z * 2.0f;
  const float xx = q.x * x2, yy = q.y * y2, zz = q.z * z2;
  const float xy = q.x * y2, xz = q.x * z2, yz = q.y * z2;
  const float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;
  Matrix4x4 r;
  r(0, 0) = 1.0f - (yy + zz), r(0, 1) = xy - wz, r(0, 2) = xz + wy;
  r(1, 0) = xy + wz, r(1, 1) = 1.0f - (xx + zz), r(1, 2) = yz - wx;
  r(2, 0) = xz - wy, r(2, 1) = yz + wx, r(2, 2) = 1.0f - (xx + yy);
  return r;
}

Matrix4x4 Matrix4x4::Scale(const Vector3& s) {
  Matrix4x4 r;
  r.m[0] = s.x, r.m[5] = s.y, r.m[10] = s.z;
  return r;
}

Matrix4x4 Matrix4x4::TRS(const Vector3& position, const Quaternion& rotation, const Vector3& scale) {
  Matrix4x4 r = Rotate(rotation);
  // Multiplying by a scale on the right scales whole columns, which saves a full matrix product.
  // The translation column lies outside the loop and stays unscaled.
  for (int row = 0; row < 3; ++row) {
    r(row, 0) *= scale.x;
    r(row, 1) *= scale.y;
    r(row, 2) *= scale.z;
  }
  r.m[12] = position.x, r.m[13] = position.y, r.m[14] = position.z;
  return r;
}

Matrix4x4 Matrix4x4::Perspective(float fovYDegrees, float aspect, float near, float far) {
  // Written as negated comparisons so that NaN, which fails every comparison, is refused as well.
  if (!(fovYDegrees > 0.0f && fovYDegrees < 180.0f) || !(aspect > 0.0f) || !(near > 0.0f) || !(far > near)) {
    Log::Error("Matrix4x4::Perspective: bad parameters fov {0}, aspect {1}, near {2}, far {3}", fovYDegrees, aspect,
               near, far);
    return Identity();
  }
  // Cotangent of half the field of view: 90 degrees gives 1, 60 degrees about 1.732.
  const float f = 1.0f / std::tan(fovYDegrees * math::kDeg2Rad * 0.5f);
  const float depth = far - near;
  Matrix4x4 r = Zero();
  r(0, 0) = f / aspect;
  r(1, 1) = f;
  // These two terms give -1 and +1 after the divide by w. With near 1 and far 3 they are 2 and -3:
  // z = 1 gives (2 - 3) / 1 = -1, z = 3 gives (6 - 3) / 3 = 1.
  r(2, 2) = (far + near) / depth;
  r(2, 3) = -2.0f * far * near / depth;
  r(3, 2) = 1.0f;
  return r;
}

Matrix4x4 Matrix4x4::Ortho(float left, float right, float bottom, float top, float near, float far) {
  // Just the zero-width cases that would divide by zero are refused; swapped bounds pass and
  // mirror that axis.
  if (right == left || top == bottom || far == near) {
    Log::Error("Matrix4x4::Ortho: empty box [{0}, {1}] x [{2}, {3}] x [{4}, {5}]", left, right, bottom, top, near, far);
    return Identity();
  }
  Matrix4x4 r;
  // Scale and offset per axis: left 0 and right 800 give 0.0025 and -1, so x = 0 maps to -1 and x
  // = 800 to +1. The bottom row stays (0, 0, 0, 1), so w remains 1.
  r(0, 0) = 2.0f / (right - left);
  r(1, 1) = 2.0f / (top - bottom);
  r(2, 2) = 2.0f / (far - near);
  r(0, 3) = -(right + left) / (right - left);
  r(1, 3) = -(top + bottom) / (top - bottom);
  r(2, 3) = -(far + near) / (far - near);
  return r;
}

Matrix4x4 Matrix4x4::LookAt(const Vector3& eye, const Vector3& target, const Vector3& up) {
  const Quaternion q = Quaternion::LookRotation(target - eye, up);
  // Inverse of a rigid transform: transpose the rotation, rotate the negated position.
  Matrix4x4 r = Rotate(Quaternion::Inverse(q));
  // With eye (0, 0, -10) and the target at the origin the rotation is identity and t is (0, 0,
  // 10), which puts the target 10 units ahead.
  const Vector3 t = r.MultiplyVector(-eye);
  r.m[12] = t.x, r.m[13] = t.y, r.m[14] = t.z;
  return r;
}

std::string ToText(const Matrix4x4& m) {
  std::string out;
  for (int r = 0; r < 4; ++r) {
    // Rows are not contiguous in column-major storage, so they are gathered before being passed on
    // as an array.
    const float row[4] = {m(r, 0), m(r, 1), m(r, 2), m(r, 3)};
    if (r > 0) out += "\n";
    out += detail::TupleText(row, 4);
  }
  return out;
}

}  // namespace engine
