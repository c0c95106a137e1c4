/*
 * Hands a mesh and its world matrix to the render context, recomputing only what has changed.
 * Refresh compares the pose version, mesh pointer and mesh version with the cached ones, and
 * localToWorld and GetWorldBounds call it first. Submit passes the cached matrix as it stands, so
 * one of those two must have run since the transform last moved.
 */
#include "engine/render/mesh_renderer.h"

#include "engine/scene/scene_object.h"

namespace engine {

Bounds TransformBounds(const Matrix4x4& m, const Bounds& local) {
  const Vector3 c = m.MultiplyPoint3x4(local.center);
  const Vector3 e = local.extents;
  // Absolute matrix terms add up each local axis's reach whatever its sign. A unit cube (extents
  // 0.5) turned 45 degrees about y gets x and z extents of 2 * 0.707 * 0.5, about 0.707.
  const Vector3 ext(math::Abs(m(0, 0)) * e.x + math::Abs(m(0, 1)) * e.y + math::Abs(m(0, 2)) * e.z,
                    math::Abs(m(1, 0)) * e.x + math::Abs(m(1, 1)) * e.y + math::Abs(m(1, 2)) * e.z,
                    math::Abs(m(2, 0)) * e.x + math::Abs(m(2, 1)) * e.y + math::Abs(m(2, 2)) * e.z);
  Bounds b;
  b.center = c;
  b.extents = ext;
  return b;
}

const Mesh* MeshRenderer::CurrentMesh() const {
  MeshFilter* f = filter_.get();
  if (!f) {
    f = GetComponent<MeshFilter>();
    filter_ = f;
  }
  return f && f->mesh ? f->mesh.get() : nullptr;
}

void MeshRenderer::Refresh() const {
  const Mesh* mesh = CurrentMesh();
  const std::uint64_t pose = transform().poseVersion();
  const bool poseChanged = pose != cachedPose_;
  if (poseChanged) {
    model_ = LocalToWorldMatrix(transform());
    cachedPose_ = pose;
  }
  if (!mesh) {
    // The new pose is already recorded, so clearing the mesh is what forces the box to be rebuilt
    // once a mesh returns.
    cachedMesh_ = nullptr;
    return;
  }
  if (poseChanged || mesh != cachedMesh_ || mesh->version() != cachedMeshVersion_) {
    worldBounds_ = TransformBounds(model_, mesh->bounds());
    cachedMesh_ = mesh;
    cachedMeshVersion_ = mesh->version();
  }
}

const Matrix4x4& MeshRenderer::localToWorld() const {
  Refresh();
  return model_;
}

bool MeshRenderer::GetWorldBounds(Bounds& out) const {
  Refresh();
  if (!cachedMesh_ || cachedMesh_->vertexCount() == 0 || cachedMesh_->triangleCount() == 0) return false;
  out = worldBounds_;
  return true;
}

void MeshRenderer::Submit(RenderContext& context) const {
  const Mesh* mesh = CurrentMesh();
  if (!mesh) return;
  if (context.shadowPass() ? shadowCasting == ShadowCasting::Off : shadowCasting == ShadowCasting::ShadowsOnly) return;
  context.AddMesh(*this, *mesh, model_, &materialOrDefault());
}

}  // namespace engine
