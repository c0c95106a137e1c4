#pragma once
// 4x4 float matrix, column-major: element (row r, column c) is m[c * 4 + r], so the 16 floats can be
// uploaded to GL as they are (glUniformMatrix4fv with transpose = GL_FALSE). Vectors are columns:
// M * v, and A * B applies B first.
//
// Camera conventions for the renderer:
// - View space is the camera's local space and stays left-handed like the world: x right, y up,
//   the camera looks along +z. The view matrix is the inverse of the camera's TRS (see LookAt).
// - Perspective and Ortho map view space to GL clip space: after the divide by w, x and y lie in
//   [-1, 1] (right and up positive) and depth is -1 at the near plane and +1 at the far plane.
//   NDC is left-handed too, so no axis flip is needed anywhere between world and clip space.
#include <string>

#include "engine/core/quaternion.h"
#include "engine/core/vector3.h"
#include "engine/core/vector4.h"

namespace engine {

struct Matrix4x4 {
  // Identity unless set otherwise.
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

  static constexpr Matrix4x4 Identity() { return {}; }
  static constexpr Matrix4x4 Zero() {
    Matrix4x4 z;
    for (float& v : z.m) v = 0.0f;
    return z;
  }

  constexpr float& operator()(int row, int col) { return m[col * 4 + row]; }
  constexpr float operator()(int row, int col) const { return m[col * 4 + row]; }

  constexpr Vector4 GetColumn(int c) const { return {m[c * 4], m[c * 4 + 1], m[c * 4 + 2], m[c * 4 + 3]}; }
  constexpr Vector4 GetRow(int r) const { return {m[r], m[4 + r], m[8 + r], m[12 + r]}; }
  constexpr void SetColumn(int c, const Vector4& v) {
    m[c * 4] = v.x, m[c * 4 + 1] = v.y, m[c * 4 + 2] = v.z, m[c * 4 + 3] = v.w;
  }
  constexpr void SetRow(int r, const Vector4& v) { m[r] = v.x, m[4 + r] = v.y, m[8 + r] = v.z, m[12 + r] = v.w; }

  // Full transform with the divide by w (projection matrices).
  Vector3 MultiplyPoint(const Vector3& p) const;
  // Affine transform: ignores the bottom row, no divide (TRS and view matrices).
  constexpr Vector3 MultiplyPoint3x4(const Vector3& p) const {
    return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
  }
  // Direction: rotation and scale only, no translation.
  constexpr Vector3 MultiplyVector(const Vector3& v) const {
    return {m[0] * v.x + m[4] * v.y + m[8] * v.z, m[1] * v.x + m[5] * v.y + m[9] * v.z,
            m[2] * v.x + m[6] * v.y + m[10] * v.z};
  }

  constexpr Matrix4x4 transpose() const {
    Matrix4x4 t;
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) t.m[c * 4 + r] = m[r * 4 + c];
    return t;
  }
  float determinant() const;
  // General inverse. A singular matrix logs a warning and gives the zero matrix; use TryInverse
  // where singular input is expected (zero scale).
  Matrix4x4 inverse() const;
  bool TryInverse(Matrix4x4& out) const;
  constexpr bool IsIdentity() const {
    for (int i = 0; i < 16; ++i)
      if (m[i] != ((i % 5 == 0) ? 1.0f : 0.0f)) return false;
    return true;
  }

  // Translation column of an affine matrix.
  constexpr Vector3 GetPosition() const { return {m[12], m[13], m[14]}; }
  // Rotation of an affine matrix, from its forward and up columns (scale divides out).
  Quaternion rotation() const;
  // Lengths of the basis columns; ignores shear and sign.
  Vector3 lossyScale() const;

  static Matrix4x4 Transpose(const Matrix4x4& a) { return a.transpose(); }
  static Matrix4x4 Inverse(const Matrix4x4& a) { return a.inverse(); }

  // Translation * rotation * scale: scales first, then rotates, then moves.
  static Matrix4x4 TRS(const Vector3& position, const Quaternion& rotation, const Vector3& scale);
  static Matrix4x4 Translate(const Vector3& offset);
  static Matrix4x4 Rotate(const Quaternion& rotation);
  static Matrix4x4 Scale(const Vector3& scale);

  // Perspective projection; fovY in degrees, aspect = width / height, near and far (> 0) along +z.
  // Bad parameters log an error and give identity.
  static Matrix4x4 Perspective(float fovYDegrees, float aspect, float near, float far);
  // Orthographic projection of the view-space box [left, right] x [bottom, top] x [near, far].
  static Matrix4x4 Ortho(float left, float right, float bottom, float top, float near, float far);
  // World-to-view matrix of a camera at eye looking at target: inverse(TRS(eye, LookRotation(target - eye,
  // up), 1)). The target maps onto +z.
  static Matrix4x4 LookAt(const Vector3& eye, const Vector3& target, const Vector3& up = Vector3::Up());
};

constexpr Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b) {
  Matrix4x4 r = Matrix4x4::Zero();
  for (int c = 0; c < 4; ++c)
    for (int row = 0; row < 4; ++row) {
      float s = 0.0f;
      for (int k = 0; k < 4; ++k) s += a.m[k * 4 + row] * b.m[c * 4 + k];
      r.m[c * 4 + row] = s;
    }
  return r;
}

constexpr Vector4 operator*(const Matrix4x4& a, const Vector4& v) {
  return {a.m[0] * v.x + a.m[4] * v.y + a.m[8] * v.z + a.m[12] * v.w,
          a.m[1] * v.x + a.m[5] * v.y + a.m[9] * v.z + a.m[13] * v.w,
          a.m[2] * v.x + a.m[6] * v.y + a.m[10] * v.z + a.m[14] * v.w,
          a.m[3] * v.x + a.m[7] * v.y + a.m[11] * v.z + a.m[15] * v.w};
}

// Exact, element by element.
constexpr bool operator==(const Matrix4x4& a, const Matrix4x4& b) {
  for (int i = 0; i < 16; ++i)
    if (a.m[i] != b.m[i]) return false;
  return true;
}

// Four rows, each "(a, b, c, d)", separated by newlines.
std::string ToText(const Matrix4x4& m);

}  // namespace engine
