#pragma once
// Procedural car meshes. The body and cabin shells are subdivided rounded boxes (a few thousand
// shared vertices with smooth normals), so the damage step has vertices to push in; windows,
// bumpers and lamps are separate small meshes so they can break on their own.
#include <memory>

#include "engine/core/mesh.h"
#include "engine/core/vector3.h"

namespace content {

// A box of `size` with its edges rounded by `radius` (m), `cells` quads along every face edge.
// `topTaper` (0..1) shrinks the top face's x and z by that share (a cabin's sloped pillars).
std::shared_ptr<engine::Mesh> MakeRoundedBox(const engine::Vector3& size, float radius, int cells,
                                             float topTaperX = 0.0f, float topTaperZ = 0.0f);

// A tyre along the x axis (the axle), centred on the origin: a cylinder of `radius` and `width`
// with a rounded shoulder.
std::shared_ptr<engine::Mesh> MakeTyre(float radius, float width, int segments = 28);

}  // namespace content
