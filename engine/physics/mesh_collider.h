#pragma once
// Mesh collider. On a static object the mesh collides as its triangles (any shape, also concave);
// on a body (or with `convex` set) it collides as the convex hull of its vertices, since moving
// bodies need convex shapes. The collider snapshots the mesh when it is assigned: after editing the
// mesh, assign it again (even the same pointer) to rebuild the shape.
#include <memory>
#include <vector>

#include "engine/core/mesh.h"
#include "engine/physics/collider.h"

namespace engine {

class MeshCollider : public Collider {
 public:
  // Collide as the convex hull even on a static object. Bodies always use the hull.
  bool convex = false;
  // Hulls with more vertices than this are simplified (0: never).
  int maxHullVertices = 64;
  // Rebuilds of the hull from the same mesh (same object and vertex count, edited in place) take only
  // about this many of its vertices, chosen at the first build: the one farthest out in each cell of
  // a grid over the mesh, so corners and outlines are kept and a dent still shows. Cheap enough to
  // rebuild a crumpling body every step; a vertex pushed out past the old hull is followed only if
  // it was chosen. 0: every vertex, every time.
  int hullSampleVertices = 0;

  // Null clears the shape (the collider then collides with nothing).
  void SetMesh(std::shared_ptr<const Mesh> mesh);
  const std::shared_ptr<const Mesh>& mesh() const { return mesh_; }

 private:
  btCollisionShape* CreateShape(const Vector3& scale, bool onBody) const override;
  detail::ShapeKey shapeKey() const override;

  std::shared_ptr<const Mesh> mesh_;
  std::uint64_t revision_ = 0;  // bumped by every SetMesh
  // The vertices hull rebuilds use (see hullSampleVertices), and the mesh they were chosen from.
  mutable std::vector<int> sample_;
  mutable std::weak_ptr<const Mesh> sampleOf_;
  mutable int sampleVertexCount_ = 0;
  mutable int sampleTarget_ = 0;
};

}  // namespace engine
