#pragma once
#include "engine/physics/collider.h"

namespace engine {

// A sphere; a non-uniformly scaled object scales it by its largest scale axis.
class SphereCollider : public Collider {
 public:
  Vector3 center;       // in the object's local space (m, scaled by the object)
  float radius = 0.5f;  // m, scaled by the object's largest scale axis

 private:
  btCollisionShape* CreateShape(const Vector3& scale, bool onBody) const override;
  detail::ShapeKey shapeKey() const override;
  Vector3 shapeOffset() const override { return center; }
};

}  // namespace engine
