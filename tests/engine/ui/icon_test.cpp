// Vector icons: each kind rasterises to a recognisable, framed shape; mirrored kinds mirror; the
// cut-outs are holes; the graphic keeps its aspect and shares one texture per kind and size.
#include "engine/ui/icon.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/texture.h"
#include "engine/run/runtime.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

namespace engine {
namespace {

constexpr int kPixels = 64;

float AlphaAt(const Texture& t, float ux, float uy) {  // icon units, -50..50, y up
  const int x = std::clamp(static_cast<int>((ux + 50) / 100 * t.width()), 0, t.width() - 1);
  const int y = std::clamp(static_cast<int>((uy + 50) / 100 * t.height()), 0, t.height() - 1);
  return t.GetPixel(x, y).a;
}

TEST(Icon, EveryKindIsAShapeInsideItsFrame) {
  for (int k = 0; k < static_cast<int>(IconKind::kCount); ++k) {
    const auto kind = static_cast<IconKind>(k);
    const auto tex = RasterizeIcon(kind, kPixels);
    ASSERT_EQ(tex->width(), kPixels);
    float covered = 0, border = 0;
    for (int y = 0; y < kPixels; ++y)
      for (int x = 0; x < kPixels; ++x) {
        const float a = tex->GetPixel(x, y).a;
        covered += a;
        if (x == 0 || y == 0 || x == kPixels - 1 || y == kPixels - 1) border += a;
      }
    const float share = covered / (kPixels * kPixels);
    EXPECT_GT(share, 0.08f) << IconName(kind);
    EXPECT_LT(share, 0.75f) << IconName(kind);
    EXPECT_EQ(border, 0) << IconName(kind) << " touches the frame";
    EXPECT_NE(IconName(kind), "none");
  }
}

TEST(Icon, MirroredKindsMirror) {
  struct Pair {
    IconKind a, b;
    bool horizontal;  // mirrored left to right, else top to bottom
  };
  const Pair pairs[] = {{IconKind::kArrowLeft, IconKind::kArrowRight, true},
                        {IconKind::kArrowUp, IconKind::kArrowDown, false}};
  for (const Pair& p : pairs) {
    const auto a = RasterizeIcon(p.a, kPixels), b = RasterizeIcon(p.b, kPixels);
    float worst = 0;
    for (int y = 0; y < kPixels; ++y)
      for (int x = 0; x < kPixels; ++x) {
        const int mx = p.horizontal ? kPixels - 1 - x : x, my = p.horizontal ? y : kPixels - 1 - y;
        worst = std::max(worst, std::fabs(a->GetPixel(x, y).a - b->GetPixel(mx, my).a));
      }
    EXPECT_LT(worst, 0.02f) << IconName(p.a) << " / " << IconName(p.b);
  }
}

TEST(Icon, CutOutsAreHolesAndShadesAreGrey) {
  struct Case {
    IconKind kind;
    Vector2 point;  // icon units
    bool solid;
  };
  const Case cases[] = {
      {IconKind::kLock, {0, -15}, false},        // keyhole
      {IconKind::kLock, {-20, -30}, true},       // body beside it
      {IconKind::kLock, {0, 10}, false},         // inside the shackle
      {IconKind::kSettings, {0, 0}, false},      // the gear's hub hole
      {IconKind::kSettings, {0, 22}, true},      // its wheel
      {IconKind::kCamera, {2, -6}, true},        // the lens
      {IconKind::kCamera, {2 + 15, -6}, false},  // the gap round the lens
      {IconKind::kCoin, {0, 0}, true},          {IconKind::kGas, {0, 4 + 36 - 2 * 72 / 5.0f}, false},  // a grip rib
      {IconKind::kPause, {0, 0}, false},
  };
  for (const Case& c : cases) {
    const auto tex = RasterizeIcon(c.kind, 128);
    const float a = AlphaAt(*tex, c.point.x, c.point.y);
    if (c.solid)
      EXPECT_GT(a, 0.95f) << IconName(c.kind) << " at " << c.point.x << ", " << c.point.y;
    else
      EXPECT_LT(a, 0.05f) << IconName(c.kind) << " at " << c.point.x << ", " << c.point.y;
  }
  // The coin's rim is painted darker than its face, so a tint shows it.
  const auto coin = RasterizeIcon(IconKind::kCoin, 128);
  EXPECT_LT(coin->GetPixel(64 + 42, 64).r, 0.8f);
  EXPECT_GT(coin->GetPixel(64 + 25, 64).r, 0.95f);
  // The star is pieced from a pentagon and five points, painted as one: no lighter seam where the
  // pieces meet (just above the centre, on the top point's base).
  const float seamY = 8.5f * std::sin(54 * 3.14159265f / 180);
  const int seamRow = static_cast<int>((seamY + 50) / 100 * 128);
  EXPECT_NEAR(coin->GetPixel(64, seamRow).r, coin->GetPixel(64, 64).r, 0.01f);
  EXPECT_NEAR(coin->GetPixel(64, 64).r, 0.7f, 0.01f);
}

TEST(Icon, GraphicIsASquareCentredInItsRectAndSharesItsTexture) {
  Runtime rt;
  UiSystem& ui = rt.AddSystem(std::make_unique<UiSystem>());
  ui.screenSize = {800, 600};
  Canvas& canvas = rt.activeScene().CreateObject("Canvas").AddComponent<Canvas>();
  auto add = [&](Vector2 corner, Vector2 size) -> Icon& {
    SceneObject& o = rt.activeScene().CreateObject("Icon", &canvas.transform());
    auto& rect = o.AddComponent<RectTransform>();
    rect.ApplyPreset(AnchorPreset::kBottomLeft);
    rect.anchoredPosition = corner;
    rect.sizeDelta = size;
    Icon& icon = o.AddComponent<Icon>();
    icon.kind = IconKind::kCoin;
    icon.color = {1, 0.8f, 0.2f, 1};
    return icon;
  };
  add({100, 100}, {120, 60});
  add({300, 100}, {50, 60});
  const auto& quads = ui.BuildDrawList(rt).quads;
  ASSERT_EQ(quads.size(), 2u);
  EXPECT_EQ(quads[0].bounds(), Rect(130, 100, 60, 60));
  EXPECT_EQ(quads[0].color, Color(1, 0.8f, 0.2f, 1));
  ASSERT_NE(quads[0].texture, nullptr);
  EXPECT_EQ(quads[0].texture->width(), 64) << "60 px on screen: the next power of two";
  EXPECT_EQ(quads[0].texture, quads[1].texture) << "one texture per kind and size";
  EXPECT_FALSE(quads[0].shape.active());
}

}  // namespace
}  // namespace engine
