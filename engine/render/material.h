#pragma once
// How a surface looks: which shading it gets, how it blends, and its property values. Materials are
// shared (std::shared_ptr) between the renderers that use them; per-renderer differences go into a
// MaterialPropertyBlock.
//
// Colours are authored as they should look on screen (sRGB); the GPU lights in linear space.
// Properties every backend understands (use the ids below):
//   color (Color, white)            albedo; multiplied by the texture and the vertex colours
//   mainTexture (Texture, white)    sampled at uv * scaleOffset.xy + scaleOffset.zw
//   textureScaleOffset (Vector4)    (1, 1, 0, 0)
//   emissionColor (Color, black)    added after lighting; values above 1 glow brighter
//   smoothness (float 0..1, 0.3)    size and strength of the specular highlight
//   metallic (float 0..1, 0)        tints the highlight with the albedo and darkens the diffuse
#include <memory>
#include <string>

#include "engine/render/material_properties.h"

namespace engine {

enum class ShaderKind {
  Lit,    // sun, point and spot lights, ambient, shadows, fog
  Unlit,  // colour x texture x vertex colour, fog only
};

enum class BlendMode {
  Opaque,
  Transparent,  // alpha blended, drawn back to front after the opaque pass (glass, smoke)
  Additive,     // adds light (sparks, headlight glow)
};

enum class CullMode { Back, Front, Off };

namespace render_queue {
inline constexpr int kBackground = 1000;
inline constexpr int kOpaque = 2000;
inline constexpr int kTransparent = 3000;
inline constexpr int kOverlay = 4000;
// Queues from here on are sorted back to front and drawn without depth writes.
inline constexpr int kFirstTransparent = 2500;
}  // namespace render_queue

class Material {
 public:
  static constexpr int kColor = MaterialProperties::PropertyToId("color");
  static constexpr int kMainTexture = MaterialProperties::PropertyToId("mainTexture");
  static constexpr int kTextureScaleOffset = MaterialProperties::PropertyToId("textureScaleOffset");
  static constexpr int kEmissionColor = MaterialProperties::PropertyToId("emissionColor");
  static constexpr int kSmoothness = MaterialProperties::PropertyToId("smoothness");
  static constexpr int kMetallic = MaterialProperties::PropertyToId("metallic");

  std::string name;
  ShaderKind shader = ShaderKind::Lit;
  BlendMode blend = BlendMode::Opaque;
  CullMode cull = CullMode::Back;
  // -1: from the blend mode (kOpaque or kTransparent). Lower queues draw first.
  int renderQueue = -1;
  // Pulls the surface towards the camera in depth so decals (skid marks, road paint) win over the
  // surface under them; in GL polygon-offset units, negative = closer.
  float depthBias = 0.0f;
  MaterialProperties properties;

  Material() = default;
  explicit Material(std::string name_, ShaderKind shader_ = ShaderKind::Lit)
      : name(std::move(name_)), shader(shader_) {}

  // Lit, opaque, the given colour.
  static std::shared_ptr<Material> Lit(const Color& color, std::string name = "Lit");
  static std::shared_ptr<Material> Unlit(const Color& color, std::string name = "Unlit");
  // Lit and alpha blended (glass): the colour's alpha is the opacity.
  static std::shared_ptr<Material> Glass(const Color& color, std::string name = "Glass");
  // Unlit, alpha blended or additive, with the soft disc sprite: particles.
  static std::shared_ptr<Material> Particle(BlendMode blend = BlendMode::Transparent, std::string name = "Particle");

  int queue() const;
  bool isTransparent() const { return queue() >= render_queue::kFirstTransparent; }

  // The common properties.
  Color color() const { return properties.GetColor(kColor, Color::White()); }
  void SetColor(const Color& c) { properties.SetColor(kColor, c); }
  const std::shared_ptr<Texture>& mainTexture() const { return properties.GetTexture(kMainTexture); }
  void SetMainTexture(std::shared_ptr<Texture> t) { properties.SetTexture(kMainTexture, std::move(t)); }
  void SetFloat(std::string_view name_, float v) { properties.SetFloat(name_, v); }
  void SetColor(std::string_view name_, const Color& c) { properties.SetColor(name_, c); }
  float GetFloat(std::string_view name_, float fallback = 0.0f) const { return properties.GetFloat(name_, fallback); }
  Color GetColor(std::string_view name_, const Color& fallback = Color::White()) const {
    return properties.GetColor(name_, fallback);
  }
};

}  // namespace engine
