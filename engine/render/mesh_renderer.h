#pragma once
// Draws the mesh of the MeshFilter on its object with its material.
#include <cstdint>

#include "engine/render/mesh_filter.h"
#include "engine/render/renderer.h"
#include "engine/scene/ref.h"

namespace engine {

class MeshRenderer : public Renderer {
 public:
  bool GetWorldBounds(Bounds& out) const override;
  void Submit(RenderContext& context) const override;

  // Local to world, cached while the transform and the mesh stay the same.
  const Matrix4x4& localToWorld() const;

 private:
  const Mesh* CurrentMesh() const;
  void Refresh() const;

  mutable Ref<MeshFilter> filter_;
  mutable const Mesh* cachedMesh_ = nullptr;
  mutable std::uint64_t cachedMeshVersion_ = ~0ull;
  mutable std::uint64_t cachedPose_ = ~0ull;
  mutable Matrix4x4 model_;
  mutable Bounds worldBounds_;
};

// World box around a local box carried by an affine matrix.
Bounds TransformBounds(const Matrix4x4& m, const Bounds& local);

}  // namespace engine
