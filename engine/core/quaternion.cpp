/*
 * Builds, converts and blends rotation quaternions. LookRotation makes three perpendicular axes
 * and converts them through FromBasis, or falls back to FromToRotation when the up direction gives
 * no sideways axis. Slerp and RotateTowards both reduce to SlerpUnclamped with a computed
 * fraction. Inputs with no usable length, such as a zero axis, mostly end in the identity, which
 * avoids dividing by zero. Nothing is stored between calls.
 */
#include "engine/core/quaternion.h"

#include <cmath>

namespace engine {

namespace {

constexpr double kDeg2RadD = 3.14159265358979323846 / 180.0;
constexpr double kRad2DegD = 180.0 / 3.14159265358979323846;

// Rotation matrix (rows of columns right, up, forward) to quaternion, branch on the largest diagonal
// term to keep the square root well away from zero.
Quaternion FromBasis(const Vector3& right, const Vector3& up, const Vector3& forward) {
  const double m00 = right.x, m10 = right.y, m20 = right.z;
  const double m01 = up.x, m11 = up.y, m21 = up.z;
  const double m02 = forward.x, m12 = forward.y, m22 = forward.z;
  const double trace = m00 + m11 + m22;
  double qx, qy, qz, qw;
  if (trace > 0.0) {
    // For a unit quaternion trace + 1 is 4 * qw^2, so s is 4 * qw, and a difference such as m21 -
    // m12 is 4 * qx * qw. Dividing by s leaves qx. The identity has trace 3, giving s = 4 and qw =
    // 1.
    const double s = std::sqrt(trace + 1.0) * 2.0;
    qw = 0.25 * s;
    qx = (m21 - m12) / s;
    qy = (m02 - m20) / s;
    qz = (m10 - m01) / s;
  } else if (m00 > m11 && m00 > m22) {
    // Here s is 4 * qx, and the off-diagonal sums carry the products with qx. A half turn about x
    // has diagonal (1, -1, -1), so s = 4, qx = 1 and qw = 0. The next two branches do the same for
    // qy and qz.
    const double s = std::sqrt(1.0 + m00 - m11 - m22) * 2.0;
    qw = (m21 - m12) / s;
    qx = 0.25 * s;
    qy = (m01 + m10) / s;
    qz = (m02 + m20) / s;
  } else if (m11 > m22) {
    const double s = std::sqrt(1.0 + m11 - m00 - m22) * 2.0;
    qw = (m02 - m20) / s;
    qx = (m01 + m10) / s;
    qy = 0.25 * s;
    qz = (m12 + m21) / s;
  } else {
    const double s = std::sqrt(1.0 + m22 - m00 - m11) * 2.0;
    qw = (m10 - m01) / s;
    qx = (m02 + m20) / s;
    qy = (m12 + m21) / s;
    qz = 0.25 * s;
  }
  return Quaternion::Normalize(
      Quaternion(static_cast<float>(qx), static_cast<float>(qy), static_cast<float>(qz), static_cast<float>(qw)));
}

// Wraps degrees into [0, 360), folding the -0 and the rounding-up-to-360 cases onto 0.
float WrapDegrees(double degrees) {
  double d = std::fmod(degrees, 360.0);
  // fmod keeps the sign of its input, so -90 stays -90 and becomes 270 here.
  if (d < 0.0) d += 360.0;
  float f = static_cast<float>(d);
  // A tiny negative such as -1e-9 becomes just under 360 as a double and rounds to 360 as a float.
  // Negative zero compares equal to 0, so it is replaced as well.
  if (f >= 360.0f || f == 0.0f) f = 0.0f;
  return f;
}

}  // namespace

Quaternion Quaternion::AngleAxis(float degrees, const Vector3& axis) {
  const double len = std::sqrt(static_cast<double>(axis.x) * axis.x + static_cast<double>(axis.y) * axis.y +
                               static_cast<double>(axis.z) * axis.z);
  if (len < 1e-12) return Identity();
  const double half = degrees * kDeg2RadD * 0.5;
  // Dividing by len here normalises the axis in the same step. For 90 degrees about (0, 2, 0), s
  // is 0.7071 / 2, so y comes out as 0.7071, equal to w.
  const double s = std::sin(half) / len;
  return {static_cast<float>(axis.x * s), static_cast<float>(axis.y * s), static_cast<float>(axis.z * s),
          static_cast<float>(std::cos(half))};
}

Quaternion Quaternion::Euler(float x, float y, float z) {
  const double hx = x * kDeg2RadD * 0.5, hy = y * kDeg2RadD * 0.5, hz = z * kDeg2RadD * 0.5;
  const double sx = std::sin(hx), cx = std::cos(hx);
  const double sy = std::sin(hy), cy = std::cos(hy);
  const double sz = std::sin(hz), cz = std::cos(hz);
  // qy * qx * qz expanded.
  const double qw = cy * cx * cz + sy * sx * sz;
  const double qx = cy * sx * cz + sy * cx * sz;
  const double qy = sy * cx * cz - cy * sx * sz;
  const double qz = cy * cx * sz - sy * sx * cz;
  return {static_cast<float>(qx), static_cast<float>(qy), static_cast<float>(qz), static_cast<float>(qw)};
}

Vector3 Quaternion::eulerAngles() const {
  const double n = std::sqrt(static_cast<double>(x) * x + static_cast<double>(y) * y + static_cast<double>(z) * z +
                             static_cast<double>(w) * w);
  if (n < 1e-12) return Vector3::Zero();
  // The matrix formulas below hold only for unit length, so a scaled quaternion is normalised
  // first.
  const double qx = x / n, qy = y / n, qz = z / n, qw = w / n;
  // Entries of R = Ry * Rx * Rz. Row 1 is (cx sz, cx cz, -sx); column 2 is (sy cx, -sx, cy cx).
  const double r00 = 1.0 - 2.0 * (qy * qy + qz * qz);
  const double r02 = 2.0 * (qx * qz + qw * qy);
  const double r10 = 2.0 * (qx * qy + qw * qz);
  const double r11 = 1.0 - 2.0 * (qx * qx + qz * qz);
  const double r12 = 2.0 * (qy * qz - qw * qx);
  const double r20 = 2.0 * (qx * qz - qw * qy);
  const double r22 = 1.0 - 2.0 * (qx * qx + qy * qy);
  const double cosX = std::sqrt(r10 * r10 + r11 * r11);
  // cosX is a length and so never negative, which keeps the pitch within -90 to 90 before
  // wrapping; -10 is returned as 350. atan2 also stays accurate near 90, where an arcsine of -r12
  // would not.
  const double ex = std::atan2(-r12, cosX);
  double ey, ez;
  if (cosX > 1e-6) {
    // Both arguments carry the same positive factor cosX, which cancels inside atan2.
    ey = std::atan2(r02, r22);
    ez = std::atan2(r10, r11);
  } else {
    // Gimbal lock: only y -+ z is defined; put it all in y.
    ey = std::atan2(-r20, r00);
    // With z fixed at 0 the matrix is Ry * Rx, whose first column is (cos y, 0, -sin y); that is
    // why y was read from r20 and r00.
    ez = 0.0;
  }
  return {WrapDegrees(ex * kRad2DegD), WrapDegrees(ey * kRad2DegD), WrapDegrees(ez * kRad2DegD)};
}

Quaternion Quaternion::LookRotation(const Vector3& forward, const Vector3& up) {
  const Vector3 f = forward.normalized();
  if (f.sqrMagnitude() == 0.0f) return Identity();
  // The operand order matters: up (0, 1, 0) crossed with forward (0, 0, 1) gives +x. Swapping them
  // would mirror the basis, which no quaternion can represent.
  Vector3 right = Vector3::Cross(up, f);
  if (right.sqrMagnitude() < 1e-12f) return FromToRotation(Vector3::Forward(), f);
  right = right.normalized();
  // f and right are perpendicular unit vectors, so this product needs no normalising. It replaces
  // the caller's up, which may lean towards forward.
  const Vector3 trueUp = Vector3::Cross(f, right);
  return FromBasis(right, trueUp, f);
}

Quaternion Quaternion::FromToRotation(const Vector3& from, const Vector3& to) {
  const Vector3 f = from.normalized();
  const Vector3 t = to.normalized();
  if (f.sqrMagnitude() == 0.0f || t.sqrMagnitude() == 0.0f) return Identity();
  const float d = Vector3::Dot(f, t);
  // Close to opposite directions both the cross product and 1 + d shrink to nothing, leaving the
  // general formula below no axis.
  if (d < -0.999999f) {
    // Half turn: any axis perpendicular to `from` will do.
    Vector3 axis = Vector3::Cross(Vector3::Right(), f);
    // When f lies along x the first cross product vanishes, so the y axis is tried instead.
    if (axis.sqrMagnitude() < 1e-6f) axis = Vector3::Cross(Vector3::Up(), f);
    return AngleAxis(180.0f, axis);
  }
  const Vector3 c = Vector3::Cross(f, t);
  // The cross product and 1 + d are the wanted quaternion scaled by twice the cosine of the half
  // angle, so normalising replaces any trigonometry. At 90 degrees both parts have length 1 and
  // become 0.7071.
  return Normalize(Quaternion(c.x, c.y, c.z, 1.0f + d));
}

Quaternion Quaternion::Inverse(const Quaternion& q) {
  const float n = Dot(q, q);
  if (n <= 0.0f) return Identity();
  // Dividing by the squared length makes q times its inverse the identity even when q is not unit
  // length.
  return {-q.x / n, -q.y / n, -q.z / n, q.w / n};
}

Quaternion Quaternion::Normalize(const Quaternion& q) {
  const float n = std::sqrt(Dot(q, q));
  if (n < 1e-12f) return Identity();
  return {q.x / n, q.y / n, q.z / n, q.w / n};
}

float Quaternion::Angle(const Quaternion& a, const Quaternion& b) {
  const float d = Dot(a, b);
  if (d > 0.999999f) return 0.0f;
  // The dot product is the cosine of half the angle, hence the doubling: 0.7071 gives 45, then 90
  // degrees. Min stops rounding above 1 from turning acos into NaN.
  return std::acos(math::Min(math::Abs(d), 1.0f)) * 2.0f * math::kRad2Deg;
}

Quaternion Quaternion::LerpUnclamped(const Quaternion& a, const Quaternion& b, float t) {
  // q and -q are the same rotation, so negating b when the dot is negative blends along the
  // shorter arc.
  const float sign = Dot(a, b) < 0.0f ? -1.0f : 1.0f;
  const float s = 1.0f - t;
  const float u = t * sign;
  return Normalize(Quaternion(a.x * s + b.x * u, a.y * s + b.y * u, a.z * s + b.z * u, a.w * s + b.w * u));
}

Quaternion Quaternion::Lerp(const Quaternion& a, const Quaternion& b, float t) {
  return LerpUnclamped(a, b, math::Clamp01(t));
}

Quaternion Quaternion::SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t) {
  double d = Dot(a, b);
  double sign = 1.0;
  if (d < 0.0) {
    d = -d;
    sign = -1.0;
  }
  double wa, wb;
  if (d > 0.9995) {
    // Nearly the same rotation: the sine ratio is ill-conditioned, a normalised lerp is exact enough.
    wa = 1.0 - t;
    wb = t;
  } else {
    const double theta = std::acos(d);
    const double sinTheta = std::sin(theta);
    // The weights move the angle at constant speed: with theta 60 degrees and t = 0.5 both are 0.5
    // / 0.866 = 0.577.
    wa = std::sin((1.0 - t) * theta) / sinTheta;
    wb = std::sin(t * theta) / sinTheta;
  }
  wb *= sign;
  return Normalize(Quaternion(static_cast<float>(a.x * wa + b.x * wb), static_cast<float>(a.y * wa + b.y * wb),
                              static_cast<float>(a.z * wa + b.z * wb), static_cast<float>(a.w * wa + b.w * wb)));
}

Quaternion Quaternion::Slerp(const Quaternion& a, const Quaternion& b, float t) {
  return SlerpUnclamped(a, b, math::Clamp01(t));
}

Quaternion Quaternion::RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees) {
  const float angle = Angle(from, to);
  // The zero test also protects the division below. A negative maxDegrees passes through and gives
  // a negative fraction, which turns away from `to`.
  if (angle == 0.0f || maxDegrees >= angle) return to;
  return SlerpUnclamped(from, to, maxDegrees / angle);
}

void Quaternion::ToAngleAxis(float& degrees, Vector3& axis) const {
  const Quaternion q = normalized();
  const float s = std::sqrt(math::Max(0.0f, 1.0f - q.w * q.w));
  degrees = 2.0f * std::acos(math::Clamp(q.w, -1.0f, 1.0f)) * math::kRad2Deg;
  // The vector part is too short to give a direction here. The angle is then near 0 or near 360,
  // which are the same rotation, so both are reported as 0.
  if (s < 1e-6f) {
    axis = Vector3::Right();
    if (degrees < 1e-3f || degrees > 359.999f) degrees = 0.0f;
  } else {
    axis = Vector3(q.x / s, q.y / s, q.z / s);
  }
}

std::string ToText(const Quaternion& q) {
  const float c[4] = {q.x, q.y, q.z, q.w};
  return detail::TupleText(c, 4);
}

}  // namespace engine
