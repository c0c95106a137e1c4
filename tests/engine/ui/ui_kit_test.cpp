// The themed builders: what a panel, button, label and icon are made of, headless.
#include "engine/ui/ui_kit.h"

#include <gtest/gtest.h>

#include "engine/run/runtime.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"

namespace engine {
namespace {

// Builds widgets through the kit on a bare 1920 x 1080 canvas and reads back the components they
// are made of. The tests call MakePanel or MakeButton, find named children with Child, and compare
// them with the default theme. `rt` must stay the first member: the initialisers of `ui` and
// `canvas` call into it.
struct KitWorld {
  Runtime rt;
  UiSystem& ui = rt.AddSystem(std::make_unique<UiSystem>());
  Canvas& canvas = rt.activeScene().CreateObject("Canvas").AddComponent<Canvas>();
  const Theme& theme = Theme::Default();
  KitWorld() { ui.screenSize = {1920, 1080}; }
  // Looks at direct children and stops at the first one with the name. Null means either no such
  // child or one without a T, so a null result also serves to show that a part was never made.
  template <typename T>
  T* Child(const Component& of, const char* name) {
    for (Transform* t : of.transform().children())
      if (t->object().name() == name) return t->object().GetComponent<T>();
    return nullptr;
  }
};

TEST(UiKit, PanelStylesTakeTheThemesColourRadiusAndShadow) {
  KitWorld w;
  struct Case {
    PanelStyle style;
    Color color;
    float radius;
    bool shadow;
  };
  // Expected values come from the theme itself, so a retuned palette keeps passing; what is pinned
  // is which entry a style picks.
  const Case cases[] = {{PanelStyle::kSurface, w.theme.palette.surface, w.theme.panelRadius, true},
                        {PanelStyle::kOverlay, w.theme.palette.overlay, w.theme.panelRadius, true},
                        {PanelStyle::kInset, w.theme.palette.track, w.theme.smallRadius, false}};
  for (const Case& c : cases) {
    RoundedBox& p = MakePanel(w.canvas.object(), "Panel", {AnchorPreset::kMiddleCenter, {}, {400, 300}}, c.style);
    EXPECT_EQ(p.color, c.color);
    EXPECT_EQ(p.cornerRadius, c.radius);
    EXPECT_EQ(p.shadow.blur > 0, c.shadow);
    EXPECT_FALSE(p.raycastTarget) << "a panel does not swallow clicks meant for the scene";
    EXPECT_EQ(p.GetComponent<RectTransform>()->sizeDelta, Vector2(400, 300));
  }
}

TEST(UiKit, ButtonIsAWhiteFaceTintedByItsStateWithAHiddenFocusRing) {
  KitWorld w;
  // Given a label but no icon, so the button should have a "Label" child and no "Icon" child.
  Button& b = MakeButton(w.canvas.object(), "Play", {AnchorPreset::kMiddleCenter, {0, 0}, {400, 100}},
                         {.label = "PLAY", .style = ButtonStyle::kPrimary});
  auto* face = b.GetComponent<RoundedBox>();
  ASSERT_NE(face, nullptr);
  EXPECT_EQ(b.targetGraphic.get(), face);
  EXPECT_EQ(face->color, Color::White());
  EXPECT_TRUE(face->raycastTarget);
  EXPECT_EQ(b.colors.normalColor, w.theme.primaryButton.normalColor);
  EXPECT_EQ(b.colors.focusedColor, w.theme.primaryButton.focusedColor);
  EXPECT_EQ(b.navigation.mode, NavigationMode::kAutomatic);

  auto* ring = w.Child<RoundedBox>(b, "Focus");
  ASSERT_NE(ring, nullptr);
  EXPECT_EQ(b.focusIndicator.get(), ring);
  EXPECT_FALSE(ring->enabled());
  EXPECT_GT(ring->outlineWidth, 0);
  // An outset of 6 with an outline of 3, for example, leaves a gap of 3 between the face and the
  // ring's inner edge.
  EXPECT_GT(ring->outset, ring->outlineWidth) << "the ring stands clear of the face";
  EXPECT_FALSE(ring->raycastTarget);

  auto* label = w.Child<Text>(b, "Label");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text, "PLAY");
  EXPECT_EQ(label->color, w.theme.palette.textOnAccent) << "dark ink on the accent";
  EXPECT_EQ(w.Child<Icon>(b, "Icon"), nullptr);

  // Drawn: shadow, face, label; the ring only with the focus.
  const auto count = [&] { return w.ui.BuildDrawList(w.rt).quads.size(); };
  // Compared as a difference, so the number of label glyphs, and whether a font is there at all,
  // does not matter.
  const size_t unfocused = count();
  b.SetFocused(true);
  EXPECT_TRUE(ring->enabled());
  EXPECT_EQ(count(), unfocused + 1);
  // A plain field, so nothing reacts until OnFrame looks at it; SetFocused above took effect at
  // once.
  b.interactable = false;
  b.OnFrame();
  EXPECT_FALSE(ring->enabled()) << "a disabled button shows no focus";
  // With no fade the tint lands within a single OnFrame. Going back to interactable and off again
  // makes a new state change that uses this duration.
  b.colors.fadeDuration = 0;
  b.interactable = true;
  b.OnFrame();
  b.interactable = false;
  b.OnFrame();
  EXPECT_FLOAT_EQ(label->drawColor().a, w.theme.primaryButton.disabledColor.a) << "the label fades with its button";
  b.interactable = true;
  b.OnFrame();
  EXPECT_FLOAT_EQ(label->drawColor().a, 1);
}

TEST(UiKit, IconAndLabelShareTheButtonSideBySideOrStacked) {
  KitWorld w;
  struct Case {
    const char* name;
    Vector2 size;
    bool label;
    bool stacked;
  };
  // The sizes drive the arrangement: 210 x 330 is taller than wide and stacks, 420 x 90 is wide
  // and goes side by side. Without a label the icon takes the middle whatever the shape.
  const Case cases[] = {{"wide: icon on the left", {420, 90}, true, false},
                        {"tall: icon over the label", {210, 330}, true, true},
                        {"icon only: centred", {130, 90}, false, false}};
  for (const Case& c : cases) {
    Button& b = MakeButton(w.canvas.object(), c.name, {AnchorPreset::kBottomLeft, {100, 100}, c.size},
                           {.label = c.label ? "GO" : "", .icon = IconKind::kGas, .style = ButtonStyle::kHud});
    Icon* icon = w.Child<Icon>(b, "Icon");
    ASSERT_NE(icon, nullptr) << c.name;
    EXPECT_EQ(icon->kind, IconKind::kGas);
    const Rect face = b.GetComponent<RectTransform>()->screenRect();
    const Rect ir = icon->GetComponent<RectTransform>()->screenRect();
    EXPECT_NEAR(ir.width, ir.height, 1e-3f) << c.name;
    // Both rects are upright, so two opposite corners inside mean the whole icon is inside.
    EXPECT_TRUE(face.Contains(ir.min()) && face.Contains(ir.max())) << c.name << ": icon inside the face";
    Text* label = w.Child<Text>(b, "Label");
    EXPECT_EQ(label != nullptr, c.label) << c.name;
    if (!label) {
      EXPECT_NEAR(ir.center().x, face.center().x, 1e-3f) << c.name;
      EXPECT_NEAR(ir.center().y, face.center().y, 1e-3f) << c.name;
      continue;
    }
    const Rect lr = label->GetComponent<RectTransform>()->screenRect();
    // Screen y grows upwards, so an icon over its label has its bottom edge at or above the
    // label's top. One pixel of overlap is tolerated in either arrangement.
    if (c.stacked)
      EXPECT_GE(ir.yMin(), lr.yMax() - 1) << c.name << ": label under the icon";
    else
      EXPECT_GE(lr.xMin(), ir.xMax() - 1) << c.name << ": label right of the icon";
    EXPECT_EQ(b.navigation.mode, NavigationMode::kNone) << "phone controls are no focus stops";
  }
}

}  // namespace
}  // namespace engine
