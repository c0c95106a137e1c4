#pragma once
// The six planes of a view volume, taken from a view-projection matrix (GL clip conventions), for
// CPU culling of world-space boxes and spheres.
#include "engine/core/bounds.h"
#include "engine/core/matrix4x4.h"
#include "engine/core/vector4.h"

namespace engine {

class Frustum {
 public:
  Frustum() = default;
  explicit Frustum(const Matrix4x4& viewProjection);

  // Conservative: a box that straddles a plane counts as inside; touching counts as inside.
  bool Intersects(const Bounds& box) const;
  bool Intersects(const Vector3& center, float radius) const;
  bool Contains(const Vector3& point) const { return Intersects(point, 0.0f); }

  // left, right, bottom, top, near, far; xyz the inward unit normal, w the offset.
  const Vector4& plane(int i) const { return planes_[i]; }

 private:
  Vector4 planes_[6];
};

}  // namespace engine
