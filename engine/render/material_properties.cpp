/*
 * Keeps shader values in a flat list with at most one entry per id, whatever the type. The setters
 * go through Slot, which finds or appends the entry and stamps its type; the readers go through
 * Find and accept the entry only if that type matches. Setting an id as another type therefore
 * hides the old value from its former getter.
 */
#include "engine/render/material_properties.h"

#include "engine/core/log.h"

namespace engine {

const MaterialProperties::Entry* MaterialProperties::Find(int id) const {
  for (const Entry& e : entries_)
    if (e.id == id) return &e;
  return nullptr;
}

MaterialProperties::Entry& MaterialProperties::Slot(int id, PropertyType type) {
  for (Entry& e : entries_)
    if (e.id == id) {
      // A slot that changes type gives up its texture reference, so a float or colour entry does
      // not keep an old texture alive.
      if (e.type != type) e.texture.reset();
      e.type = type;
      return e;
    }
  entries_.push_back(Entry{id, type, {}, nullptr});
  return entries_.back();
}

void MaterialProperties::SetFloat(int id, float value) {
  Slot(id, PropertyType::Float).value = {value, 0, 0, 0};
}
void MaterialProperties::SetColor(int id, const Color& c) {
  Slot(id, PropertyType::Color).value = {c.r, c.g, c.b, c.a};
}
void MaterialProperties::SetVector(int id, const Vector4& v) {
  Slot(id, PropertyType::Vector).value = v;
}
void MaterialProperties::SetTexture(int id, std::shared_ptr<Texture> t) {
  Slot(id, PropertyType::Texture).texture = std::move(t);
}

bool MaterialProperties::TryGetFloat(int id, float& out) const {
  const Entry* e = Find(id);
  if (!e || e->type != PropertyType::Float) return false;
  out = e->value.x;
  return true;
}
bool MaterialProperties::TryGetColor(int id, Color& out) const {
  const Entry* e = Find(id);
  if (!e || e->type != PropertyType::Color) return false;
  out = Color(e->value.x, e->value.y, e->value.z, e->value.w);
  return true;
}
bool MaterialProperties::TryGetVector(int id, Vector4& out) const {
  const Entry* e = Find(id);
  if (!e || e->type != PropertyType::Vector) return false;
  out = e->value;
  return true;
}

float MaterialProperties::GetFloat(int id, float fallback) const {
  // The by-value parameter doubles as the out argument: a miss leaves it untouched, so the
  // caller's fallback comes back.
  TryGetFloat(id, fallback);
  return fallback;
}
Color MaterialProperties::GetColor(int id, const Color& fallback) const {
  Color c = fallback;
  TryGetColor(id, c);
  return c;
}
Vector4 MaterialProperties::GetVector(int id, const Vector4& fallback) const {
  Vector4 v = fallback;
  TryGetVector(id, v);
  return v;
}
const std::shared_ptr<Texture>& MaterialProperties::GetTexture(int id) const {
  // A miss must still return a reference, so this empty pointer has to outlive the call.
  static const std::shared_ptr<Texture> none;
  const Entry* e = Find(id);
  return e && e->type == PropertyType::Texture ? e->texture : none;
}

}  // namespace engine
