#pragma once
// Base of everything that draws: mesh renderers, particle systems, trails. A renderer draws while it
// is live; the RenderSystem culls its world bounds against every camera each frame, and isVisible()
// says whether any camera saw it in the last rendered frame (the same with the null backend, so game
// logic that skips work for unseen objects runs identically headless).
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/bounds.h"
#include "engine/render/frame_description.h"
#include "engine/render/material.h"
#include "engine/scene/component.h"

namespace engine {

class Runtime;

class Renderer;

enum class ShadowCasting { Off, On, ShadowsOnly };

// Where a renderer puts what it draws for one camera.
class RenderContext {
 public:
  virtual ~RenderContext() = default;
  // The camera being drawn (its matrices, position and pixel rect are filled in).
  virtual const CameraPass& pass() const = 0;
  // True while shadow casters are collected: only opaque meshes matter then.
  virtual bool shadowPass() const = 0;
  virtual void AddMesh(const Renderer& renderer, const Mesh& mesh, const Matrix4x4& model,
                       const Material* material) = 0;
  // Fresh world-space geometry for this camera, drawn with the material.
  virtual DynamicGeometry& AddDynamic(const Renderer& renderer, const Material* material) = 0;
};

class Renderer : public Component {
 public:
  std::shared_ptr<Material> material;  // none: a plain grey lit material
  ShadowCasting shadowCasting = ShadowCasting::On;
  bool receiveShadows = true;
  int sortingOrder = 0;  // among transparent draws of one queue: higher draws later, on top


  // Seen by at least one camera in the last rendered frame.
  bool isVisible() const { return visible_; }
  // World-space box around what it draws; empty at the origin when it draws nothing.
  Bounds bounds() const;

  // Per-renderer property overrides (copied in).
  void SetPropertyBlock(const MaterialPropertyBlock& block);
  void GetPropertyBlock(MaterialPropertyBlock& out) const;
  bool HasPropertyBlock() const { return hasBlock_; }
  void ClearPropertyBlock();
  const MaterialProperties* propertyBlock() const { return hasBlock_ ? &block_ : nullptr; }

  // The material draws use: `material`, or the shared default.
  const Material& materialOrDefault() const;
  static const std::shared_ptr<Material>& DefaultMaterial();

  // Live renderers of the runtime (unordered: removal swaps the last one in).
  static const std::vector<Renderer*>& allRenderers(Runtime& runtime);

  void OnEnable() override;
  void OnDisable() override;

  // ---- Used by the RenderSystem ----
  // The world bounds of this frame; false when there is nothing to draw.
  virtual bool GetWorldBounds(Bounds& out) const = 0;
  virtual void Submit(RenderContext& context) const = 0;
  void SetVisible(bool visible) { visible_ = visible; }

 private:
  MaterialPropertyBlock block_;
  bool hasBlock_ = false;
  bool visible_ = false;
  int slot_ = -1;
};

// Local-to-world matrix of a transform through its parents (exact also under rotated, scaled parents).
Matrix4x4 LocalToWorldMatrix(const Transform& transform);

}  // namespace engine
