// Mesh: normals from the winding, cached bounds, and the dirty-range bookkeeping of the GPU copy.
#include "engine/core/mesh.h"

#include <gtest/gtest.h>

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
