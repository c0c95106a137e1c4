#include "engine/render/frustum.h"

namespace engine {

Frustum::Frustum(const Matrix4x4& m) {
  // Gribb-Hartmann: with clip = M * p, the inside of each plane is row3 +- row_i >= 0.
  const Vector4 r0 = m.GetRow(0), r1 = m.GetRow(1), r2 = m.GetRow(2), r3 = m.GetRow(3);
  planes_[0] = r3 + r0;
  planes_[1] = r3 - r0;
  planes_[2] = r3 + r1;
  planes_[3] = r3 - r1;
  planes_[4] = r3 + r2;
  planes_[5] = r3 - r2;
  for (Vector4& p : planes_) {
    const float len = p.xyz().magnitude();
    if (len > 0) p = p / len;
  }
}

bool Frustum::Intersects(const Bounds& box) const {
  for (const Vector4& p : planes_) {
    // Distance of the box centre minus the box's projected half size onto the plane normal.
    const float d = p.x * box.center.x + p.y * box.center.y + p.z * box.center.z + p.w;
    const float r = math::Abs(p.x) * box.extents.x + math::Abs(p.y) * box.extents.y + math::Abs(p.z) * box.extents.z;
    if (d + r < 0) return false;
  }
  return true;
}

bool Frustum::Intersects(const Vector3& c, float radius) const {
  for (const Vector4& p : planes_)
    if (p.x * c.x + p.y * c.y + p.z * c.z + p.w < -radius) return false;
  return true;
}

}  // namespace engine
