/*
 * Tracks the live renderers of a runtime and supplies the defaults they share. OnEnable and
 * OnDisable keep slot_ equal to the renderer's index in that list, or -1 outside it, so removal
 * needs no search.
 */
#include "engine/render/renderer.h"

#include "engine/run/runtime.h"
#include "engine/scene/transform.h"

namespace engine {

const std::vector<Renderer*>& Renderer::allRenderers(Runtime& runtime) { return runtime.Enabled<Renderer>(); }

void Renderer::OnEnable() {
  if (slot_ >= 0) return;
  auto& live = runtime().Enabled<Renderer>();
  slot_ = static_cast<int>(live.size());
  live.push_back(this);
}

void Renderer::OnDisable() {
  visible_ = false;
  if (slot_ < 0) return;
  auto& live = runtime().Enabled<Renderer>();
  Renderer* last = live.back();
  // Fills the gap with the last entry: removing slot 1 of four moves slot 3 there. When this
  // renderer is itself the last, both writes hit it, so slot_ may become -1 only afterwards.
  live[static_cast<size_t>(slot_)] = last;
  last->slot_ = slot_;
  live.pop_back();
  slot_ = -1;
}

Bounds Renderer::bounds() const {
  Bounds b;
  return GetWorldBounds(b) ? b : Bounds{};
}

void Renderer::SetPropertyBlock(const MaterialPropertyBlock& block) {
  block_ = block;
  hasBlock_ = true;
}

void Renderer::GetPropertyBlock(MaterialPropertyBlock& out) const {
  out = block_;
}

void Renderer::ClearPropertyBlock() {
  block_.Clear();
  hasBlock_ = false;
}

const std::shared_ptr<Material>& Renderer::DefaultMaterial() {
  static const std::shared_ptr<Material> m = Material::Lit(Color(0.7f, 0.7f, 0.7f, 1), "Default");
  return m;
}

const Material& Renderer::materialOrDefault() const {
  return material ? *material : *DefaultMaterial();
}

Matrix4x4 LocalToWorldMatrix(const Transform& t) {
  const Matrix4x4 local = Matrix4x4::TRS(t.localPosition(), t.localRotation(), t.localScale());
  // Recurses to the root, applying the child's matrix before its parent's.
  return t.parent() ? LocalToWorldMatrix(*t.parent()) * local : local;
}

}  // namespace engine
