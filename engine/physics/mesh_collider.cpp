#include "engine/physics/mesh_collider.h"

#include <BulletCollision/CollisionShapes/btShapeHull.h>

#include "engine/core/log.h"
#include "engine/physics/bullet_glue.h"
#include "engine/scene/scene_object.h"

namespace engine {

namespace {

// A triangle-mesh shape that owns the triangles it points at.
class OwningTriangleMeshShape : public btBvhTriangleMeshShape {
 public:
  OwningTriangleMeshShape(std::unique_ptr<btTriangleMesh> mesh)
      : btBvhTriangleMeshShape(mesh.get(), true), mesh_(std::move(mesh)) {}

 private:
  std::unique_ptr<btTriangleMesh> mesh_;
};

constexpr float kHullMargin = 0.01f;  // m; Bullet adds it around the hull

}  // namespace

void MeshCollider::SetMesh(std::shared_ptr<const Mesh> mesh) {
  mesh_ = std::move(mesh);
  ++revision_;
}

detail::ShapeKey MeshCollider::shapeKey() const {
  detail::ShapeKey k;
  k.values[0] = convex ? 1.0f : 0.0f;
  k.values[1] = static_cast<float>(maxHullVertices);
  k.revision = revision_;
  return k;
}

btCollisionShape* MeshCollider::CreateShape(const Vector3& scale, bool onBody) const {
  if (!mesh_ || mesh_->positions().empty()) return nullptr;
  const std::vector<Vector3>& positions = mesh_->positions();
  if (onBody || convex) {
    auto hull = std::make_unique<btConvexHullShape>();
    for (const Vector3& p : positions) hull->addPoint(detail::ToBt(Vector3::Scale(p, scale)), false);
    hull->recalcLocalAabb();
    hull->setMargin(kHullMargin);
    if (maxHullVertices > 0 && hull->getNumPoints() > maxHullVertices) {
      btShapeHull reduced(hull.get());
      reduced.buildHull(kHullMargin);
      auto simple = std::make_unique<btConvexHullShape>();
      for (int i = 0; i < reduced.numVertices(); ++i) simple->addPoint(reduced.getVertexPointer()[i], false);
      simple->recalcLocalAabb();
      simple->setMargin(kHullMargin);
      hull = std::move(simple);
    }
    hull->optimizeConvexHull();
    hull->setMargin(kHullMargin);
    return hull.release();
  }
  const std::vector<int>& tris = mesh_->triangles();
  auto triangles = std::make_unique<btTriangleMesh>();
  const int n = static_cast<int>(positions.size());
  int skipped = 0;
  for (size_t i = 0; i + 2 < tris.size(); i += 3) {
    const int a = tris[i], b = tris[i + 1], c = tris[i + 2];
    if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) {
      ++skipped;
      continue;
    }
    triangles->addTriangle(detail::ToBt(Vector3::Scale(positions[static_cast<size_t>(a)], scale)),
                           detail::ToBt(Vector3::Scale(positions[static_cast<size_t>(b)], scale)),
                           detail::ToBt(Vector3::Scale(positions[static_cast<size_t>(c)], scale)));
  }
  if (skipped > 0)
    Log::Error("[{0}] mesh '{1}' has {2} triangles with vertex indices out of range; skipped", object().name(),
               mesh_->name, skipped);
  if (triangles->getNumTriangles() == 0) return nullptr;
  return new OwningTriangleMeshShape(std::move(triangles));
}

}  // namespace engine
