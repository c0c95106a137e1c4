#pragma once
#include "engine/physics/collider.h"

namespace engine {

// A capsule: a cylinder with hemispherical ends along one local axis.
class CapsuleCollider : public Collider {
 public:
  Vector3 center;       // in the object's local space (m, scaled by the object)
  float radius = 0.5f;  // m, scaled by the larger of the two scale axes across `direction`
  float height = 2.0f;  // total length including both caps (m, scaled along `direction`); at least 2 * radius
  int direction = 1;    // local axis of the capsule: 0 = x, 1 = y, 2 = z

 private:
  btCollisionShape* CreateShape(const Vector3& scale, bool onBody) const override;
  detail::ShapeKey shapeKey() const override;
  Vector3 shapeOffset() const override { return center; }
};

}  // namespace engine
