// Procedural shapes: every triangle's winding agrees with its normals, so culling keeps the outside.
#include "engine/render/primitives.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

// Walks through the triangles of each generated mesh and compares the direction given by the
// winding with two others: away from a point inside the solid, and along the stored normal. A new
// shape needs only a row in the table, with an inside point that lies behind all of its faces.
TEST(Primitives, FrontFacesAndNormalsPointOutwards) {
  struct Case {
    const char* name;
    std::shared_ptr<Mesh> mesh;
    Vector3 inside;  // a point inside the solid (flat shapes: below them)
  };
  const Case cases[] = {
      {"box", MakeBox({2, 1, 3}), {}},         {"plane", MakePlane(4, 4, 3), {0, -1, 0}},
      {"sphere", MakeSphere(1.5f, 12, 8), {}}, {"cylinder", MakeCylinder(1, 1, 2, 10), {}},
      {"cone", MakeCylinder(1, 0, 2, 10), {}}, {"ramp", MakeRamp(2, 1, 4), {0, 0.2f, 1}},
      {"quad", MakeQuad(2, 1), {0, 0, 1}},
      {"grid box", MakeGridBox({2, 1, 3}, 4), {}},
  };
  for (const Case& c : cases) {
    const Mesh& m = *c.mesh;
    // Normals and uvs run parallel to the positions, and the loop below indexes normals by vertex,
    // so a shorter array must stop the test here.
    ASSERT_EQ(m.normals().size(), m.positions().size()) << c.name;
    ASSERT_EQ(m.uvs().size(), m.positions().size()) << c.name;
    ASSERT_GT(m.triangleCount(), 0) << c.name;
    for (int t = 0; t < m.triangleCount(); ++t) {
      const int a = m.triangles()[t * 3], b = m.triangles()[t * 3 + 1], d = m.triangles()[t * 3 + 2];
      const Vector3 pa = m.positions()[a], pb = m.positions()[b], pd = m.positions()[d];
      const Vector3 face = Vector3::Cross(pb - pa, pd - pa);
      const Vector3 centroid = (pa + pb + pd) / 3.0f;
      // Strictly greater, so a triangle without area fails too: its cross product is zero. The
      // cone's tip, with radius 0, must therefore not produce collapsed triangles.
      ASSERT_GT(Vector3::Dot(face, centroid - c.inside), 0) << c.name << " triangle " << t;
      ASSERT_GT(Vector3::Dot(face, m.normals()[a]), 0) << c.name << " triangle " << t;
    }
  }
  EXPECT_EQ(MakeBox({2, 1, 3})->bounds(), Bounds({0, 0, 0}, {2, 1, 3}));
  EXPECT_EQ(MakeGridBox({2, 1, 3}, 4)->bounds(), Bounds({0, 0, 0}, {2, 1, 3}));
  // Four cells per side need 5 * 5 vertices on each of six faces, 150 in all; faces do not share
  // vertices along the edges.
  EXPECT_EQ(MakeGridBox({2, 1, 3}, 4)->vertexCount(), 6 * 5 * 5);
}

}  // namespace
}  // namespace engine
