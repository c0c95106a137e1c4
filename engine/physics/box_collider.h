#pragma once
#include "engine/physics/collider.h"

namespace engine {

// An oriented box.
class BoxCollider : public Collider {
 public:
  Vector3 center;                 // in the object's local space (m, scaled by the object)
  Vector3 size = Vector3::One();  // edge lengths in the object's local space (m, scaled by the object)

 private:
  btCollisionShape* CreateShape(const Vector3& scale, bool onBody) const override;
  detail::ShapeKey shapeKey() const override;
  Vector3 shapeOffset() const override { return center; }
};

}  // namespace engine
