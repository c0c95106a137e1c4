#pragma once
// Triangle geometry shared by physics (mesh colliders) and rendering: positions and triangle indices,
// plus the optional vertex streams rendering reads (normals, uvs, colours).
//
// Users of a mesh (a mesh collider, a renderer) snapshot it when it is assigned to them. Every
// change bumps version(), so a user can tell that its snapshot is stale; a mesh collider rebuilds
// its shape when the mesh is assigned again (see MeshCollider::SetMesh).
//
// Rendering keeps a GPU copy and brings it up to date before drawing. Edits record what they touched
// (dirty()): an in-place edit of a vertex range re-uploads only that range of the streams it touched,
// so a car body crumpling a few hundred vertices a frame does not re-send the whole mesh.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/bounds.h"
#include "engine/core/color.h"
#include "engine/core/vector2.h"
#include "engine/core/vector3.h"

namespace engine {

// Opaque data a render backend hangs on a resource (its GPU buffers); released with the resource.
// Copying a resource never copies it: a copy gets its own GPU data.
struct BackendSlot {
  std::shared_ptr<void> data;
  BackendSlot() = default;
  BackendSlot(const BackendSlot&) {}
  BackendSlot& operator=(const BackendSlot&) { return *this; }
  BackendSlot(BackendSlot&&) noexcept {}
  BackendSlot& operator=(BackendSlot&&) noexcept { return *this; }
};

// Vertex streams of a mesh, as bits.
enum MeshStream : std::uint32_t {
  kMeshPositions = 1u << 0,
  kMeshNormals = 1u << 1,
  kMeshUVs = 1u << 2,
  kMeshColors = 1u << 3,
  kMeshTriangles = 1u << 4,
};

// What changed since the GPU copy was last brought up to date.
struct MeshDirty {
  bool layout = true;         // vertex count or the set of streams changed: upload everything again
  std::uint32_t streams = 0;  // MeshStream bits edited in place
  int vertexBegin = 0;        // edited vertex range [vertexBegin, vertexEnd) of those streams
  int vertexEnd = 0;
  bool any() const { return layout || streams != 0; }
};

class Mesh {
 public:
  std::string name;

  Mesh() = default;
  Mesh(std::vector<Vector3> positions, std::vector<int> triangles)
      : positions_(std::move(positions)), triangles_(std::move(triangles)) {}

  // Vertex positions in the mesh's local space (m).
  const std::vector<Vector3>& positions() const { return positions_; }
  // Three vertex indices per triangle, clockwise seen from the front (left-handed world).
  const std::vector<int>& triangles() const { return triangles_; }
  int vertexCount() const { return static_cast<int>(positions_.size()); }
  int triangleCount() const { return static_cast<int>(triangles_.size() / 3); }

  void SetPositions(std::vector<Vector3> positions) {
    const bool sameCount = positions.size() == positions_.size();
    positions_ = std::move(positions);
    if (sameCount)
      MarkRange(kMeshPositions, 0, vertexCount());
    else
      MarkLayout(), ForgetTopology();
    normalsCurrent_ = false;
    ++version_;
  }
  void SetTriangles(std::vector<int> triangles) {
    triangles_ = std::move(triangles);
    dirty_.streams |= kMeshTriangles;
    ForgetTopology();
    ++version_;
  }
  // Moves one vertex; an index out of range is ignored.
  void SetPosition(int index, const Vector3& position) {
    if (index < 0 || index >= vertexCount()) return;
    positions_[static_cast<size_t>(index)] = position;
    MarkRange(kMeshPositions, index, index + 1);
    ++version_;
  }
  void Clear() {
    positions_.clear();
    triangles_.clear();
    normals_.clear();
    uvs_.clear();
    colors_.clear();
    MarkLayout();
    ForgetTopology();
    ++version_;
  }

  // Box around all positions (zero-sized at the origin for an empty mesh). Cached until the next edit.
  Bounds bounds() const {
    if (boundsVersion_ != version_ + 1) RecalculateBounds();
    return bounds_;
  }
  // Computes the box now (bounds() otherwise does it on first use after an edit).
  void RecalculateBounds() const;

  // Bumped on every change.
  std::uint64_t version() const { return version_; }

  // ---- Rendering streams. Empty, or one entry per vertex; a stream of another length is refused
  // with an error and the old one kept. ----
  const std::vector<Vector3>& normals() const { return normals_; }
  const std::vector<Vector2>& uvs() const { return uvs_; }
  // Multiplied into the material colour.
  const std::vector<Color>& colors() const { return colors_; }
  void SetNormals(std::vector<Vector3> normals);
  void SetUVs(std::vector<Vector2> uvs);
  void SetColors(std::vector<Color> colors);

  // In-place edits of a run of vertices starting at `start`; a run that does not fit is refused with
  // an error. Only this range is re-uploaded.
  void SetPositions(int start, std::span<const Vector3> positions);
  void SetNormals(int start, std::span<const Vector3> normals);
  void SetColors(int start, std::span<const Color> colors);

  // Smooth vertex normals: each vertex gets the area-weighted average of the faces that use it (each
  // triangle adds its unnormalised cross product to its three vertices, normalised once per vertex),
  // so a cube built with separate vertices per face has flat faces and a shared-vertex sphere is
  // smooth, and a big face outweighs a sliver next to it. Cheaper than weighting by corner angle,
  // which matters for a crumpling body; the price is that how a face is split into triangles can
  // tilt a shared vertex's normal slightly. Refreshes the per-triangle results of the partial
  // recompute below once that has been used.
  void RecalculateNormals();
  // The same normals, to the bit, after only the vertices in `moved` changed position (by in-place
  // edits) since the last recompute: only the triangles that use one of them are measured again, and
  // only their vertices' normals rewritten, as one in-place range. The first call keeps per-triangle
  // results from then on (about 16 bytes a triangle) and recomputes everything, as does any call
  // after new triangles, a new vertex count, positions replaced whole or normals set by hand, or with
  // most of the mesh moved. Indices out of range are skipped with an error; repeats are harmless.
  void RecalculateNormals(std::span<const int> moved);
  // Vertex-to-triangle adjacency, built on first use and kept until the triangles or the vertex
  // count change: the corners (triangle * 3 + corner, ascending) of vertex v are
  // vertexCorners()[vertexCornerStart()[v] .. vertexCornerStart()[v + 1]). Triangles with an index
  // out of range are left out.
  const std::vector<int>& vertexCornerStart() const;
  const std::vector<int>& vertexCorners() const;

  // ---- GPU copy bookkeeping (used by the render backend) ----
  const MeshDirty& dirty() const { return dirty_; }
  // The GPU copy is up to date: forget what was edited.
  void ClearDirty() const { dirty_ = MeshDirty{false, 0, 0, 0}; }
  mutable BackendSlot backendSlot;

 private:
  void MarkLayout() { dirty_.layout = true; }
  void ForgetTopology() {
    cornerStart_.clear();
    corners_.clear();
    normalsCurrent_ = false;
  }
  void BuildTopology() const;
  bool ValidTriangle(size_t t) const;
  // Triangle t's cross product: its face normal times twice its area.
  Vector3 FaceCross(size_t t) const;
  void RecalculateAllNormals(bool keepFaces);
  void MarkRange(std::uint32_t streams, int begin, int end);
  template <typename T>
  bool SetStream(std::vector<T>& stream, std::vector<T>&& values, std::uint32_t bit, const char* what);
  template <typename T>
  bool SetStreamRange(std::vector<T>& stream, int start, std::span<const T> values, std::uint32_t bit,
                      const char* what);

  std::vector<Vector3> positions_;
  std::vector<int> triangles_;
  std::vector<Vector3> normals_;
  std::vector<Vector2> uvs_;
  std::vector<Color> colors_;
  std::uint64_t version_ = 0;
  mutable Bounds bounds_;
  mutable std::uint64_t boundsVersion_ = 0;  // version_ + 1 when bounds_ is current
  mutable MeshDirty dirty_;
  // Adjacency (see vertexCorners()), empty until first used.
  mutable std::vector<int> cornerStart_;
  mutable std::vector<int> corners_;
  // Kept once a partial normal recompute was asked for: each triangle's FaceCross as of the last
  // recompute, and stamps that visit each triangle and vertex once per partial pass.
  std::vector<Vector3> faceCross_;
  std::vector<std::uint32_t> triangleStamp_;
  std::vector<std::uint32_t> vertexStamp_;
  std::vector<int> touched_;
  std::uint32_t stamp_ = 0;
  bool normalsCurrent_ = false;  // normals_ and faceCross_ match the positions, but for moved vertices
};

}  // namespace engine
