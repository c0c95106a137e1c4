#pragma once
// Procedural meshes the game's world is built from: boxes, ground planes, spheres, cylinders and
// cones, ramps. Each has normals and uvs; sizes in metres, centred on the origin unless noted.
#include <memory>

#include "engine/core/mesh.h"
#include "engine/core/vector3.h"

namespace engine {

// Separate vertices per face, so faces stay flat; uvs 0..1 on every face.
std::shared_ptr<Mesh> MakeBox(const Vector3& size = Vector3::One());
// Six faces of `cells` x `cells` quads each, vertices shared within a face (flat faces, smooth
// inside them): a box with enough vertices to dent; uvs 0..1 on every face.
std::shared_ptr<Mesh> MakeGridBox(const Vector3& size, int cells);
// In the xz plane facing +y, split into `subdivisions` x `subdivisions` quads; uvs 0..1 over it.
std::shared_ptr<Mesh> MakePlane(float width, float depth, int subdivisions = 1);
// Smooth; uv x around, y from the bottom pole to the top.
std::shared_ptr<Mesh> MakeSphere(float radius, int segments = 24, int rings = 16);
// Along y from -height/2 to +height/2, with caps; radiusTop 0 makes a cone.
std::shared_ptr<Mesh> MakeCylinder(float radiusBottom, float radiusTop, float height, int segments = 24);
// A wedge for jumps: the base lies on y = 0 from z = -length/2 to +length/2, rising to `height` at +z.
std::shared_ptr<Mesh> MakeRamp(float width, float height, float length);
// A rectangle in the xy plane facing -z (towards a camera looking along +z).
std::shared_ptr<Mesh> MakeQuad(float width, float height);

}  // namespace engine
