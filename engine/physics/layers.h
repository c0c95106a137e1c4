#pragma once
// Layers: 32 per project, named by index. Every scene object has one (SceneObject::layer()); its
// colliders collide, trigger and are hit by queries according to it.
//   LayerMask      a set of layers as bits (bit i = layer i)
//   Layers         the names of the layers, one table per runtime (Layers::Of)
//   CollisionMatrix  which layer pairs collide; one per physics world (scene), default all
#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

class Runtime;

struct LayerMask {
  std::uint32_t value = 0;

  constexpr LayerMask() = default;
  constexpr explicit LayerMask(std::uint32_t bits) : value(bits) {}

  static constexpr LayerMask Everything() { return LayerMask(0xFFFFFFFFu); }
  static constexpr LayerMask Nothing() { return LayerMask(0u); }
  // The mask of one layer; out-of-range layers give an empty mask.
  static constexpr LayerMask Of(int layer) { return LayerMask(layer >= 0 && layer < 32 ? 1u << layer : 0u); }

  constexpr bool Contains(int layer) const { return layer >= 0 && layer < 32 && (value >> layer) & 1u; }
  constexpr LayerMask With(int layer) const { return LayerMask(value | Of(layer).value); }
  constexpr LayerMask Without(int layer) const { return LayerMask(value & ~Of(layer).value); }
  constexpr bool empty() const { return value == 0; }

  friend constexpr LayerMask operator|(LayerMask a, LayerMask b) { return LayerMask(a.value | b.value); }
  friend constexpr LayerMask operator&(LayerMask a, LayerMask b) { return LayerMask(a.value & b.value); }
  friend constexpr LayerMask operator~(LayerMask a) { return LayerMask(~a.value); }
  friend constexpr bool operator==(LayerMask a, LayerMask b) { return a.value == b.value; }
};

class Layers {
 public:
  static constexpr int kCount = 32;
  static constexpr int kDefault = 0;
  static constexpr int kTransparentFX = 1;
  static constexpr int kIgnoreRaycast = 2;
  static constexpr int kWater = 4;
  static constexpr int kUI = 5;

  // The runtime's table, made with the built-in names on first use.
  static Layers& Of(Runtime& runtime);

  Layers();

  // -1 for a name no layer has.
  int NameToLayer(std::string_view name) const;
  // Empty for an unnamed or out-of-range layer.
  std::string LayerToName(int layer) const;
  // Content names its own layers (6..31, and 3). The built-in names cannot be changed; an empty name
  // clears a content name. False (with a log line) when refused.
  bool SetLayerName(int layer, std::string name);
  // Mask of the named layers; unknown names are logged and skipped.
  LayerMask GetMask(std::initializer_list<std::string_view> names) const;
  // Back to only the built-in names (content reloads).
  void ResetNames();

 private:
  std::array<std::string, kCount> names_;
};

// Every layer except "Ignore Raycast": what queries hit when no mask is given.
inline constexpr LayerMask kDefaultRaycastLayers = ~LayerMask::Of(Layers::kIgnoreRaycast);

// Symmetric: ignoring (a, b) also ignores (b, a).
class CollisionMatrix {
 public:
  void SetIgnore(int a, int b, bool ignore);
  bool Ignores(int a, int b) const;
  // Layers that `layer` collides with.
  LayerMask CollidesWith(int layer) const;
  bool anyIgnored() const;

 private:
  std::uint32_t rows_[32] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu,
                             0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu,
                             0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu,
                             0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu,
                             0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
};

}  // namespace engine
