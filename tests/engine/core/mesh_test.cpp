// Mesh: normals from the winding, cached bounds, and the dirty-range bookkeeping of the GPU copy.
#include "engine/core/mesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "engine/core/log.h"

namespace engine {
namespace {

// Unit cube on 8 shared corners (index = x + 2y + 4z), faces clockwise seen from outside.
Mesh SharedCube() {
  std::vector<Vector3> p;
  for (int i = 0; i < 8; ++i) p.push_back({(i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f});
  std::vector<int> t;
  auto quad = [&](int a, int b, int c, int d) { t.insert(t.end(), {a, b, c, a, c, d}); };
  quad(0, 2, 3, 1);  // -z
  quad(5, 7, 6, 4);  // +z
  quad(4, 6, 2, 0);  // -x
  quad(1, 3, 7, 5);  // +x
  quad(1, 5, 4, 0);  // -y
  quad(2, 6, 7, 3);  // +y
  return Mesh(std::move(p), std::move(t));
}

// The same cube with its own 4 vertices per face.
Mesh FlatCube() {
  const Mesh shared = SharedCube();
  std::vector<Vector3> p;
  std::vector<int> t;
  for (size_t f = 0; f < 6; ++f) {
    const int* q = &shared.triangles()[f * 6];
    const int corners[4] = {q[0], q[1], q[2], q[5]};
    const int base = static_cast<int>(p.size());
    for (int c : corners) p.push_back(shared.positions()[static_cast<size_t>(c)]);
    t.insert(t.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }
  return Mesh(std::move(p), std::move(t));
}

// Shared-vertex sphere of `rings` x `segments` quads, poles on single vertices, faces clockwise from outside.
Mesh Sphere(int rings, int segments) {
  std::vector<Vector3> p;
  std::vector<int> t;
  p.push_back({0, 1, 0});
  for (int r = 1; r < rings; ++r)
    for (int s = 0; s < segments; ++s) {
      const float theta = 3.14159265f * static_cast<float>(r) / static_cast<float>(rings);
      const float phi = 6.28318531f * static_cast<float>(s) / static_cast<float>(segments);
      p.push_back({std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)});
    }
  p.push_back({0, -1, 0});
  const int south = static_cast<int>(p.size()) - 1;
  auto at = [&](int r, int s) { return 1 + (r - 1) * segments + (s % segments); };
  for (int s = 0; s < segments; ++s) {
    t.insert(t.end(), {0, at(1, s + 1), at(1, s)});
    t.insert(t.end(), {south, at(rings - 1, s), at(rings - 1, s + 1)});
    for (int r = 1; r + 1 < rings; ++r) {
      const int a = at(r, s), b = at(r, s + 1), c = at(r + 1, s), d = at(r + 1, s + 1);
      t.insert(t.end(), {a, b, d, a, d, c});
    }
  }
  return Mesh(std::move(p), std::move(t));
}

TEST(Mesh, RecalculateNormalsPointOutOfACubeAndASphere) {
  Mesh smooth = SharedCube();
  smooth.RecalculateNormals();
  ASSERT_EQ(smooth.normals().size(), 8u);
  for (int i = 0; i < 8; ++i) {
    const Vector3 n = smooth.normals()[static_cast<size_t>(i)];
    const Vector3 p = smooth.positions()[static_cast<size_t>(i)];
    EXPECT_NEAR(n.magnitude(), 1.0f, 1e-5f);
    // Shared corners blend their three faces: a corner touches one or two triangles of each, so each
    // axis weighs 1 or 2 and keeps at least a third of the unit normal, on the corner's side.
    for (int axis = 0; axis < 3; ++axis) EXPECT_GE(n[axis] * p[axis] * 2.0f, 0.33f) << i << " axis " << axis;
  }

  Mesh flat = FlatCube();
  flat.RecalculateNormals();
  for (int i = 0; i < flat.vertexCount(); ++i) {
    const Vector3 n = flat.normals()[static_cast<size_t>(i)];
    const Vector3 p = flat.positions()[static_cast<size_t>(i)];
    // Exactly one axis, pointing the way the vertex lies from the centre.
    const float ax = std::abs(n.x), ay = std::abs(n.y), az = std::abs(n.z);
    EXPECT_EQ(std::max({ax, ay, az}), 1.0f) << i;
    EXPECT_EQ(ax + ay + az, 1.0f) << i;
    EXPECT_GT(Vector3::Dot(n, p), 0.49f) << i;
  }

  // Smooth: every vertex, poles included, within 3 degrees of the radial direction (the fans around
  // the poles tilt the first ring by about 2).
  Mesh sphere = Sphere(16, 24);
  sphere.RecalculateNormals();
  for (int i = 0; i < sphere.vertexCount(); ++i)
    EXPECT_GT(Vector3::Dot(sphere.normals()[static_cast<size_t>(i)], sphere.positions()[static_cast<size_t>(i)]),
              std::cos(0.0524f))
        << i;
}

// A bumpy shared-vertex sheet of n x n quads: no two triangles have the same area or facing.
Mesh Sheet(int n) {
  std::vector<Vector3> p;
  std::vector<int> t;
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i)
      p.push_back({0.1f * static_cast<float>(i) + 0.013f * std::sin(static_cast<float>(7 * j)),
                   0.05f * std::sin(0.9f * static_cast<float>(i * j)), 0.1f * static_cast<float>(j)});
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      const int a = j * (n + 1) + i, b = a + 1, c = a + n + 1, d = c + 1;
      t.insert(t.end(), {a, c, b, b, c, d});
    }
  t.insert(t.end(), {0, 1, 12345});  // broken: left out
  return Mesh(std::move(p), std::move(t));
}

TEST(Mesh, NormalsWeighFacesByTheirArea) {
  // Reference: each face's cross product (twice its area along its normal) summed in double.
  Mesh m = Sheet(12);
  m.RecalculateNormals();
  struct D {
    double x = 0, y = 0, z = 0;
  };
  std::vector<D> expected(static_cast<size_t>(m.vertexCount()));
  const auto& p = m.positions();
  const auto& t = m.triangles();
  for (size_t i = 0; i + 5 < t.size(); i += 3) {  // the last, broken triangle left out
    const Vector3 a = p[t[i]], b = p[t[i + 1]], c = p[t[i + 2]];
    const double ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z, vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
    const D face{uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx};
    for (size_t k = 0; k < 3; ++k) {
      D& e = expected[static_cast<size_t>(t[i + k])];
      e.x += face.x, e.y += face.y, e.z += face.z;
    }
  }
  for (size_t v = 0; v < expected.size(); ++v) {
    const D& e = expected[v];
    const double len = std::sqrt(e.x * e.x + e.y * e.y + e.z * e.z);
    const Vector3 want(static_cast<float>(e.x / len), static_cast<float>(e.y / len), static_cast<float>(e.z / len));
    EXPECT_LT((m.normals()[v] - want).magnitude(), 1e-5f) << v;
  }

  // A big face and a sliver meet at vertex 0 at right angles. The sliver has the far wider corner
  // there (about 174 degrees against 20), so weighing corners by angle would tip the normal to its
  // side; by area the big face wins almost outright.
  const float c20 = std::cos(0.349f), s20 = std::sin(0.349f);
  Mesh corner({{0, 0, 0}, {10, 0, 0}, {10 * c20, 0, 10 * s20}, {0, 0.05f, 1}, {0, 0.05f, -1}}, {0, 2, 1, 0, 3, 4});
  corner.RecalculateNormals();
  const Vector3 big = corner.normals()[1], sliver = corner.normals()[3];
  ASSERT_NEAR(std::abs(Vector3::Dot(big, sliver)), 0.0f, 1e-5f) << "the two faces are at right angles";
  EXPECT_GT(Vector3::Dot(corner.normals()[0], big), 0.9999f);
}

TEST(Mesh, PartialNormalsMatchAFullRecomputeExactly) {
  struct Case {
    const char* what;
    std::vector<int> moved;
  };
  const Case cases[] = {
      {"one vertex", {40}},
      {"a patch", {14, 15, 16, 27, 28, 29, 40, 41, 42}},
      {"repeats and the first and last vertex", {0, 0, 168, 168, 84}},
      {"nothing", {}},
  };
  for (const Case& c : cases) {
    Mesh m = Sheet(12);
    m.RecalculateNormals(std::span<const int>(c.moved));  // the first call recomputes everything
    for (int round = 1; round <= 3; ++round) {
      for (int v : c.moved)
        m.SetPosition(v, m.positions()[static_cast<size_t>(v)] + Vector3(0.01f, -0.03f * round, 0.02f));
      m.ClearDirty();
      m.RecalculateNormals(std::span<const int>(c.moved));
      Mesh reference(m.positions(), m.triangles());
      reference.RecalculateNormals();
      EXPECT_EQ(m.normals(), reference.normals()) << c.what << " round " << round;
      if (c.moved.empty()) {
        EXPECT_FALSE(m.dirty().any()) << c.what;
      }
    }
  }

  // Only the vertices of the moved vertex's triangles are rewritten.
  Mesh m = Sheet(12);
  const int moved[] = {40};
  m.RecalculateNormals(moved);
  m.SetPosition(40, m.positions()[40] + Vector3(0, 0.05f, 0));
  m.ClearDirty();
  m.RecalculateNormals(moved);
  EXPECT_EQ(m.dirty().streams, kMeshNormals);
  EXPECT_EQ(m.dirty().vertexBegin, 40 - 13);
  EXPECT_EQ(m.dirty().vertexEnd, 40 + 13 + 1);
}

TEST(Mesh, PartialNormalsStartAfreshWhenTheMeshChangedOtherwise) {
  // Each edit leaves the kept per-triangle results stale; the next partial call must see that.
  const std::vector<std::function<void(Mesh&)>> edits = {
      [](Mesh& m) { m.SetTriangles(std::vector<int>(m.triangles().begin(), m.triangles().end() - 9)); },
      [](Mesh& m) { m.SetNormals(std::vector<Vector3>(m.normals().size(), Vector3::Up())); },
      [](Mesh& m) {
        std::vector<Vector3> p = m.positions();
        for (Vector3& v : p) v.y *= 3.0f;
        m.SetPositions(std::move(p));
      },
  };
  for (size_t e = 0; e < edits.size(); ++e) {
    Mesh m = Sheet(12);
    const int moved[] = {40};
    m.RecalculateNormals(moved);
    edits[e](m);
    m.SetPosition(40, m.positions()[40] + Vector3(0, 0.05f, 0));
    m.RecalculateNormals(moved);
    Mesh reference(m.positions(), m.triangles());
    reference.RecalculateNormals();
    EXPECT_EQ(m.normals(), reference.normals()) << "edit " << e;
  }

  Mesh m = Sheet(4);
  m.RecalculateNormals(std::span<const int>());
  LogCapture cap;
  const int bad[] = {-1, 7, 1000};
  m.RecalculateNormals(bad);
  EXPECT_EQ(cap.Count(LogLevel::Error), 1);
  EXPECT_EQ(m.normals().size(), 25u);
}

TEST(Mesh, AdjacencyListsEachVertexsCornersInOrder) {
  Mesh m = SharedCube();
  m.SetTriangles([&] {
    std::vector<int> t = m.triangles();
    t.insert(t.end(), {0, 1, -4});
    return t;
  }());
  const auto& start = m.vertexCornerStart();
  const auto& corners = m.vertexCorners();
  ASSERT_EQ(start.size(), 9u);
  EXPECT_EQ(start.back(), 36) << "the broken triangle is left out";
  for (int v = 0; v < 8; ++v)
    for (int c = start[v]; c < start[v + 1]; ++c) {
      EXPECT_EQ(m.triangles()[static_cast<size_t>(corners[static_cast<size_t>(c)])], v);
      if (c > start[v]) {
        EXPECT_LT(corners[static_cast<size_t>(c - 1)], corners[static_cast<size_t>(c)]);
      }
    }
  m.SetTriangles({0, 1, 2});
  EXPECT_EQ(m.vertexCornerStart().back(), 3) << "rebuilt for new triangles";
}

TEST(Mesh, BoundsFollowEditsAndAreEmptyForNoVertices) {
  EXPECT_EQ(Mesh().bounds(), Bounds());
  Mesh m = SharedCube();
  EXPECT_EQ(m.bounds(), Bounds({0, 0, 0}, {1, 1, 1}));
  m.SetPosition(7, {2, 0.5f, 0.5f});
  EXPECT_EQ(m.bounds().max(), Vector3(2, 0.5f, 0.5f));
  EXPECT_EQ(m.bounds().min(), Vector3(-0.5f, -0.5f, -0.5f));
  m.Clear();
  EXPECT_EQ(m.bounds(), Bounds());
}

TEST(Mesh, AnInPlaceEditMarksOnlyItsRangeAndStreams) {
  Mesh m(std::vector<Vector3>(100), {0, 1, 2});
  m.SetNormals(std::vector<Vector3>(100, Vector3::Up()));
  EXPECT_TRUE(m.dirty().layout);  // never uploaded
  m.ClearDirty();
  EXPECT_FALSE(m.dirty().any());

  const std::uint64_t v = m.version();
  const Vector3 moved[5] = {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 0, 0}};
  m.SetPositions(10, moved);
  EXPECT_GT(m.version(), v);
  EXPECT_FALSE(m.dirty().layout);
  EXPECT_EQ(m.dirty().streams, kMeshPositions);
  EXPECT_EQ(m.dirty().vertexBegin, 10);
  EXPECT_EQ(m.dirty().vertexEnd, 15);
  EXPECT_EQ(m.positions()[12], Vector3(3, 0, 0));

  // A second edit grows the range to cover both and adds its stream.
  const Vector3 up[2] = {Vector3::Up(), Vector3::Up()};
  m.SetNormals(50, up);
  EXPECT_EQ(m.dirty().streams, kMeshPositions | kMeshNormals);
  EXPECT_EQ(m.dirty().vertexBegin, 10);
  EXPECT_EQ(m.dirty().vertexEnd, 52);

  m.ClearDirty();
  m.SetPosition(99, {});
  EXPECT_EQ(m.dirty().vertexBegin, 99);
  EXPECT_EQ(m.dirty().vertexEnd, 100);

  // A new vertex count is a new layout.
  m.ClearDirty();
  m.SetPositions(std::vector<Vector3>(50));
  EXPECT_TRUE(m.dirty().layout);
}

TEST(Mesh, StreamsOfTheWrongLengthAreRefused) {
  Mesh m(std::vector<Vector3>(4), {0, 1, 2});
  LogCapture cap;
  m.SetColors(std::vector<Color>(3));
  EXPECT_TRUE(m.colors().empty());
  const Vector3 tooMany[3] = {};
  m.SetNormals(std::vector<Vector3>(4));
  m.SetNormals(2, tooMany);
  EXPECT_EQ(cap.Count(LogLevel::Error), 2);
  EXPECT_EQ(m.normals()[3], Vector3::Zero());
}

TEST(Mesh, ACopyStartsWithoutTheOriginalsGpuData) {
  Mesh m = SharedCube();
  m.backendSlot.data = std::make_shared<int>(7);
  Mesh copy = m;
  EXPECT_EQ(copy.backendSlot.data, nullptr);
  EXPECT_EQ(copy.vertexCount(), 8);
}

}  // namespace
}  // namespace engine
