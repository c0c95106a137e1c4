/*
 * Turns a shared mesh into a Bullet shape: a convex hull for bodies and convex colliders, a
 * triangle mesh otherwise. The scale is multiplied into the points, so a shape fits one scale
 * only. Large meshes can feed the hull with a sample of vertex indices, cached between builds in
 * mutable members because CreateShape() is const. SetMesh() bumps a revision that goes into the
 * shape key, which makes the key differ even when the same pointer is assigned again.
 */
#include "engine/physics/mesh_collider.h"

#include <BulletCollision/CollisionShapes/btShapeHull.h>

#include <algorithm>
#include <cstdint>
#include <utility>

#include "engine/core/log.h"
#include "engine/physics/bullet_glue.h"
#include "engine/scene/scene_object.h"

namespace engine {

namespace {

// A triangle-mesh shape that owns the triangles it points at.
class OwningTriangleMeshShape : public btBvhTriangleMeshShape {
 public:
  // The base is initialised before mesh_, so it takes the raw pointer while the parameter still
  // owns the triangles. Bullet does not own the mesh it is given, hence the member that keeps it
  // alive as long as the shape.
  OwningTriangleMeshShape(std::unique_ptr<btTriangleMesh> mesh)
      : btBvhTriangleMeshShape(mesh.get(), true), mesh_(std::move(mesh)) {}

 private:
  std::unique_ptr<btTriangleMesh> mesh_;
};

constexpr float kHullMargin = 0.01f;  // m; Bullet adds it around the hull

// About `target` vertices spread over the mesh: a grid over its bounds, as fine as keeps the number of
// occupied cells within the target, and in each cell the vertex farthest from the centre.
std::vector<int> SampleVertices(const std::vector<Vector3>& positions, int target) {
  // Needs at least one position; CreateShape() has returned before this for an empty mesh.
  Vector3 lo = positions[0], hi = positions[0];
  for (const Vector3& p : positions) lo = Vector3::Min(lo, p), hi = Vector3::Max(hi, p);
  const Vector3 centre = (lo + hi) * 0.5f, size = hi - lo;
  // The floor of 1e-6 keeps the cell size above zero when all vertices coincide.
  const float longest = std::max({size.x, size.y, size.z, 1e-6f});
  std::vector<int> best;
  std::vector<std::pair<std::uint64_t, int>> cells(positions.size());
  // The grid doubles in fineness each round, and each round picks one vertex per occupied cell.
  for (int n = 1; n <= 1024; n *= 2) {
    const float cell = longest / static_cast<float>(n);
    auto index = [&](float v, float from) {
      // The clamp puts a vertex on the upper bound into the last cell: with n = 4, cells of 2 m
      // and an offset of 8 m, the division gives 4 and the index becomes 3.
      return static_cast<std::uint64_t>(std::min(static_cast<float>(n - 1), std::max(0.0f, (v - from) / cell)));
    };
    for (size_t i = 0; i < positions.size(); ++i) {
      const Vector3& p = positions[i];
      // An index is at most 1023, below the factor 2048, so the three never overlap and each cell
      // has its own key.
      const std::uint64_t key = (index(p.x, lo.x) * 2048 + index(p.y, lo.y)) * 2048 + index(p.z, lo.z);
      cells[i] = {key, static_cast<int>(i)};
    }
    // Sorting brings the vertices of a cell together, so one pass over the runs of equal keys
    // visits each cell once.
    std::sort(cells.begin(), cells.end());
    std::vector<int> picked;
    for (size_t i = 0; i < cells.size();) {
      size_t j = i;
      int far = cells[i].second;
      for (; j < cells.size() && cells[j].first == cells[i].first; ++j)
        if ((positions[static_cast<size_t>(cells[j].second)] - centre).sqrMagnitude() >
            (positions[static_cast<size_t>(far)] - centre).sqrMagnitude())
          far = cells[j].second;
      picked.push_back(far);
      i = j;
    }
    // A grid that overshoots is dropped for the coarser one before it. With a target of 50 and
    // rounds giving 1, 8, 40 and 160 picks, the 40 are returned. The first round is kept in any
    // case, so the result is never empty.
    if (!best.empty() && static_cast<int>(picked.size()) > target) break;
    best = std::move(picked);
    if (static_cast<int>(best.size()) >= target) break;
  }
  return best;
}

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

// The result is newly allocated and handed over as a raw pointer, so the caller takes ownership.
// Null means there is nothing to collide with.
btCollisionShape* MeshCollider::CreateShape(const Vector3& scale, bool onBody) const {
  if (!mesh_ || mesh_->positions().empty()) return nullptr;
  const std::vector<Vector3>& positions = mesh_->positions();
  if (onBody || convex) {
    auto hull = std::make_unique<btConvexHullShape>();
    if (hullSampleVertices > 0 && static_cast<int>(positions.size()) > hullSampleVertices) {
      // Two pointers share an owner when neither orders before the other. Unlike comparing
      // addresses, this does not mistake a new mesh at a reused address for the old one. The
      // vertex count must match too, or cached indices could run past the end.
      const bool same = !sampleOf_.owner_before(mesh_) && !mesh_.owner_before(sampleOf_) && !sampleOf_.expired() &&
                        sampleVertexCount_ == static_cast<int>(positions.size()) && sampleTarget_ == hullSampleVertices;
      if (!same) {
        sample_ = SampleVertices(positions, hullSampleVertices);
        sampleOf_ = mesh_;
        sampleVertexCount_ = static_cast<int>(positions.size());
        sampleTarget_ = hullSampleVertices;
      }
      // The sample holds indices, not points, so a rebuild reads the positions as they are now.
      // Passing false puts off the bounds update until recalcLocalAabb() below.
      for (int i : sample_)
        hull->addPoint(detail::ToBt(Vector3::Scale(positions[static_cast<size_t>(i)], scale)), false);
    } else {
      for (const Vector3& p : positions) hull->addPoint(detail::ToBt(Vector3::Scale(p, scale)), false);
    }
    hull->recalcLocalAabb();
    hull->setMargin(kHullMargin);
    // Counts the points added, including those inside the hull, so a dense mesh with a simple
    // outline is reduced as well.
    if (maxHullVertices > 0 && hull->getNumPoints() > maxHullVertices) {
      btShapeHull reduced(hull.get());
      reduced.buildHull(kHullMargin);
      auto simple = std::make_unique<btConvexHullShape>();
      // The vertices belong to the temporary reducer, so they are copied into a hull of their own.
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
  // One or two indices left over at the end do not make a triangle and are ignored.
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
