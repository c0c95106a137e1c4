#pragma once
// Mesh collider. On a static object the mesh collides as its triangles (any shape, also concave);
// on a body (or with `convex` set) it collides as the convex hull of its vertices, since moving
// bodies need convex shapes. The collider snapshots the mesh when it is assigned: after editing the
// mesh, assign it again (even the same pointer) to rebuild the shape.
#include <memory>

#include "engine/core/mesh.h"
#include "engine/physics/collider.h"

namespace engine {

class MeshCollider : public Collider {
 public:
  // Collide as the convex hull even on a static object. Bodies always use the hull.
  bool convex = false;
  // Hulls with more vertices than this are simplified (0: never).
  int maxHullVertices = 64;

  // Null clears the shape (the collider then collides with nothing).
  void SetMesh(std::shared_ptr<const Mesh> mesh);
  const std::shared_ptr<const Mesh>& mesh() const { return mesh_; }

 private:
  btCollisionShape* CreateShape(const Vector3& scale, bool onBody) const override;
  detail::ShapeKey shapeKey() const override;

  std::shared_ptr<const Mesh> mesh_;
  std::uint64_t revision_ = 0;  // bumped by every SetMesh
};

}  // namespace engine
