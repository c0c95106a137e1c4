/*
 * Pins down the edge rules of two box types: Bounds, built from a centre and a full size in 3D,
 * and Rect, built from a corner and a size in 2D. The Bounds cases share one fixture box and
 * change only copies of it, while the Rect cases build their own. The two types differ at the
 * border: Bounds counts its faces as inside and touching as intersecting, whereas Rect leaves out
 * its max edges and needs shared area to overlap.
 */
#include <gtest/gtest.h>

#include "engine/core/bounds.h"
#include "engine/core/rect.h"

namespace engine {
namespace {

class BoundsTest : public testing::Test {
 protected:
  // Spans (-1, 0, 2) .. (3, 2, 4).
  Bounds box{Vector3(1, 1, 3), Vector3(4, 2, 2)};
};

TEST_F(BoundsTest, CornersAndSize) {
  EXPECT_TRUE(ExactlyEqual(box.min(), Vector3(-1, 0, 2)));
  EXPECT_TRUE(ExactlyEqual(box.max(), Vector3(3, 2, 4)));
  EXPECT_TRUE(ExactlyEqual(box.size(), Vector3(4, 2, 2)));
  // Extents are half the size, so the faces lie at center - extents and center + extents: on x, 1
  // - 2 = -1 and 1 + 2 = 3.
  EXPECT_TRUE(ExactlyEqual(box.extents, Vector3(2, 1, 1)));
  Bounds b;
  b.SetMinMax(Vector3(-1, 0, 2), Vector3(3, 2, 4));
  EXPECT_TRUE(b == box);
  EXPECT_TRUE(Bounds::FromMinMax(box.min(), box.max()) == box);
}

TEST_F(BoundsTest, EncapsulateGrowsOnlyAsFarAsNeeded) {
  Bounds b = box;
  b.Encapsulate(Vector3(0, 1, 3));  // inside: no change
  EXPECT_TRUE(b == box);
  // Only the faces the point lies beyond may move: max x goes from 3 to 5 and min y from 0 to -1,
  // while z = 3 is already covered.
  b.Encapsulate(Vector3(5, -1, 3));
  EXPECT_TRUE(ExactlyEqual(b.min(), Vector3(-1, -1, 2)));
  EXPECT_TRUE(ExactlyEqual(b.max(), Vector3(5, 2, 4)));
  // This box spans (-1, -1, 9) to (1, 1, 11), so only max z has to move, from 4 to 11.
  b.Encapsulate(Bounds(Vector3(0, 0, 10), Vector3(2, 2, 2)));
  EXPECT_TRUE(ExactlyEqual(b.min(), Vector3(-1, -1, 2)));
  EXPECT_TRUE(ExactlyEqual(b.max(), Vector3(5, 2, 11)));
  // A zero box at a point grows from that point.
  Bounds fromPoint(Vector3(1, 1, 1), Vector3::Zero());
  fromPoint.Encapsulate(Vector3(2, 3, -1));
  EXPECT_TRUE(ExactlyEqual(fromPoint.min(), Vector3(1, 1, -1)));
  EXPECT_TRUE(ExactlyEqual(fromPoint.max(), Vector3(2, 3, 1)));
}

TEST_F(BoundsTest, ExpandAddsToTheSize) {
  Bounds b = box;
  // The amount is added to the whole size, not to each side: every face moves out by 1 and x goes
  // from 4 to 6.
  b.Expand(2.0f);
  EXPECT_TRUE(ExactlyEqual(b.size(), Vector3(6, 4, 4)));
  EXPECT_TRUE(ExactlyEqual(b.center, box.center));
  // A negative amount shrinks the box. Here y goes from 4 to exactly 0, which leaves a flat box.
  b.Expand(Vector3(0, -4, 0));
  EXPECT_TRUE(ExactlyEqual(b.size(), Vector3(6, 0, 4)));
}

TEST_F(BoundsTest, ContainsAndClosestPoint) {
  struct Case {
    Vector3 point;
    bool inside;
    Vector3 closest;
  };
  const Case cases[] = {
      {{0, 1, 3}, true, {0, 1, 3}},     {{-1, 0, 2}, true, {-1, 0, 2}},  // a corner is inside
      {{3, 2, 4}, true, {3, 2, 4}},     {{3.001f, 1, 3}, false, {3, 1, 3}},
      {{10, 10, 10}, false, {3, 2, 4}}, {{0, -5, 3}, false, {0, 0, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToText(c.point));
    EXPECT_EQ(box.Contains(c.point), c.inside);
    EXPECT_TRUE(box.ClosestPoint(c.point) == c.closest);
    // The expected distance comes from the table's closest point, so it is 0 for inside points and
    // 49 + 64 + 36 = 149 for (10, 10, 10).
    EXPECT_FLOAT_EQ(box.SqrDistance(c.point), (c.closest - c.point).sqrMagnitude());
  }
}

TEST_F(BoundsTest, IntersectsIncludingTouchingFaces) {
  struct Case {
    Bounds other;
    bool expected;
  };
  const Case cases[] = {
      {Bounds(Vector3(1, 1, 3), Vector3(1, 1, 1)), true},      // inside
      {Bounds(Vector3(4, 1, 3), Vector3(2, 2, 2)), true},      // faces touch at x = 3
      {Bounds(Vector3(4.5f, 1, 3), Vector3(2, 2, 2)), false},  // gap on x
      {Bounds(Vector3(1, 1, 3), Vector3(20, 20, 20)), true},   // contains the box
      {Bounds(Vector3(1, 5, 3), Vector3(1, 1, 1)), false},     // above
      {Bounds(Vector3(3, 2, 4), Vector3::Zero()), true},       // a point on the corner
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToText(c.other));
    EXPECT_EQ(box.Intersects(c.other), c.expected);
    // The test must not depend on which box is asked, so each row is checked both ways.
    EXPECT_EQ(c.other.Intersects(box), c.expected);
  }
}

TEST(Rect, EdgesAndCentre) {
  const Rect r(1, 2, 4, 6);
  EXPECT_TRUE(ExactlyEqual(r.min(), Vector2(1, 2)));
  EXPECT_TRUE(ExactlyEqual(r.max(), Vector2(5, 8)));
  EXPECT_TRUE(ExactlyEqual(r.center(), Vector2(3, 5)));
  EXPECT_TRUE(Rect::MinMaxRect(1, 2, 5, 8) == r);
  // A negative size spans the other way.
  const Rect flipped(5, 8, -4, -6);
  // min() and max() sort the edges: 5 - 4 = 1 and 8 - 6 = 2 give the same corner as r.
  EXPECT_TRUE(ExactlyEqual(flipped.min(), r.min()));
  EXPECT_TRUE(ExactlyEqual(flipped.max(), r.max()));
  EXPECT_EQ(ToText(r), "Rect(1.0, 2.0, 4.0, 6.0)");
}

TEST(Rect, ContainsIsHalfOpen) {
  const Rect r(0, 0, 1, 1);
  struct Case {
    Vector2 p;
    bool inside;
  };
  // Points on the min edges are inside and points on the max edges are not, so two rects side by
  // side never both claim a point on their shared edge.
  const Case cases[] = {{{0.5f, 0.5f}, true}, {{0, 0}, true},          {{1, 0.5f}, false},
                        {{0.5f, 1}, false},   {{-0.01f, 0.5f}, false}, {{0.999f, 0.999f}, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(ToText(c.p));
    EXPECT_EQ(r.Contains(c.p), c.inside);
  }
  // Spans (0, 0) to (1, 1) from the far corner, so Contains has to cope with a negative size as
  // well.
  EXPECT_TRUE(Rect(1, 1, -1, -1).Contains(Vector2(0.5f, 0.5f)));
}

TEST(Rect, OverlapsNeedsSharedArea) {
  const Rect r(0, 0, 2, 2);
  struct Case {
    Rect other;
    bool expected;
  };
  // The last row has no corner inside r, yet shares the strip from x = 1.9 to 2, so testing
  // corners alone would miss it.
  const Case cases[] = {
      {Rect(1, 1, 2, 2), true},   {Rect(2, 0, 1, 1), false},  // edges touch only
      {Rect(-1, -1, 4, 4), true}, {Rect(0.5f, 0.5f, 0.1f, 0.1f), true},
      {Rect(3, 3, 1, 1), false},  {Rect(1.9f, -5, 1, 10), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToText(c.other));
    EXPECT_EQ(r.Overlaps(c.other), c.expected);
    EXPECT_EQ(c.other.Overlaps(r), c.expected);
  }
}

}  // namespace
}  // namespace engine
