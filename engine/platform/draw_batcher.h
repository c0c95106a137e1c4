#pragma once
// Merges the many small meshes of a frame into few draws. A software GL pays tens of microseconds
// per draw call, and a car is dozens of small parts, so the GL backend draws each run of parts that
// share every per-draw value (shader, blend, culling, colours, surface, texture) as one mesh in world
// space, built on the CPU each frame. Meshes above `maxVertices` and dynamic geometry draw alone.
// Knows no GL: the backend uploads vertices() and indices() and draws the runs.
#include <cstdint>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/vector2.h"
#include "engine/core/vector3.h"
#include "engine/core/vector4.h"
#include "engine/render/frame_description.h"
#include "engine/render/material.h"

namespace engine {

class Texture;

// Everything a mesh draw sets besides its geometry and model matrix, resolved from the material and
// the renderer's property block.
struct DrawState {
  ShaderKind shader = ShaderKind::Lit;
  BlendMode blend = BlendMode::Opaque;  // as drawn: the transparent pass never draws opaque
  CullMode cull = CullMode::Back;
  float depthBias = 0;
  Color color, emission;
  float smoothness = 0, metallic = 0;  // clamped to 0..1
  Vector4 textureScaleOffset;
  const Texture* texture = nullptr;  // nullptr: white
  bool receiveShadows = true;

  friend bool operator==(const DrawState&, const DrawState&) = default;
};

DrawState ResolveDrawState(const DrawItem& item, bool transparentPass);

struct BatchVertex {
  Vector3 position;  // world space (m)
  Vector3 normal;    // world space, not normalised
  Vector2 uv;
  Color color;
};

// One draw: a single item as submitted, or merged geometry in the batcher's buffers.
struct DrawRun {
  const DrawItem* item = nullptr;  // the first item of the run; its state is the run's
  DrawState state;
  int firstIndex = -1;  // >= 0: merged, world-space triangles [firstIndex, firstIndex + indexCount)
  int indexCount = 0;
  int items = 1;  // items the run draws
};

class DrawBatcher {
 public:
  int maxVertices = 2048;  // meshes with more vertices than this are drawn alone
  // A merged draw is closed at this many vertices and the next one started, which bounds the memory
  // a software GL sets up per draw for the transformed vertices.
  int maxRunVertices = 8192;

  // Empties the buffers; call once per frame, before the passes are built.
  void Clear();

  // Opaque items: grouped by state, the groups in the order of their nearest member (the items come
  // sorted front to back), each group's small meshes merged. Order inside a group is kept.
  void BuildOpaque(const std::vector<DrawItem>& items, std::vector<DrawRun>& runs);
  // Transparent items keep their back-to-front order exactly: only neighbours merge.
  void BuildTransparent(const std::vector<DrawItem>& items, std::vector<DrawRun>& runs);
  // Shadow casters need positions only: every small caster merges, one run per cull mode.
  void BuildShadow(const std::vector<DrawItem>& casters, std::vector<DrawRun>& runs);

  const std::vector<BatchVertex>& vertices() const { return vertices_; }
  const std::vector<std::uint32_t>& indices() const { return indices_; }

 private:
  bool Mergeable(const DrawItem& item) const;
  // False (and nothing appended) when the mesh has indices outside its vertices: it is then drawn
  // alone, where the backend reports it.
  bool Append(const DrawItem& item, DrawRun& run);
  // Turns `group` (items sharing one state) into runs: small meshes merged, the rest alone.
  void EmitGroup(const std::vector<const DrawItem*>& group, const DrawState& state, std::vector<DrawRun>& runs);

  std::vector<BatchVertex> vertices_;
  std::vector<std::uint32_t> indices_;
  // Scratch kept between frames.
  std::vector<DrawState> groupStates_;
  std::vector<std::vector<const DrawItem*>> groups_;
};

}  // namespace engine
