/*
 * Resolves each draw item to the state it needs and folds small meshes of equal state into shared
 * world-space vertex and index buffers. Each Build method sorts its items into groups and hands
 * them to EmitGroup, which opens runs and lets Append copy geometry in. The buffers accumulate
 * over successive builds until Clear, so index ranges in earlier runs stay valid. Runs point at
 * the caller's items, which must therefore outlive them.
 */
#include "engine/platform/draw_batcher.h"

#include <algorithm>
#include <cmath>

#include "engine/core/math.h"
#include "engine/render/texture.h"

namespace engine {

namespace {

// The sign is what matters to Append: negative means the model mirrors, as with a scale of (-1, 1,
// 1), whose determinant is -1.
float Determinant3(const Matrix4x4& m) {
  return m(0, 0) * (m(1, 1) * m(2, 2) - m(1, 2) * m(2, 1)) - m(0, 1) * (m(1, 0) * m(2, 2) - m(1, 2) * m(2, 0)) +
         m(0, 2) * (m(1, 0) * m(2, 1) - m(1, 1) * m(2, 0));
}

// Rows of the inverse transpose of the upper 3x3 (cofactors over the determinant): carries normals
// under non-uniform scale.
void NormalRows(const Matrix4x4& m, Vector3 rows[3]) {
  const float a = m(0, 0), b = m(0, 1), c = m(0, 2), d = m(1, 0), e = m(1, 1), f = m(1, 2), g = m(2, 0), h = m(2, 1),
              i = m(2, 2);
  const float det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
  // A model flattened to nothing has no inverse; its normals come out as zero instead of infinite.
  const float s = std::abs(det) > 1e-20f ? 1.0f / det : 0.0f;
  rows[0] = Vector3(e * i - f * h, -(d * i - f * g), d * h - e * g) * s;
  rows[1] = Vector3(-(b * i - c * h), a * i - c * g, -(a * h - b * g)) * s;
  rows[2] = Vector3(b * f - c * e, -(a * f - c * d), a * e - b * d) * s;
}

}  // namespace

// A value comes from the override block if it has one, else from the material, else from the
// fallback given here. The item must have a material.
DrawState ResolveDrawState(const DrawItem& item, bool transparentPass) {
  const Material& m = *item.material;
  const MaterialProperties* o = item.overrides;
  DrawState s;
  s.shader = m.shader;
  // An opaque material in the transparent pass is promoted to Transparent; in the opaque pass the
  // material's own blend is ignored.
  s.blend = transparentPass ? (m.blend == BlendMode::Opaque ? BlendMode::Transparent : m.blend) : BlendMode::Opaque;
  s.cull = m.cull;
  s.depthBias = m.depthBias;
  auto color = [&](int id, const Color& fallback) {
    Color c;
    if (o && o->TryGetColor(id, c)) return c;
    return m.properties.GetColor(id, fallback);
  };
  auto number = [&](int id, float fallback) {
    float v;
    if (o && o->TryGetFloat(id, v)) return v;
    return m.properties.GetFloat(id, fallback);
  };
  s.color = color(Material::kColor, Color::White());
  s.emission = color(Material::kEmissionColor, Color::Black());
  s.smoothness = math::Clamp01(number(Material::kSmoothness, 0.3f));
  s.metallic = math::Clamp01(number(Material::kMetallic, 0.0f));
  if (!(o && o->TryGetVector(Material::kTextureScaleOffset, s.textureScaleOffset)))
    s.textureScaleOffset = m.properties.GetVector(Material::kTextureScaleOffset, {1, 1, 0, 0});
  s.texture =
      o && o->GetTexture(Material::kMainTexture) ? o->GetTexture(Material::kMainTexture).get() : m.mainTexture().get();
  // Putting the white texture in place of null lets untextured items compare equal to those that
  // use it explicitly, so they can merge.
  if (!s.texture) s.texture = Texture::White().get();
  s.receiveShadows = item.receiveShadows;
  return s;
}

void DrawBatcher::Clear() {
  vertices_.clear();
  indices_.clear();
}

// Items without a mesh, which includes dynamic geometry, fail the first test.
bool DrawBatcher::Mergeable(const DrawItem& item) const {
  return item.mesh && item.mesh->vertexCount() > 0 && item.mesh->vertexCount() <= maxVertices;
}

bool DrawBatcher::Append(const DrawItem& item, DrawRun& run) {
  const Mesh& mesh = *item.mesh;
  const int n = mesh.vertexCount();
  const auto& tris = mesh.triangles();
  // Checked before anything is appended, so a refused mesh leaves both buffers and the run
  // untouched.
  if (!std::all_of(tris.begin(), tris.end(), [n](int i) { return i >= 0 && i < n; })) return false;
  const Matrix4x4& model = item.model;
  Vector3 normalRows[3];
  NormalRows(model, normalRows);
  const bool hasNormals = static_cast<int>(mesh.normals().size()) == n;
  const bool hasUVs = static_cast<int>(mesh.uvs().size()) == n;
  const bool hasColors = static_cast<int>(mesh.colors().size()) == n;
  // The mesh's indices count from its own first vertex; adding this offset makes them point into
  // the shared buffer.
  const auto base = static_cast<std::uint32_t>(vertices_.size());
  vertices_.resize(vertices_.size() + static_cast<size_t>(n));
  BatchVertex* out = vertices_.data() + base;
  for (int i = 0; i < n; ++i) {
    const auto k = static_cast<size_t>(i);
    out[i].position = model.MultiplyPoint3x4(mesh.positions()[k]);
    // What the GL backend feeds a mesh without the stream: normal up, uv 0, white.
    const Vector3 nl = hasNormals ? mesh.normals()[k] : Vector3(0, 1, 0);
    out[i].normal =
        Vector3(Vector3::Dot(normalRows[0], nl), Vector3::Dot(normalRows[1], nl), Vector3::Dot(normalRows[2], nl));
    out[i].uv = hasUVs ? mesh.uvs()[k] : Vector2(0, 0);
    out[i].color = hasColors ? mesh.colors()[k] : Color::White();
  }
  // A mirroring model turns the winding over on screen; swapping two corners turns it back, so the
  // merged mesh draws with the one front-face rule.
  const bool mirrored = Determinant3(model) < 0;
  for (size_t t = 0; t + 2 < tris.size(); t += 3) {
    const std::uint32_t a = base + static_cast<std::uint32_t>(tris[t]);
    const std::uint32_t b = base + static_cast<std::uint32_t>(tris[t + 1]);
    const std::uint32_t c = base + static_cast<std::uint32_t>(tris[t + 2]);
    if (mirrored)
      indices_.insert(indices_.end(), {a, c, b});
    else
      indices_.insert(indices_.end(), {a, b, c});
  }
  // Taken from the buffer's end, so this is right only while the run is the last one adding
  // indices.
  run.indexCount = static_cast<int>(indices_.size()) - run.firstIndex;
  return true;
}

void DrawBatcher::EmitGroup(const std::vector<const DrawItem*>& group, const DrawState& state,
                            std::vector<DrawRun>& runs) {
  // Merging pays only with a partner: a lone small mesh is drawn from its own buffers, not copied.
  int mergeable = 0;
  for (const DrawItem* d : group) mergeable += Mergeable(*d) ? 1 : 0;
  constexpr size_t kNone = static_cast<size_t>(-1);
  size_t merged = kNone;  // index into runs: pointers would not survive its growth
  int runVertices = 0;
  for (const DrawItem* d : group) {
    if (mergeable >= 2 && Mergeable(*d)) {
      // A run with 7000 vertices and a mesh of 2000 would reach 9000, over the default 8192, so a
      // new run opens.
      if (merged != kNone && runVertices + d->mesh->vertexCount() > maxRunVertices) merged = kNone;
      if (merged == kNone) {
        runs.push_back({d, state, static_cast<int>(indices_.size()), 0, 0});
        merged = runs.size() - 1;
        runVertices = 0;
      }
      if (Append(*d, runs[merged])) {
        ++runs[merged].items;
        runVertices += d->mesh->vertexCount();
        continue;
      }
      if (runs[merged].items == 0) {  // still empty, and the last run: make room for the next
        runs.pop_back();
        merged = kNone;
      }
    }
    // Reached by big and dynamic items, lone small ones and those Append refused; firstIndex keeps
    // its default of -1, which marks the run as unmerged.
    runs.push_back({d, state});
  }
}

void DrawBatcher::BuildOpaque(const std::vector<DrawItem>& items, std::vector<DrawRun>& runs) {
  runs.clear();
  groupStates_.clear();
  // Counts the groups in use this time. Vectors in groups_ beyond it are leftovers from earlier
  // builds, kept for their capacity.
  size_t used = 0;
  for (const DrawItem& d : items) {
    const DrawState s = ResolveDrawState(d, false);
    // Big and dynamic items are groups of their own: nothing to merge them with, and they keep
    // their place in the front-to-back order.
    int group = -1;
    if (Mergeable(d))
      for (size_t g = 0; g < groupStates_.size(); ++g)
        if (groupStates_[g] == s && !groups_[g].empty() && Mergeable(*groups_[g].front())) {
          group = static_cast<int>(g);
          break;
        }
    if (group < 0) {
      if (used == groups_.size()) groups_.emplace_back();
      groups_[used].clear();
      groupStates_.push_back(s);
      group = static_cast<int>(used++);
    }
    groups_[static_cast<size_t>(group)].push_back(&d);
  }
  for (size_t g = 0; g < used; ++g) EmitGroup(groups_[g], groupStates_[g], runs);
}

void DrawBatcher::BuildTransparent(const std::vector<DrawItem>& items, std::vector<DrawRun>& runs) {
  runs.clear();
  size_t i = 0;
  while (i < items.size()) {
    const DrawState s = ResolveDrawState(items[i], true);
    if (groups_.empty()) groups_.emplace_back();
    std::vector<const DrawItem*>& group = groups_.front();
    group.assign(1, &items[i]);
    size_t j = i + 1;
    // The group ends at the first neighbour that differs in state or cannot merge, since reaching
    // past it would break the blending order.
    while (j < items.size() && Mergeable(items[i]) && Mergeable(items[j]) && ResolveDrawState(items[j], true) == s)
      group.push_back(&items[j++]);
    EmitGroup(group, s, runs);
    i = j;
  }
}

void DrawBatcher::BuildShadow(const std::vector<DrawItem>& casters, std::vector<DrawRun>& runs) {
  runs.clear();
  while (groups_.size() < 2) groups_.emplace_back();
  // Both groups must exist before these references are taken; growing groups_ afterwards would
  // leave them dangling.
  std::vector<const DrawItem*>& culled = groups_[0];
  std::vector<const DrawItem*>& twoSided = groups_[1];
  culled.clear();
  twoSided.clear();
  for (const DrawItem& d : casters) {
    if (!d.mesh) continue;
    (d.material && d.material->cull == CullMode::Off ? twoSided : culled).push_back(&d);
  }
  // Only the cull mode is set, so casters with different colours or textures still share a run.
  DrawState state;
  state.cull = CullMode::Back;
  EmitGroup(culled, state, runs);
  state.cull = CullMode::Off;
  EmitGroup(twoSided, state, runs);
}

}  // namespace engine
