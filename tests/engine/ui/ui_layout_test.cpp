// UI layout and drawing: anchors, canvas scaling, rotation, draw order, fills and text.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/log.h"
#include "engine/run/runtime.h"
#include "engine/ui/canvas.h"
#include "engine/ui/font.h"
#include "engine/ui/glyph_atlas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"

namespace engine {
namespace {

// Compares to a thousandth of a pixel, since positions pass through float scaling and rotation. A
// failure is reported at these lines and not at the caller's, so `what` has to name the case.
void ExpectRect(const Rect& actual, const Rect& expected, const std::string& what) {
  EXPECT_NEAR(actual.x, expected.x, 1e-3f) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-3f) << what;
  EXPECT_NEAR(actual.width, expected.width, 1e-3f) << what;
  EXPECT_NEAR(actual.height, expected.height, 1e-3f) << what;
}

// A runtime with one canvas, made anew for each test. `rt` is declared last but one group apart
// from the helpers and before `ui`, because members are initialised in declaration order and `ui`
// is bound to a system that `rt` creates. The screen size is left to the tests that depend on it.
class UiLayout : public ::testing::Test {
 protected:
  UiLayout() : ui(rt.AddSystem(std::make_unique<UiSystem>())) {
    SceneObject& root = rt.activeScene().CreateObject("Canvas");
    canvas = &root.AddComponent<Canvas>();
    root.AddComponent<RectTransform>();
  }

  // A null parent means the canvas. A node left at its defaults sits centred in its parent with a
  // centred pivot, which the rotation and world-space tests count on.
  RectTransform& Node(const std::string& name, Transform* parent = nullptr) {
    SceneObject& o = rt.activeScene().CreateObject(name, parent ? parent : &canvas->transform());
    return o.AddComponent<RectTransform>();
  }
  // The bottom-left preset puts anchors and pivot in that corner, so the anchored position is the
  // rect's lower left corner and sizeDelta its size. `screen` is in pixels while the canvas scale
  // is 1; at scale 2 the same numbers are canvas units. The local `rt` hides the fixture's runtime
  // in here.
  template <typename G>
  G& Graphic(const std::string& name, const Rect& screen, Transform* parent = nullptr) {
    RectTransform& rt = Node(name, parent);
    rt.ApplyPreset(AnchorPreset::kBottomLeft);
    rt.anchoredPosition = screen.position();
    rt.sizeDelta = screen.size();
    return rt.object().AddComponent<G>();
  }

  Runtime rt;
  UiSystem& ui;
  Canvas* canvas = nullptr;
};

TEST_F(UiLayout, AnchorPresetsFollowTheScreen) {
  struct Case {
    AnchorPreset preset;
    Vector2 position, size;
    Rect at800x600, at1920x1080;
  };
  // Along an axis with a single anchor sizeDelta is the size; along a stretched one it is added to
  // the parent's. The last row at 800 x 600: height 600 - 100 = 500, centred at y 50, and x = 800
  // - 5 - 80 = 715, as the offset is measured from the right edge.
  const Case cases[] = {
      {AnchorPreset::kTopLeft, {10, -10}, {100, 50}, {10, 540, 100, 50}, {10, 1020, 100, 50}},
      {AnchorPreset::kBottomRight, {-10, 10}, {100, 50}, {690, 10, 100, 50}, {1810, 10, 100, 50}},
      {AnchorPreset::kMiddleCenter, {0, 0}, {100, 50}, {350, 275, 100, 50}, {910, 515, 100, 50}},
      {AnchorPreset::kTopCenter, {0, -20}, {200, 40}, {300, 540, 200, 40}, {860, 1020, 200, 40}},
      {AnchorPreset::kStretchAll, {0, 0}, {-20, -20}, {10, 10, 780, 580}, {10, 10, 1900, 1060}},
      {AnchorPreset::kStretchBottom, {0, 20}, {-40, 60}, {20, 20, 760, 60}, {20, 20, 1880, 60}},
      {AnchorPreset::kStretchRight, {-5, 0}, {80, -100}, {715, 50, 80, 500}, {1835, 50, 80, 980}},
  };
  for (const Case& c : cases) {
    RectTransform& n = Node("n");
    n.ApplyPreset(c.preset);
    n.anchoredPosition = c.position;
    n.sizeDelta = c.size;
    const std::string what = "preset " + std::to_string(static_cast<int>(c.preset));
    // The same node is measured at two screen sizes with no step in between, so its rect has to
    // follow the current size and not one remembered from earlier.
    ui.screenSize = {800, 600};
    ExpectRect(n.screenRect(), c.at800x600, what + " at 800x600");
    ui.screenSize = {1920, 1080};
    ExpectRect(n.screenRect(), c.at1920x1080, what + " at 1920x1080");
    rt.activeScene().Destroy(n.object());
  }
}

// The scale runs between the width ratio 1280 / 1920 and the height ratio 1080 / 1080. Match 0
// takes the first, 1 the second, and 0.5 their geometric mean, sqrt(2/3) = 0.816, not the
// arithmetic mean 0.833.
TEST_F(UiLayout, ScaleWithScreenSizeMatchesWidthOrHeight) {
  canvas->scaleMode = CanvasScaleMode::kScaleWithScreenSize;
  canvas->referenceResolution = {1920, 1080};
  ui.screenSize = {1280, 1080};  // narrower than the reference: width ratio 2/3, height ratio 1
  RectTransform& n = Node("n");
  n.ApplyPreset(AnchorPreset::kTopRight);
  n.anchoredPosition = {-30, -30};
  n.sizeDelta = {300, 150};
  struct Case {
    float match, scale;
  };
  for (const Case c : {Case{0, 2 / 3.0f}, Case{1, 1}, Case{0.5f, std::sqrt(2 / 3.0f)}}) {
    canvas->matchWidthOrHeight = c.match;
    EXPECT_NEAR(canvas->scale(), c.scale, 1e-5f) << "match " << c.match;
    // The canvas measures itself in its own units: at match 0 that is 1280 / (2/3) = 1920, the
    // full reference width.
    EXPECT_NEAR(canvas->size().x, 1280 / c.scale, 1e-2f);
    // Sizes and offsets scale, anchoring to the corner stays exact.
    const float s = c.scale;
    // 330 is the 30 unit margin plus the width of 300, and 180 the margin plus the height of 150.
    // At match 0 the node lies at (1060, 960) and measures 200 x 100 pixels.
    ExpectRect(n.screenRect(), {1280 - 330 * s, 1080 - 180 * s, 300 * s, 150 * s}, "match " + std::to_string(c.match));
  }
}

// A unit is two pixels here, so both offset and size double on the screen, while the 800 pixel
// screen is 400 units wide.
TEST_F(UiLayout, ConstantPixelSizeUsesTheScaleFactor) {
  ui.screenSize = {800, 600};
  canvas->scaleFactor = 2;
  RectTransform& n = Node("n");
  n.ApplyPreset(AnchorPreset::kBottomLeft);
  n.anchoredPosition = {10, 10};
  n.sizeDelta = {50, 20};
  ExpectRect(n.screenRect(), {20, 20, 100, 40}, "scale factor 2");
  EXPECT_NEAR(canvas->size().x, 400, 1e-4f);
}

TEST_F(UiLayout, ChildrenFollowParentRotationScaleAndPivot) {
  ui.screenSize = {800, 600};
  RectTransform& parent = Node("Wheel");
  parent.sizeDelta = {200, 100};
  parent.localRotation = 90;  // counter-clockwise
  RectTransform& child = Node("Spoke", &parent.transform());
  // The preset moves the pivot to the right edge too, so the 20 wide spoke lies inside the wheel
  // with its centre 100 - 10 = 90 from the wheel's.
  child.ApplyPreset(AnchorPreset::kMiddleRight);
  child.sizeDelta = {20, 20};
  // Unrotated, the spoke sits at the right end of the wheel; turned a quarter counter-clockwise, on top.
  EXPECT_NEAR(child.screenCenter().x, 400, 1e-3f);
  EXPECT_NEAR(child.screenCenter().y, 300 + 90, 1e-3f);
  // The 200 x 100 wheel is centred on (400, 300); a quarter turn swaps its sides, which gives 350
  // to 450 across and 200 to 400 up.
  ExpectRect(parent.screenRect(), {350, 200, 100, 200}, "rotated bounds");
  // This point is 80 above the centre, within the turned half height of 100. The next is 80 to the
  // right, beyond the turned half width of 50, so hits must be tested against the rotated shape.
  EXPECT_TRUE(parent.ContainsScreenPoint({400, 380}));
  EXPECT_FALSE(parent.ContainsScreenPoint({480, 300})) << "inside the unrotated rect only";

  parent.localRotation = 0;
  // Scaling acts about the parent's pivot on distance and size alike: 90 becomes 45 and the
  // spoke's 20 becomes 10, so it spans 440 to 450.
  parent.localScale = {0.5f, 0.5f};
  EXPECT_NEAR(child.screenCenter().x, 400 + 45, 1e-3f);
  ExpectRect(child.screenRect(), {440, 295, 10, 10}, "scaled child");
}

TEST_F(UiLayout, SizeHelpersAndAnchoredSetters) {
  ui.screenSize = {800, 600};
  RectTransform& n = Node("Panel");
  n.ApplyPreset(AnchorPreset::kStretchBottom);
  // The vertical axis is not stretched, so here the height goes into sizeDelta as it is, unlike
  // the width below.
  n.SetHeight(120);
  n.SetWidth(400);  // stretched horizontally: sizeDelta becomes 400 - 800
  EXPECT_NEAR(n.sizeDelta.x, -400, 1e-4f);
  EXPECT_NEAR(n.rect().height, 120, 1e-4f);
  // The preset's pivot is at the bottom, so the anchored y is the bottom edge itself and the panel
  // may lie below the screen.
  n.SetAnchoredY(-50);
  EXPECT_NEAR(n.screenRect().y, -50, 1e-4f);
  EXPECT_NEAR(n.screenRect().width, 400, 1e-4f);
}

TEST_F(UiLayout, ObjectsWithoutRectTransformPassTheirParentsRectOn) {
  ui.screenSize = {800, 600};
  RectTransform& panel = Node("Panel");
  panel.sizeDelta = {200, 200};
  // Has a plain transform and no rect of its own, so the inner node has to take its anchors from
  // the panel: 200 x 200 centred on the screen, from (300, 200).
  SceneObject& group = rt.activeScene().CreateObject("Group", &panel.transform());
  RectTransform& inner = Node("Inner", &group.transform());
  inner.Stretch();
  ExpectRect(inner.screenRect(), {300, 200, 200, 200}, "through a plain object");
}

TEST_F(UiLayout, DrawOrderIsHierarchyOrderAndCanvasesBySortOrder) {
  ui.screenSize = {800, 600};
  Image& back = Graphic<Image>("Back", {0, 0, 100, 100});
  Image& front = Graphic<Image>("Front", {50, 50, 100, 100});
  back.color = Color::Red();
  front.color = Color::Blue();
  // A second canvas, earlier in the hierarchy but sorted above.
  SceneObject& topRoot = rt.activeScene().CreateObject("Top");
  // By hierarchy alone the popup would now be drawn first. Ending up last in the list shows that
  // sortOrder is compared before the position among the roots.
  topRoot.transform().SetAsFirstSibling();
  Canvas& top = topRoot.AddComponent<Canvas>();
  top.sortOrder = 5;
  Image& popup = Graphic<Image>("Popup", {0, 0, 10, 10}, &topRoot.transform());
  popup.color = Color::Green();

  const UiDrawList& list = ui.BuildDrawList(rt);
  ASSERT_EQ(list.quads.size(), 3u);
  EXPECT_EQ(list.quads[0].color, Color::Red());
  EXPECT_EQ(list.quads[1].color, Color::Blue());
  EXPECT_EQ(list.quads[2].color, Color::Green());
  ExpectRect(list.quads[1].bounds(), {50, 50, 100, 100}, "front quad");

  front.transform().SetAsFirstSibling();
  const UiDrawList& again = ui.BuildDrawList(rt);
  EXPECT_EQ(again.quads[0].color, Color::Blue()) << "moving a sibling first puts it below";

  // Two separate ways of hiding, one on the object and one on the component. Front is the one
  // graphic left.
  back.object().SetActive(false);
  popup.SetEnabled(false);
  EXPECT_EQ(ui.BuildDrawList(rt).quads.size(), 1u) << "inactive objects and disabled graphics draw nothing";
}

// A world-space canvas gets an entry of its own in `world` instead of adding to the screen quads.
// Its quads stay in canvas units and the matrix carries position and scale, so whoever draws them
// must apply it: at 0.01 the 200 units become 2 in the world.
TEST_F(UiLayout, WorldSpaceCanvasGivesCanvasUnitsAndItsMatrix) {
  SceneObject& label = rt.activeScene().CreateObject("CarLabel");
  Canvas& world = label.AddComponent<Canvas>();
  world.renderMode = CanvasRenderMode::kWorldSpace;
  RectTransform& area = label.AddComponent<RectTransform>();
  area.sizeDelta = {200, 50};
  label.transform().SetPosition({3, 2, 1});
  label.transform().SetLocalScale({0.01f, 0.01f, 0.01f});
  RectTransform& bar = Node("Bar", &label.transform());
  bar.Stretch();
  bar.object().AddComponent<Image>();

  const UiDrawList& list = ui.BuildDrawList(rt);
  EXPECT_TRUE(list.quads.empty());
  ASSERT_EQ(list.world.size(), 1u);
  ASSERT_EQ(list.world[0].quads.size(), 1u);
  // The pivot is the origin and lies in the middle of the 200 x 50 area, hence the negative
  // corner.
  ExpectRect(list.world[0].quads[0].bounds(), {-100, -25, 200, 50}, "canvas units around the pivot");
  EXPECT_EQ(list.world[0].localToWorld.GetPosition(), Vector3(3, 2, 1));
  EXPECT_EQ(ui.Raycast(rt, {0, 0}), nullptr) << "world-space canvases take no screen hits";
}

// Shoelace area of a quad's corners (degenerate corners allowed).
float Area(const UiQuad& q) {
  float a = 0;
  // The index wraps so that the last corner joins the first. A repeated corner adds nothing, which
  // lets a triangle be passed as a quad.
  for (int i = 0; i < 4; ++i) a += Vector2::Cross(q.position[i], q.position[(i + 1) % 4]);
  // The sign of the sum depends on the winding, which does not matter here.
  return std::fabs(a) * 0.5f;
}

// Area and bounds are checked together: the area alone would accept a fill in the wrong place, the
// bounds alone one of the wrong shape.
TEST_F(UiLayout, FillAmountGeometry) {
  ui.screenSize = {800, 600};
  Image& img = Graphic<Image>("Timer", {100, 100, 200, 200});
  img.type = ImageType::kFilled;
  struct Case {
    FillMethod method;
    int origin;
    bool clockwise;
    float amount;
    float areaFraction;
    Rect bounds;  // of all quads together, screen px
  };
  // Radial origins 0 to 3 are bottom, right, top and left. The radial amounts are multiples of an
  // eighth, where a square's swept angle and covered area have the same share. An eighth clockwise
  // from the right is a triangle with legs of 100: 5000 of 40000 square pixels. The horizontal row
  // keeps 0.3 * 200 = 60 pixels at the right, from x = 240.
  const Case cases[] = {
      {FillMethod::kRadial360, 0, true, 0.25f, 0.25f, {100, 100, 100, 100}},    // bottom, clockwise: bottom-left
      {FillMethod::kRadial360, 0, false, 0.25f, 0.25f, {200, 100, 100, 100}},   // counter-clockwise: bottom-right
      {FillMethod::kRadial360, 2, true, 0.5f, 0.5f, {200, 100, 100, 200}},      // from the top, clockwise: right half
      {FillMethod::kRadial360, 1, true, 0.125f, 0.125f, {200, 100, 100, 100}},  // a triangle below the right spoke
      {FillMethod::kRadial360, 3, true, 1.0f, 1.0f, {100, 100, 200, 200}},
      {FillMethod::kHorizontal, 1, true, 0.3f, 0.3f, {240, 100, 60, 200}},
      {FillMethod::kVertical, 0, true, 0.5f, 0.5f, {100, 100, 200, 100}},
  };
  for (const Case& c : cases) {
    // One image serves all rows, so a row has to set all four fill fields or it would inherit them
    // from the row before.
    img.fillMethod = c.method;
    img.fillOrigin = c.origin;
    img.fillClockwise = c.clockwise;
    img.fillAmount = c.amount;
    const UiDrawList& list = ui.BuildDrawList(rt);
    const std::string what = "method " + std::to_string(static_cast<int>(c.method)) + " origin " +
                             std::to_string(c.origin) + " amount " + std::to_string(c.amount);
    ASSERT_FALSE(list.quads.empty()) << what;
    // A fill may come as several quads, so areas are summed and bounds merged. Quads that
    // overlapped would show up as too large a sum.
    float area = 0;
    Rect bounds = list.quads[0].bounds();
    for (const UiQuad& q : list.quads) {
      area += Area(q);
      const Rect b = q.bounds();
      bounds = Rect::MinMaxRect(std::min(bounds.xMin(), b.xMin()), std::min(bounds.yMin(), b.yMin()),
                                std::max(bounds.xMax(), b.xMax()), std::max(bounds.yMax(), b.yMax()));
    }
    EXPECT_NEAR(area, c.areaFraction * 200 * 200, 1.0f) << what;
    ExpectRect(bounds, c.bounds, what);
  }
  // An empty fill gives no quad at all, not one without area.
  img.fillAmount = 0;
  EXPECT_TRUE(ui.BuildDrawList(rt).quads.empty());
}

TEST_F(UiLayout, ImageTextureCoordinatesFollowTheFill) {
  Image& img = Graphic<Image>("Bar", {0, 0, 100, 10});
  // The texels are never read here; the sprite is there to be carried by the quad and to give the
  // coordinates a meaning.
  img.sprite = std::make_shared<Texture>(4, 4);
  img.type = ImageType::kFilled;
  img.fillAmount = 0.5f;
  // Copied out of the list, and `at` throws on an empty list where an index would read out of
  // bounds.
  const UiQuad q = ui.BuildDrawList(rt).quads.at(0);
  EXPECT_EQ(q.texture, img.sprite);
  // The sprite is cut along with the fill and not squeezed into it: half the bar shows half the
  // picture.
  ExpectRect(q.uvBounds(), {0, 0, 0.5f, 1}, "left half of the sprite");
  EXPECT_EQ(q.uv[0], Vector2(0, 0)) << "bottom-left corner samples the bottom-left texel";
}

// The shape describes the full bar and the quad just the filled part, so the rounding does not
// travel with the fill's edge. At scale 2 the 100 x 20 bar is 200 x 40 pixels and its radius of 10
// is 20.
TEST_F(UiLayout, RoundedImageFillsAreCutByTheWholeRoundedRect) {
  ui.screenSize = {800, 600};
  canvas->scaleFactor = 2;
  Image& bar = Graphic<Image>("Bar", {10, 10, 100, 20});
  bar.cornerRadius = 10;  // round ends
  bar.type = ImageType::kFilled;
  bar.fillAmount = 0.3f;
  const UiQuad q = ui.BuildDrawList(rt).quads.at(0);
  EXPECT_EQ(q.shape.halfSize, Vector2(100, 20)) << "the whole bar, in pixels";
  EXPECT_FLOAT_EQ(q.shape.radius, 20);
  // The fill's corners sit at the bar's left end and 30 % along it.
  EXPECT_NEAR(q.shape.point[0].x, -100, 1e-3f);
  // 30 % of 200 pixels is 60, counted from the left end at -100.
  EXPECT_NEAR(q.shape.point[2].x, -40, 1e-3f);
  // Its left end stays round, its right edge is the fill's cut.
  EXPECT_EQ(q.shape.Coverage({-99.5f, 19.5f}), 0);
  // The point before this one is 27.6 pixels from the rounding's centre at (-80, 0), outside its
  // radius of 20. This one lies beside the cut and one pixel under the top edge, where a corner
  // rounded at the fill itself would have removed it.
  EXPECT_EQ(q.shape.Coverage({-41, 19}), 1);

  bar.cornerRadius = 0;
  EXPECT_FALSE(ui.BuildDrawList(rt).quads.at(0).shape.active()) << "square images stay plain quads";
}

class UiText : public UiLayout {
 protected:
  // Skipping in SetUp keeps the test body from running, so the tests below may use `font` without
  // a check.
  void SetUp() override {
    font = Font::Default(rt);
    if (!font) GTEST_SKIP() << "DejaVu Sans is not installed";
    ui.screenSize = {800, 600};
  }
  // Fixes the font and a size of 20, as the pixel ranges expected below depend on both.
  Text& Label(const std::string& s, const Rect& r) {
    Text& t = Graphic<Text>("Label", r);
    t.font = font;
    t.text = s;
    t.fontSize = 20;
    return t;
  }
  std::shared_ptr<Font> font;
};

TEST_F(UiText, WiderTextMeasuresWiderAndWrappingAddsLines) {
  Text& shortText = Label("Go", {0, 0, 400, 100});
  Text& longText = Label("Go go go faster", {0, 0, 400, 100});
  EXPECT_GT(shortText.preferredWidth(), 0);
  EXPECT_GT(longText.preferredWidth(), shortText.preferredWidth() * 3);
  EXPECT_EQ(longText.lineCount(), 1);
  const float oneLine = longText.preferredHeight();

  // At 65 % of its one-line width the text cannot stay on one line, but its words fit on two.
  // Changing the rect, the text or `wrap` is enough; the next measurement sees it without a
  // rebuild call.
  longText.GetComponent<RectTransform>()->sizeDelta.x = longText.preferredWidth() * 0.65f;
  EXPECT_EQ(longText.lineCount(), 2) << "wrapped at a word";
  // Asks for half a line more and not a full one, so that the exact line spacing is left to the
  // font.
  EXPECT_GT(longText.preferredHeight(), oneLine * 1.5f);
  longText.wrap = false;
  EXPECT_EQ(longText.lineCount(), 1);

  // Wrapping is still off here: newlines break lines regardless of it.
  longText.text = "one\ntwo\nthree";
  EXPECT_EQ(longText.lineCount(), 3);
  longText.text = "Supercalifragilistic";
  longText.wrap = true;
  longText.GetComponent<RectTransform>()->sizeDelta.x = 40;
  EXPECT_GT(longText.lineCount(), 2) << "a word wider than the rect breaks between letters";
}

TEST_F(UiText, AlignmentPlacesLinesInTheRect) {
  Text& t = Label("Speed", {100, 100, 300, 100});
  // The width depends on the font, so the expected left edges are worked out from it: 0, half of
  // the spare room, and all of it.
  const float w = t.preferredWidth();
  struct Case {
    TextAnchor anchor;
    float left;
  };
  for (const Case c : {Case{TextAnchor::kUpperLeft, 0}, Case{TextAnchor::kMiddleCenter, (300 - w) / 2},
                       Case{TextAnchor::kLowerRight, 300 - w}}) {
    t.alignment = c.anchor;
    const TextLayout& lay = t.layout();
    ASSERT_FALSE(lay.glyphs.empty());
    // The layout is in the label's own space, whose origin is its pivot: the bottom-left corner here.
    EXPECT_NEAR(lay.glyphs.front().pen.x, c.left, 0.5f) << static_cast<int>(c.anchor);
  }
  t.alignment = TextAnchor::kUpperLeft;
  const float topBaseline = t.layout().glyphs.front().pen.y;
  t.alignment = TextAnchor::kLowerLeft;
  // With y growing upwards, a line at the bottom has the smaller baseline.
  EXPECT_LT(t.layout().glyphs.front().pen.y, topBaseline);
}

TEST_F(UiText, DrawListHasGlyphQuadsOnTheAtlasAndEffectsDrawFirst) {
  Text& t = Label("AB", {100, 100, 300, 60});
  t.color = Color::Yellow();
  const UiDrawList& plain = ui.BuildDrawList(rt);
  ASSERT_EQ(plain.quads.size(), 2u);
  // A copy, so it does not depend on what later builds do with their list.
  const UiQuad a = plain.quads[0];
  ASSERT_TRUE(a.texture);
  EXPECT_EQ(a.texture, font->atlas().texture());
  EXPECT_EQ(a.color, Color::Yellow());
  // A loose range around the font size of 20: enough to catch a wrong scale without fixing the
  // glyph's exact box.
  EXPECT_GT(a.bounds().height, 10);
  EXPECT_LT(a.bounds().height, 25);
  EXPECT_TRUE(Rect(100, 100, 300, 60).Contains(a.bounds().center()));
  // Coverage of an 'A' is in the atlas at the quad's texture coordinates.
  const Rect uv = a.uvBounds();
  const auto& tex = *a.texture;
  // Sums the alpha of the texels the quad samples, scaling its 0 to 1 coordinates by the texture's
  // size. A blank or misplaced atlas cell would leave the sum near zero.
  float coverage = 0;
  for (int y = static_cast<int>(uv.yMin() * tex.height()); y < static_cast<int>(uv.yMax() * tex.height()); ++y)
    for (int x = static_cast<int>(uv.xMin() * tex.width()); x < static_cast<int>(uv.xMax() * tex.width()); ++x)
      coverage += tex.GetPixel(x, y).a;
  EXPECT_GT(coverage, 10);

  t.effect = TextEffect::kOutline;
  t.effectColor = Color::Black();
  const UiDrawList& outlined = ui.BuildDrawList(rt);
  // Four copies of two glyphs plus the two glyphs themselves make 10. The copies come first so
  // that the text is drawn over them. A shadow is a single copy, hence 2 + 2 = 4 below.
  ASSERT_EQ(outlined.quads.size(), 10u) << "four outline copies and the glyphs";
  EXPECT_EQ(outlined.quads[0].color, Color::Black());
  EXPECT_EQ(outlined.quads[9].color, Color::Yellow());
  t.effect = TextEffect::kShadow;
  EXPECT_EQ(ui.BuildDrawList(rt).quads.size(), 4u);
}

// Stands outside the font fixture so that it runs on machines without the font too. A null font is
// valid input and gives an empty layout.
TEST(UiTextWithoutFont, MeasuresZero) {
  const TextLayout lay = LayoutText(nullptr, "Hello", TextStyle{}, Rect(0, 0, 100, 100));
  EXPECT_TRUE(lay.glyphs.empty());
  EXPECT_EQ(lay.size, Vector2::Zero());
  EXPECT_EQ(MeasureText(nullptr, "Hello", TextStyle{}), Vector2::Zero());
}

TEST(UiFont, MissingFileLogsAndGivesNone) {
  // Must exist before the loads, as it counts what is logged from here on: one error for the
  // missing file and one for the bytes that are no font.
  LogCapture cap;
  EXPECT_EQ(Font::Load("/no/such/font.ttf"), nullptr);
  EXPECT_EQ(Font::FromBytes({1, 2, 3}, "junk"), nullptr);
  EXPECT_EQ(cap.Count(LogLevel::Error), 2);
}

TEST(UiUtf8, DecodesMultiByteAndReplacesBrokenBytes) {
  EXPECT_EQ(DecodeUtf8("a\xC4\x9F\xE2\x82\xBA"), U"a\u011F\u20BA");  // a, g-breve, lira sign
  // The literal is split because a hex escape takes in as many hex digits as follow, and "b" is
  // one.
  EXPECT_EQ(DecodeUtf8("\xFF"
                       "b"),
            U"\uFFFD"
            "b");
  // The start of a three-byte sequence that breaks off: both bytes are replaced one by one, not
  // together by a single mark.
  EXPECT_EQ(DecodeUtf8("\xE2\x82"), U"\uFFFD\uFFFD");
}

}  // namespace
}  // namespace engine
