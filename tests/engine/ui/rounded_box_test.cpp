// Rounded boxes: the per-pixel shape the renderer cuts, and the quads a box gives the draw list
// (body, shadow, outline, focus outset), headless.
#include "engine/ui/rounded_box.h"

#include <gtest/gtest.h>

#include "engine/run/runtime.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

namespace engine {
namespace {

TEST(QuadShape, CoverageFollowsTheRoundedEdge) {
  QuadShape s;
  s.halfSize = {50, 30};
  s.radius = 20;
  struct Case {
    const char* name;
    Vector2 point;
    float outline;
    float expected;
  };
  const Case cases[] = {
      {"centre", {0, 0}, 0, 1},
      {"just inside a straight edge", {48, 0}, 0, 1},
      {"on a straight edge: half", {50, 0}, 0, 0.5f},
      {"outside", {52, 0}, 0, 0},
      // The rect's corner lies outside the rounding: sqrt(2) * 20 - 20 = 8.3 px out.
      {"corner of the bounding rect", {49.5f, 29.5f}, 0, 0},
      {"on the rounding's diagonal, inside", {30 + 12, 10 + 12}, 0, 1},
      {"outline: the middle is empty", {0, 0}, 6, 0},
      {"outline: inside its width", {47, 0}, 6, 1},
      {"outline: past its width", {40, 0}, 6, 0},
  };
  for (const Case& c : cases) {
    s.outline = c.outline;
    EXPECT_NEAR(s.Coverage(c.point), c.expected, 0.02f) << c.name;
  }
}

TEST(QuadShape, SoftnessSpreadsTheEdgeForShadows) {
  QuadShape s;
  s.halfSize = {40, 40};
  s.radius = 10;
  s.softness = 20;
  // Half way at the edge, fading over ten pixels either side of it.
  EXPECT_NEAR(s.Coverage({40, 0}), 0.5f, 0.01f);
  EXPECT_GT(s.Coverage({45, 0}), 0.1f);
  EXPECT_LT(s.Coverage({45, 0}), 0.5f);
  EXPECT_EQ(s.Coverage({51, 0}), 0.0f);
  EXPECT_EQ(s.Coverage({29, 0}), 1.0f);
  EXPECT_EQ(QuadShape{}.Coverage({1000, 1000}), 1.0f) << "no shape: the whole quad";
}

// An overlay canvas at twice the pixels of its units, so the shape's pixels are tested apart from
// its canvas units.
struct BoxWorld {
  Runtime rt;
  UiSystem& ui = rt.AddSystem(std::make_unique<UiSystem>());
  Canvas& canvas = rt.activeScene().CreateObject("Canvas").AddComponent<Canvas>();
  BoxWorld() {
    ui.screenSize = {800, 600};
    canvas.scaleFactor = 2;
  }
  RoundedBox& Box(Vector2 centre, Vector2 size) {
    SceneObject& o = rt.activeScene().CreateObject("Box", &canvas.transform());
    auto& rect = o.AddComponent<RectTransform>();
    rect.ApplyPreset(AnchorPreset::kBottomLeft);
    rect.anchoredPosition = centre;
    rect.pivot = {0.5f, 0.5f};
    rect.sizeDelta = size;
    return o.AddComponent<RoundedBox>();
  }
  const std::vector<UiQuad>& Quads() { return ui.BuildDrawList(rt).quads; }
};

TEST(RoundedBox, BodyQuadCarriesItsShapeInPixels) {
  BoxWorld w;
  RoundedBox& box = w.Box({100, 100}, {80, 40});
  box.cornerRadius = 30;  // more than half the height: clamped to 20
  box.color = {1, 0, 0, 1};
  const auto& quads = w.Quads();
  ASSERT_EQ(quads.size(), 1u);
  const UiQuad& q = quads[0];
  EXPECT_EQ(q.shape.halfSize, Vector2(80, 40));
  EXPECT_FLOAT_EQ(q.shape.radius, 40);
  EXPECT_FLOAT_EQ(q.shape.softness, 1);
  // The quad reaches a pixel past the edge so the antialiasing is whole, and its corners know where
  // they lie in the shape.
  const Rect b = q.bounds();
  EXPECT_NEAR(b.xMin(), 2 * 60 - 1, 1e-3f);
  EXPECT_NEAR(b.yMax(), 2 * 120 + 1, 1e-3f);
  EXPECT_NEAR(q.shape.point[0].x, -81, 1e-3f);
  EXPECT_NEAR(q.shape.point[2].y, 41, 1e-3f);
  EXPECT_EQ(q.texture, nullptr);
  EXPECT_EQ(q.color, Color(1, 0, 0, 1));
}

TEST(RoundedBox, ShadowDrawsUnderTheBoxOffsetAndBlurred) {
  BoxWorld w;
  RoundedBox& box = w.Box({200, 150}, {100, 60});
  box.cornerRadius = 10;
  box.shadow = {.color = {0, 0, 0, 0.6f}, .offset = {0, -8}, .blur = 12, .spread = 2};
  box.color = {1, 1, 1, 0.5f};
  const auto& quads = w.Quads();
  ASSERT_EQ(quads.size(), 2u);
  const UiQuad& shadow = quads[0];
  // Grown by spread and blur on every side, moved by the offset (canvas units, at 2 px each).
  const Rect b = shadow.bounds();
  EXPECT_NEAR(b.xMin(), 2 * (150 - 14), 1e-3f);
  EXPECT_NEAR(b.xMax(), 2 * (250 + 14), 1e-3f);
  EXPECT_NEAR(b.yMin(), 2 * (120 - 8 - 14), 1e-3f);
  EXPECT_NEAR(b.yMax(), 2 * (180 - 8 + 14), 1e-3f);
  EXPECT_EQ(shadow.shape.halfSize, Vector2(2 * 52, 2 * 32));
  EXPECT_FLOAT_EQ(shadow.shape.radius, 2 * 12);
  EXPECT_FLOAT_EQ(shadow.shape.softness, 2 * 12);
  EXPECT_FLOAT_EQ(shadow.color.a, 0.3f) << "a half-faded box casts half its shadow";
  EXPECT_FLOAT_EQ(quads[1].shape.halfSize.x, 100) << "the body comes after its shadow";

  box.color.a = 0;
  EXPECT_EQ(w.Quads().size(), 1u) << "an invisible box casts no shadow";
}

TEST(RoundedBox, OutsetAndOutlineMakeARingAroundTheRect) {
  BoxWorld w;
  RoundedBox& ring = w.Box({100, 100}, {60, 40});
  ring.cornerRadius = 8;
  ring.outset = 6;
  ring.outlineWidth = 3;
  const auto& quads = w.Quads();
  ASSERT_EQ(quads.size(), 1u);
  EXPECT_EQ(quads[0].shape.halfSize, Vector2(2 * 36, 2 * 26));
  EXPECT_FLOAT_EQ(quads[0].shape.radius, 2 * 14) << "the corners stay concentric with the rect's";
  EXPECT_FLOAT_EQ(quads[0].shape.outline, 2 * 3);
  // The rect itself is left clear inside the ring.
  EXPECT_EQ(quads[0].shape.Coverage({0, 0}), 0);
  EXPECT_EQ(quads[0].shape.Coverage({2 * 34.5f, 0}), 1);
}

TEST(RoundedBox, RotatedBoxKeepsItsShapeInItsOwnAxes) {
  BoxWorld w;
  RoundedBox& box = w.Box({200, 200}, {100, 20});
  box.GetComponent<RectTransform>()->localRotation = 90;
  const UiQuad& q = w.Quads()[0];
  // Standing on end on the screen, but the shape is still wide along its own x.
  EXPECT_NEAR(q.bounds().width, 2 * 20 + 2, 1e-2f);
  EXPECT_NEAR(q.bounds().height, 2 * 100 + 2, 1e-2f);
  EXPECT_EQ(q.shape.halfSize, Vector2(100, 20));
}

}  // namespace
}  // namespace engine
