/*
 * Keeps the 32 layer names and the 32 by 32 bit matrix of which layer pairs collide. Names go
 * through a linear search that also serves the duplicate test on renaming and the building of
 * masks, so a name belongs to at most one layer. The matrix stores each pair twice, once in the
 * row of either layer, which lets a reader look at a single row.
 */
#include "engine/physics/layers.h"

#include "engine/core/log.h"
#include "engine/run/runtime.h"

namespace engine {

namespace {

constexpr std::array<const char*, 6> kBuiltIn = {"Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI"};

// The range test comes first because the built-in table is shorter than the 32 layers; layer 20
// must not index it.
bool IsBuiltIn(int layer) {
  return layer >= 0 && layer < static_cast<int>(kBuiltIn.size()) && kBuiltIn[static_cast<size_t>(layer)][0];
}

}  // namespace

Layers& Layers::Of(Runtime& runtime) {
  return runtime.Services().Own<Layers>();
}

Layers::Layers() {
  ResetNames();
}

int Layers::NameToLayer(std::string_view name) const {
  // Unnamed layers hold an empty string, so without this test an empty name would match the first
  // of them.
  if (name.empty()) return -1;
  for (int i = 0; i < kCount; ++i)
    if (names_[static_cast<size_t>(i)] == name) return i;
  return -1;
}

std::string Layers::LayerToName(int layer) const {
  if (layer < 0 || layer >= kCount) return {};
  return names_[static_cast<size_t>(layer)];
}

bool Layers::SetLayerName(int layer, std::string name) {
  if (layer < 0 || layer >= kCount) {
    Log::Error("layer {0} is out of range 0..31", layer);
    return false;
  }
  if (IsBuiltIn(layer)) {
    Log::Error("layer {0} is built in as '{1}' and cannot be renamed", layer, kBuiltIn[static_cast<size_t>(layer)]);
    return false;
  }
  if (!name.empty()) {
    const int existing = NameToLayer(name);
    // Giving a layer the name it already has passes, since the layer found is the layer itself.
    if (existing >= 0 && existing != layer) {
      Log::Error("layer name '{0}' is already used by layer {1}", name, existing);
      return false;
    }
  }
  names_[static_cast<size_t>(layer)] = std::move(name);
  return true;
}

LayerMask Layers::GetMask(std::initializer_list<std::string_view> names) const {
  LayerMask mask;
  for (std::string_view n : names) {
    const int layer = NameToLayer(n);
    if (layer < 0)
      Log::Warning("no layer named '{0}'", n);
    else
      mask = mask.With(layer);
  }
  return mask;
}

void Layers::ResetNames() {
  for (size_t i = 0; i < names_.size(); ++i) names_[i] = i < kBuiltIn.size() ? kBuiltIn[i] : "";
}

void CollisionMatrix::SetIgnore(int a, int b, bool ignore) {
  if (a < 0 || a >= Layers::kCount || b < 0 || b >= Layers::kCount) return;
  const auto ua = static_cast<size_t>(a), ub = static_cast<size_t>(b);
  if (ignore) {
    // For a = 2 and b = 5 this clears bit 5 of row 2 and bit 2 of row 5.
    rows_[ua] &= ~(1u << b);
    rows_[ub] &= ~(1u << a);
  } else {
    rows_[ua] |= 1u << b;
    rows_[ub] |= 1u << a;
  }
}

bool CollisionMatrix::Ignores(int a, int b) const {
  // An out-of-range layer counts as not ignored here, while CollidesWith() gives it an empty mask.
  if (a < 0 || a >= Layers::kCount || b < 0 || b >= Layers::kCount) return false;
  return ((rows_[static_cast<size_t>(a)] >> b) & 1u) == 0;
}

LayerMask CollisionMatrix::CollidesWith(int layer) const {
  if (layer < 0 || layer >= Layers::kCount) return LayerMask::Nothing();
  return LayerMask(rows_[static_cast<size_t>(layer)]);
}

bool CollisionMatrix::anyIgnored() const {
  for (std::uint32_t r : rows_)
    if (r != 0xFFFFFFFFu) return true;
  return false;
}

}  // namespace engine
