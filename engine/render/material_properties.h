#pragma once
// Named shader values: colours, floats, vectors and textures, looked up by name or by the id
// PropertyToId gives (hash the name once, keep the id). A Material holds one set; a
// MaterialPropertyBlock holds per-renderer overrides (each car its own paint) without a new material.
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/vector4.h"
#include "engine/render/texture.h"

namespace engine {

enum class PropertyType { Float, Color, Vector, Texture };

class MaterialProperties {
 public:
  // FNV-1a of the name; the same name always gives the same id. constexpr, so ids can be constants.
  static constexpr int PropertyToId(std::string_view name) {
    std::uint32_t h = 2166136261u;
    for (char c : name) {
      h ^= static_cast<std::uint8_t>(c);
      h *= 16777619u;
    }
    return static_cast<int>(h);
  }

  void SetFloat(int id, float value);
  void SetColor(int id, const Color& value);
  void SetVector(int id, const Vector4& value);
  void SetTexture(int id, std::shared_ptr<Texture> value);
  void SetFloat(std::string_view name, float value) { SetFloat(PropertyToId(name), value); }
  void SetColor(std::string_view name, const Color& value) { SetColor(PropertyToId(name), value); }
  void SetVector(std::string_view name, const Vector4& value) { SetVector(PropertyToId(name), value); }
  void SetTexture(std::string_view name, std::shared_ptr<Texture> value) {
    SetTexture(PropertyToId(name), std::move(value));
  }

  // The value, or `fallback` when there is no property of that name and type.
  float GetFloat(int id, float fallback = 0.0f) const;
  Color GetColor(int id, const Color& fallback = Color::White()) const;
  Vector4 GetVector(int id, const Vector4& fallback = Vector4::Zero()) const;
  const std::shared_ptr<Texture>& GetTexture(int id) const;  // empty when unset
  float GetFloat(std::string_view name, float fallback = 0.0f) const { return GetFloat(PropertyToId(name), fallback); }
  Color GetColor(std::string_view name, const Color& fallback = Color::White()) const {
    return GetColor(PropertyToId(name), fallback);
  }
  Vector4 GetVector(std::string_view name, const Vector4& fallback = Vector4::Zero()) const {
    return GetVector(PropertyToId(name), fallback);
  }
  const std::shared_ptr<Texture>& GetTexture(std::string_view name) const { return GetTexture(PropertyToId(name)); }

  // The value of that type is set (the out value untouched otherwise).
  bool TryGetFloat(int id, float& out) const;
  bool TryGetColor(int id, Color& out) const;
  bool TryGetVector(int id, Vector4& out) const;
  bool Has(int id) const { return Find(id) != nullptr; }
  bool Has(std::string_view name) const { return Has(PropertyToId(name)); }

  bool empty() const { return entries_.empty(); }
  int count() const { return static_cast<int>(entries_.size()); }
  void Clear() { entries_.clear(); }

 private:
  struct Entry {
    int id;
    PropertyType type;
    Vector4 value;  // float in x; colour as r, g, b, a
    std::shared_ptr<Texture> texture;
  };
  const Entry* Find(int id) const;
  Entry& Slot(int id, PropertyType type);

  std::vector<Entry> entries_;  // few per material: a linear scan beats a map
};

// Per-renderer overrides of material properties (see Renderer::SetPropertyBlock).
class MaterialPropertyBlock : public MaterialProperties {};

}  // namespace engine
