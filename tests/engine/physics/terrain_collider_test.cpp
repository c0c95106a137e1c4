// Terrain: height sampling matches what physics collides with; texture-layer weights by cell.
#include "engine/physics/terrain_collider.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "physics_fixture.h"

namespace engine {
namespace {

using testing::PhysicsTest;

// 3 x 3 samples over 10 x 10 m: flat at 0 with a 4 m peak in the middle; 2 x 2 weight cells of two
// layers.
std::shared_ptr<TerrainData> Hill() {
  auto d = std::make_shared<TerrainData>();
  d->origin = {-5, 1, -5};
  d->sizeX = d->sizeZ = 10;
  d->resolution = 3;
  d->heights = {0, 0, 0, 0, 4, 0, 0, 0, 0};
  d->alphaWidth = 2;
  d->alphaHeight = 2;
  d->layerCount = 2;
  d->alphaWeights = {1,    0,    0.75f, 0.25f,  // cells (0,0) and (1,0)
                     0.5f, 0.5f, 0,     1};     // cells (0,1) and (1,1)
  return d;
}

class PhysicsTerrainTest : public PhysicsTest {
 protected:
  PhysicsTerrainTest() {
    SceneObject& o = scene().CreateObject("Terrain");
    o.transform().SetPosition({100, 0, 0});
    terrain = &o.AddComponent<TerrainCollider>();
    terrain->SetData(Hill());
  }
  TerrainCollider* terrain;
};

TEST_F(PhysicsTerrainTest, SampleHeightFollowsTheCollidingTriangles) {
  struct Case {
    float x, z;    // from the corner (m)
    float height;  // above the corner (m)
  };
  const Case cases[] = {
      {5, 5, 4},                           // the peak
      {2.5f, 2.5f, 0},                     // on the diagonal between two low samples
      {3.75f, 3.75f, 2},                   // halfway up the far triangle of the first cell
      {1.25f, 1.25f, 0}, {7.5f, 2.5f, 2},  // second cell: its near triangle rises toward the peak
      {5, 7.5f, 2},      {-3, 5, 0},       // outside: clamped to the edge
  };
  const Vector3 corner = terrain->worldOrigin();
  EXPECT_EQ(corner, Vector3(95, 1, -5));
  for (const Case& c : cases) {
    const float wx = corner.x + c.x, wz = corner.z + c.z;
    EXPECT_NEAR(terrain->SampleHeight(wx, wz), 1 + c.height, 1e-4f) << c.x << ", " << c.z;
    if (c.x < 0) continue;
    auto hit = world().Raycast({wx, 50, wz}, Vector3::Down(), 100);
    ASSERT_TRUE(hit) << c.x << ", " << c.z;
    EXPECT_EQ(hit->collider, terrain);
    EXPECT_NEAR(hit->point.y, terrain->SampleHeight(wx, wz), 1e-3f) << c.x << ", " << c.z;
  }
}

TEST_F(PhysicsTerrainTest, LayerWeightsComeFromTheCellUnderThePoint) {
  struct Case {
    float x, z;  // from the corner (m)
    std::vector<float> weights;
  };
  const Case cases[] = {
      {1, 1, {1, 0}},         {4.99f, 1, {1, 0}},                   // still cell 0: truncated
      {5, 1, {0.75f, 0.25f}},                                       // 5 / 10 * 2 = 1
      {1, 9, {0.5f, 0.5f}},   {9, 9, {0, 1}},     {-2, 1, {1, 0}},  // clamped below
      {-0.5f, 1, {1, 0}},     {25, 25, {0, 1}},                     // clamped above
  };
  const Vector3 corner = terrain->worldOrigin();
  for (const Case& c : cases)
    EXPECT_EQ(terrain->LayerWeightsAt(corner.x + c.x, corner.z + c.z), c.weights) << c.x << ", " << c.z;
}

TEST_F(PhysicsTerrainTest, ABallSettlesOnTheHillside) {
  const Vector3 corner = terrain->worldOrigin();
  RigidBody& ball = DynamicSphere("Ball", {corner.x + 1.25f, 5, corner.z + 1.25f}, 0.25f);
  Step(60);
  EXPECT_NEAR(ball.transform().position().y, terrain->SampleHeight(corner.x + 1.25f, corner.z + 1.25f) + 0.25f, 0.05f);
}

TEST_F(PhysicsTerrainTest, BadDataIsRejectedWithALogLine) {
  LogCapture cap;
  auto bad = Hill();
  bad->heights.pop_back();
  terrain->SetData(bad);
  EXPECT_TRUE(cap.Contains(LogLevel::Error, "height samples"));
  EXPECT_EQ(terrain->data(), nullptr);
  EXPECT_EQ(terrain->SampleHeight(100, 0), 0.0f);
}

}  // namespace
}  // namespace engine
