// Mesh: normals from the winding, cached bounds, and the dirty-range bookkeeping of the GPU copy.
#include "engine/core/mesh.h"

#include <gtest/gtest.h>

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

TEST(Mesh, RecalculateNormalsPointOutOfACube) {
  Mesh smooth = SharedCube();
  smooth.RecalculateNormals();
  ASSERT_EQ(smooth.normals().size(), 8u);
  for (int i = 0; i < 8; ++i) {
    const Vector3 n = smooth.normals()[static_cast<size_t>(i)];
    EXPECT_NEAR(n.magnitude(), 1.0f, 1e-5f);
    // Shared corners average three faces: the corner's own diagonal.
    EXPECT_NEAR(Vector3::Dot(n, smooth.positions()[static_cast<size_t>(i)].normalized()), 1.0f, 1e-5f) << i;
  }

  Mesh flat = FlatCube();
  flat.RecalculateNormals();
  for (int i = 0; i < flat.vertexCount(); ++i) {
    const Vector3 n = flat.normals()[static_cast<size_t>(i)];
    const Vector3 p = flat.positions()[static_cast<size_t>(i)];
    // One axis, pointing the way the vertex lies from the centre.
    const float ax = std::abs(n.x), ay = std::abs(n.y), az = std::abs(n.z);
    EXPECT_NEAR(ax + ay + az, 1.0f, 1e-5f) << i;
    EXPECT_GT(Vector3::Dot(n, p), 0.49f) << i;
  }
}

// A bumpy shared-vertex sheet of n x n quads: every corner angle differs.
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

TEST(Mesh, NormalsWeighCornersByTheirAngle) {
  // Reference: the angle-weighted average with the exact angle.
  Mesh m = Sheet(12);
  m.RecalculateNormals();
  std::vector<Vector3> expected(static_cast<size_t>(m.vertexCount()));
  const auto& p = m.positions();
  const auto& t = m.triangles();
  for (size_t i = 0; i + 5 < t.size(); i += 3) {
    const int idx[3] = {t[i], t[i + 1], t[i + 2]};
    const Vector3 face = Vector3::Cross(p[idx[1]] - p[idx[0]], p[idx[2]] - p[idx[0]]).normalized();
    for (int k = 0; k < 3; ++k) {
      const Vector3 e1 = p[idx[(k + 1) % 3]] - p[idx[k]], e2 = p[idx[(k + 2) % 3]] - p[idx[k]];
      expected[idx[k]] += face * std::acos(Vector3::Dot(e1, e2) / (e1.magnitude() * e2.magnitude()));
    }
  }
  for (size_t v = 0; v < expected.size(); ++v)
    EXPECT_LT((m.normals()[v] - expected[v].normalized()).magnitude(), 1e-4f) << v;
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
