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
      MarkLayout();
    ++version_;
  }
  void SetTriangles(std::vector<int> triangles) {
    triangles_ = std::move(triangles);
    dirty_.streams |= kMeshTriangles;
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

  // Smooth vertex normals: each vertex gets the angle-weighted average of the faces that use it, so a
  // cube built with separate vertices per face has flat faces and a shared-vertex sphere is smooth.
  void RecalculateNormals();

  // ---- GPU copy bookkeeping (used by the render backend) ----
  const MeshDirty& dirty() const { return dirty_; }
  // The GPU copy is up to date: forget what was edited.
  void ClearDirty() const { dirty_ = MeshDirty{false, 0, 0, 0}; }
  mutable BackendSlot backendSlot;

 private:
  void MarkLayout() { dirty_.layout = true; }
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
};

}  // namespace engine
