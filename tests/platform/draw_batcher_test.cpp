// Merging small meshes into few draws: which items share a draw, in what order, and that the merged
// geometry is what the separate draws would have drawn.
#include "engine/platform/draw_batcher.h"

#include <gtest/gtest.h>

#include "engine/core/quaternion.h"
#include "engine/render/primitives.h"

namespace engine {
namespace {

// A fixture that owns what the items point at.
class DrawBatcherTest : public ::testing::Test {
 protected:
  // The returned DrawItem holds raw pointers, so the shared pointers go into the fixture's vectors
  // first. A call such as Item(MakeBox({1, 1, 1}), red) passes a temporary mesh that would
  // otherwise be destroyed at the end of the statement. The property block is not kept here, so
  // the caller must let it outlive the items.
  DrawItem Item(std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material, const Matrix4x4& model = {},
                const MaterialPropertyBlock* block = nullptr) {
    meshes.push_back(mesh);
    materials.push_back(material);
    DrawItem d;
    d.mesh = mesh.get();
    d.material = material.get();
    d.model = model;
    d.overrides = block;
    return d;
  }

  std::vector<std::shared_ptr<Mesh>> meshes;
  std::vector<std::shared_ptr<Material>> materials;
  DrawBatcher batcher;
  // The tests pass this to a Build call without emptying it, so the size checks in the looping
  // tests also require a Build to replace the earlier contents.
  std::vector<DrawRun> runs;
};

TEST_F(DrawBatcherTest, OpaqueItemsGroupByWhatTheyDrawNearestGroupFirst) {
  auto red = Material::Lit(Color::Red()), blue = Material::Lit(Color::Blue());
  auto alsoRed = Material::Lit(Color::Red(), "another material, the same values");
  MaterialPropertyBlock greenBlock;
  greenBlock.SetColor("color", Color::Green());
  auto big = MakeSphere(1, 64, 48);  // above the vertex limit
  // The sphere shares item 0's red material, so below the limit it could join that group and the
  // counts expected here would no longer hold.
  ASSERT_GT(big->vertexCount(), batcher.maxVertices);
  const std::vector<DrawItem> items = {
      Item(MakeBox({1, 1, 1}), red),                   // 0: nearest
      Item(MakeBox({1, 1, 1}), blue),                  // 1
      Item(big, red),                                  // 2: too big to merge, keeps its place
      Item(MakeBox({1, 1, 1}), alsoRed),               // 3: joins 0
      Item(MakeBox({1, 1, 1}), red, {}, &greenBlock),  // 4: its block makes it green
      Item(MakeBox({1, 1, 1}), blue),                  // 5: joins 1
      Item(MakeBox({1, 1, 1}), red),                   // 6: joins 0
  };
  batcher.BuildOpaque(items, runs);
  struct Expected {
    const DrawItem* first;
    int items;
    bool merged;
  };
  // Items 0, 3 and 6 look alike and form a run of three, 1 and 5 a run of two, while 2 and 4 stay
  // single. Runs follow the order of their first items, and a firstIndex of zero or more marks a
  // range in the merged buffers. Items are compared by address, so the vector must not be
  // reallocated after the build.
  const Expected expected[] = {
      {&items[0], 3, true}, {&items[1], 2, true}, {&items[2], 1, false}, {&items[4], 1, false}};
  ASSERT_EQ(runs.size(), std::size(expected));
  for (size_t i = 0; i < runs.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(runs[i].item, expected[i].first);
    EXPECT_EQ(runs[i].items, expected[i].items);
    EXPECT_EQ(runs[i].firstIndex >= 0, expected[i].merged);
  }
  // The state in a run already has the property block applied: the material of item 4 is red.
  EXPECT_EQ(runs[3].state.color, Color::Green());
  EXPECT_EQ(runs[0].indexCount, 3 * static_cast<int>(items[0].mesh->triangles().size()));
}

TEST_F(DrawBatcherTest, AMergedDrawClosesAtItsVertexLimit) {
  auto box = MakeBox({1, 1, 1});
  auto mat = Material::Lit(Color::White());
  // Two boxes fill a run exactly, so the limit is inclusive and five boxes split into 2 + 2 + 1.
  batcher.maxRunVertices = 2 * box->vertexCount();
  std::vector<DrawItem> items;
  for (int i = 0; i < 5; ++i) items.push_back(Item(box, mat));
  batcher.BuildOpaque(items, runs);
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[0].items, 2);
  EXPECT_EQ(runs[1].items, 2);
  EXPECT_EQ(runs[2].items, 1);
  EXPECT_EQ(runs[1].firstIndex, runs[0].firstIndex + runs[0].indexCount) << "runs follow each other in the buffer";
  // The last run holds a single box yet still lies in the merged buffer, and it must end exactly
  // where the indices end.
  EXPECT_EQ(runs[2].firstIndex + runs[2].indexCount, static_cast<int>(batcher.indices().size()));
}

TEST_F(DrawBatcherTest, MergedGeometryIsInWorldSpaceAndKeepsItsFrontFaces) {
  auto tri = std::make_shared<Mesh>(std::vector<Vector3>{{0, 0, 0}, {0, 1, 0}, {1, 0, 0}}, std::vector<int>{0, 1, 2});
  tri->SetNormals({{0, 0, -1}, {0, 0, -1}, {0, 0, -1}});
  auto mat = Material::Lit(Color::White());
  struct Case {
    const char* what;
    Matrix4x4 model;
    Vector3 corner1;  // where vertex 1 lands
    Vector3 normalDirection;
    bool swapped;  // winding turned back over
  };
  // Vertex 1 starts at (0, 1, 0). The move takes it to (5, 1, 2), while the quarter turn and both
  // scales along x leave it in place because it lies on the y axis. Mirroring sends vertex 2 to
  // (-1, 0, 0), which would make the triangle face +z; the order 0, 2, 1 makes it face -z again,
  // in agreement with its normal.
  const Case cases[] = {
      {"moved", Matrix4x4::TRS({5, 0, 2}, Quaternion::Identity(), Vector3::One()), {5, 1, 2}, {0, 0, -1}, false},
      {"turned a quarter about y",
       Matrix4x4::TRS({}, Quaternion::Euler(0, 90, 0), Vector3::One()),
       {0, 1, 0},
       {-1, 0, 0},
       false},
      {"stretched along x: normals by the inverse transpose",
       Matrix4x4::Scale({4, 1, 1}),
       {0, 1, 0},
       {0, 0, -1},
       false},
      {"mirrored", Matrix4x4::Scale({-1, 1, 1}), {0, 1, 0}, {0, 0, -1}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Starts each case with empty buffers, so the six vertices and six indices asserted below
    // belong to this case alone.
    batcher.Clear();
    // Two items, so they merge; the second is far away and not checked.
    const std::vector<DrawItem> items = {
        Item(tri, mat, c.model), Item(tri, mat, Matrix4x4::TRS({0, 50, 0}, Quaternion::Identity(), Vector3::One()))};
    batcher.BuildOpaque(items, runs);
    ASSERT_EQ(runs.size(), 1u);
    ASSERT_EQ(runs[0].items, 2);
    const auto& v = batcher.vertices();
    const auto& ix = batcher.indices();
    ASSERT_EQ(v.size(), 6u);
    ASSERT_EQ(ix.size(), 6u);
    EXPECT_LT(Vector3::Distance(v[1].position, c.corner1), 1e-5f);
    // Normalizing first makes this a check of direction; the length of a merged normal is left
    // open.
    EXPECT_LT(Vector3::Distance(v[0].normal.normalized(), c.normalDirection), 1e-5f);
    const std::vector<std::uint32_t> first(ix.begin(), ix.begin() + 3);
    const std::vector<std::uint32_t> expected =
        c.swapped ? std::vector<std::uint32_t>{0, 2, 1} : std::vector<std::uint32_t>{0, 1, 2};
    EXPECT_EQ(first, expected);
    EXPECT_EQ(std::vector<std::uint32_t>(ix.begin() + 3, ix.end()), (std::vector<std::uint32_t>{3, 4, 5}))
        << "the second mesh's indices follow its own vertices";
  }
}

TEST_F(DrawBatcherTest, StreamsAMeshLacksGetWhatTheShadersDefaultTo) {
  auto bare = std::make_shared<Mesh>(std::vector<Vector3>{{0, 0, 0}, {0, 1, 0}, {1, 0, 0}}, std::vector<int>{0, 1, 2});
  auto mat = Material::Unlit(Color::White());
  // The item list is a temporary, so the item pointers in runs dangle after this statement. The
  // checks below therefore read the batcher's own vertices and leave runs alone.
  batcher.BuildOpaque({Item(bare, mat), Item(bare, mat)}, runs);
  ASSERT_EQ(batcher.vertices().size(), 6u);
  for (const BatchVertex& v : batcher.vertices()) {
    EXPECT_EQ(v.normal, Vector3(0, 1, 0));
    EXPECT_EQ(v.uv, Vector2(0, 0));
    EXPECT_EQ(v.color, Color::White());
  }
}

TEST_F(DrawBatcherTest, AMeshWithBadIndicesIsLeftToDrawAlone) {
  // Index 7 points past the three vertices, so merging this mesh would make it read vertices that
  // belong to another one.
  auto bad = std::make_shared<Mesh>(std::vector<Vector3>{{0, 0, 0}, {0, 1, 0}, {1, 0, 0}}, std::vector<int>{0, 1, 7});
  auto good = MakeBox({1, 1, 1});
  auto mat = Material::Lit(Color::White());
  struct Case {
    const char* what;
    std::vector<int> order;  // 0: bad, 1 and 2: good
  };
  // The middle case matters for grouping: the two good boxes are not neighbours there, but must
  // still end up in one run.
  const Case cases[] = {{"bad first", {0, 1, 2}}, {"bad between", {1, 0, 2}}, {"bad last", {1, 2, 0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    batcher.Clear();
    std::vector<DrawItem> items;
    for (int k : c.order) items.push_back(Item(k == 0 ? bad : good, mat));
    batcher.BuildOpaque(items, runs);
    int merged = 0, alone = 0;
    for (const DrawRun& r : runs) {
      if (r.firstIndex >= 0) {
        ++merged;
        EXPECT_EQ(r.items, 2);
        EXPECT_NE(r.item->mesh, bad.get());
      } else {
        ++alone;
        EXPECT_EQ(r.item->mesh, bad.get());
      }
    }
    EXPECT_EQ(merged, 1);
    EXPECT_EQ(alone, 1);
    // Two boxes' worth of vertices and no more shows that the bad mesh left nothing behind in the
    // buffer, wherever it came in the order.
    EXPECT_EQ(batcher.vertices().size(), 2u * good->vertexCount());
  }
}

TEST_F(DrawBatcherTest, TransparentItemsMergeOnlyWithTheirNeighbours) {
  auto glass = Material::Glass(Color(0, 0, 1, 0.5f)), smoke = Material::Glass(Color(0.5f, 0.5f, 0.5f, 0.3f));
  const std::vector<DrawItem> items = {
      Item(MakeQuad(1, 1), glass), Item(MakeQuad(1, 1), glass), Item(MakeQuad(1, 1), smoke),
      Item(MakeQuad(1, 1), glass),  // behind the smoke in draw order: must not join the first two
  };
  // Blending depends on draw order, so a run may grow only while neighbours match: items 0 and 1
  // merge, the smoke ends that run, and the last glass starts a new one although it matches the
  // first two.
  batcher.BuildTransparent(items, runs);
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[0].items, 2);
  EXPECT_EQ(runs[1].item, &items[2]);
  EXPECT_EQ(runs[2].item, &items[3]);
  for (const DrawRun& r : runs) EXPECT_EQ(r.state.blend, BlendMode::Transparent);
}

TEST_F(DrawBatcherTest, ShadowCastersMergeIntoOneDrawPerCullMode) {
  auto a = Material::Lit(Color::Red()), b = Material::Lit(Color::Blue()), twoSided = Material::Lit(Color::White());
  twoSided->cull = CullMode::Off;
  std::vector<DrawItem> casters = {Item(MakeBox({1, 1, 1}), a), Item(MakeBox({1, 1, 1}), b),
                                   Item(MakeQuad(1, 1), twoSided), Item(MakeQuad(1, 1), twoSided),
                                   Item(MakeBox({1, 1, 1}), a)};
  DrawItem dynamic;  // particles cast no shadow
  dynamic.dynamic = 0;
  dynamic.material = a.get();
  casters.push_back(dynamic);
  // Colour does not split shadow runs, so the red and blue boxes share one of three items and the
  // two-sided quads make one of two. That accounts for five of the six casters; the dynamic one,
  // which has no mesh set, is in neither.
  batcher.BuildShadow(casters, runs);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].items, 3);
  EXPECT_EQ(runs[0].state.cull, CullMode::Back);
  EXPECT_EQ(runs[1].items, 2);
  EXPECT_EQ(runs[1].state.cull, CullMode::Off);
}

}  // namespace
}  // namespace engine
