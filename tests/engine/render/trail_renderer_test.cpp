// Trails: points recorded behind the transform, expiry after `time`, gaps while not emitting.
#include "engine/render/trail_renderer.h"

#include <gtest/gtest.h>

#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene_object.h"

namespace engine {
namespace {

class TrailTest : public ::testing::Test {
 protected:
  TrailTest() : trail(rt.activeScene().CreateObject("Wheel").AddComponent<TrailRenderer>()) {
    trail.time = 1.0f;
    trail.minVertexDistance = 0.5f;
  }
  // One frame with the transform moved to x.
  void FrameAt(float x) {
    trail.transform().SetPosition({x, 0, 10});
    rt.Frame(0.1f);
  }
  Runtime rt;
  TrailRenderer& trail;
};

TEST_F(TrailTest, PointsFollowTheTransformAndExpireAfterTime) {
  for (int i = 0; i < 5; ++i) FrameAt(static_cast<float>(i));
  ASSERT_EQ(trail.positionCount(), 5);
  EXPECT_EQ(trail.GetPosition(0), Vector3(0, 0, 10));
  EXPECT_EQ(trail.GetPosition(4), Vector3(4, 0, 10));

  // Closer than minVertexDistance to the last point: nothing new.
  FrameAt(4.2f);
  EXPECT_EQ(trail.positionCount(), 5);

  // 0.9 s after the point at 4 was recorded, the older ones have expired and it remains.
  for (int i = 0; i < 8; ++i) FrameAt(4.2f);
  EXPECT_EQ(trail.positionCount(), 1);
  EXPECT_EQ(trail.GetPosition(0), Vector3(4, 0, 10));
  // Once it expires too, an emitting trail starts again at its head.
  FrameAt(4.2f);
  FrameAt(4.2f);
  ASSERT_EQ(trail.positionCount(), 1);
  EXPECT_EQ(trail.GetPosition(0), Vector3(4.2f, 0, 10));
  trail.emitting = false;
  for (int i = 0; i < 11; ++i) FrameAt(4.2f);
  EXPECT_EQ(trail.positionCount(), 0);
}

TEST_F(TrailTest, ClearEmptiesAndNotEmittingLeavesAGap) {
  for (int i = 0; i < 3; ++i) FrameAt(static_cast<float>(i));
  trail.Clear();
  EXPECT_EQ(trail.positionCount(), 0);

  FrameAt(10);
  FrameAt(11);
  trail.emitting = false;
  FrameAt(12);
  FrameAt(13);
  EXPECT_EQ(trail.positionCount(), 2);
  trail.emitting = true;
  FrameAt(14);
  FrameAt(15);
  ASSERT_EQ(trail.positionCount(), 4);
  EXPECT_TRUE(trail.points()[0].startsPiece);
  EXPECT_FALSE(trail.points()[1].startsPiece);
  EXPECT_TRUE(trail.points()[2].startsPiece);  // no ribbon across 11..14
  EXPECT_EQ(trail.points()[2].position, Vector3(14, 0, 10));
}

TEST_F(TrailTest, TheRibbonHasTwoVerticesAPointAndBreaksAtGaps) {
  rt.AddSystem(std::make_unique<RenderSystem>());
  rt.activeScene().CreateObject("Cam").AddComponent<Camera>();
  trail.startWidth = trail.endWidth = 0.4f;
  FrameAt(-2);
  FrameAt(-1);
  FrameAt(0);
  trail.emitting = false;
  FrameAt(1);
  trail.emitting = true;
  FrameAt(2);
  FrameAt(3);
  EXPECT_TRUE(trail.isVisible());
  const FrameDescription& f = rt.GetSystem<RenderSystem>()->lastFrame();
  ASSERT_EQ(f.dynamic.size(), 1u);
  const DynamicGeometry& g = f.dynamic[0];
  EXPECT_EQ(g.vertices.size(), 10u);  // 3 + 2 points
  EXPECT_EQ(g.indices.size(), 18u);   // 2 + 1 segments
  // Facing the camera at the origin: the ribbon's width runs up and down.
  EXPECT_NEAR(Vector3::Distance(g.vertices[0].position, g.vertices[1].position), 0.4f, 1e-3f);
  EXPECT_NEAR(std::abs(g.vertices[0].position.y - g.vertices[1].position.y), 0.4f, 0.02f);
}

}  // namespace
}  // namespace engine
