/*
 * Picks a material's draw queue and builds shared materials from presets. Each preset sets only
 * what differs from the Material defaults, and callers can change the result further.
 */
#include "engine/render/material.h"

namespace engine {

int Material::queue() const {
  // Any non-negative renderQueue overrides the blend mode, so an opaque material can be sorted as
  // transparent.
  if (renderQueue >= 0) return renderQueue;
  return blend == BlendMode::Opaque ? render_queue::kOpaque : render_queue::kTransparent;
}

std::shared_ptr<Material> Material::Lit(const Color& color, std::string name) {
  auto m = std::make_shared<Material>(std::move(name), ShaderKind::Lit);
  m->SetColor(color);
  return m;
}

std::shared_ptr<Material> Material::Unlit(const Color& color, std::string name) {
  auto m = std::make_shared<Material>(std::move(name), ShaderKind::Unlit);
  m->SetColor(color);
  return m;
}

std::shared_ptr<Material> Material::Glass(const Color& color, std::string name) {
  auto m = std::make_shared<Material>(std::move(name), ShaderKind::Lit);
  m->blend = BlendMode::Transparent;
  m->SetColor(color);
  m->properties.SetFloat(kSmoothness, 0.9f);
  return m;
}

std::shared_ptr<Material> Material::Particle(BlendMode blend, std::string name) {
  // Created on the first call and then shared by all particle materials.
  static const std::shared_ptr<Texture> disc = Texture::SoftDisc(64);
  auto m = std::make_shared<Material>(std::move(name), ShaderKind::Unlit);
  // Opaque would ignore the disc's soft alpha edge, so it becomes Transparent.
  m->blend = blend == BlendMode::Opaque ? BlendMode::Transparent : blend;
  m->cull = CullMode::Off;
  m->SetMainTexture(disc);
  return m;
}

}  // namespace engine
