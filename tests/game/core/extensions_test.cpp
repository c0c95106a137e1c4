/*
 * Checks small helpers for numbers, vectors, layer masks, arrays, events and the scene hierarchy.
 * The value helpers are called directly, mostly from tables of inputs and results. The hierarchy
 * tests share a fixture that supplies a runtime and its active scene, and they build little object
 * trees by passing a parent transform to CreateObject.
 */
#include "game/core/extensions.h"

#include <gtest/gtest.h>

#include "engine/run/runtime.h"
#include "engine/scene/scene.h"
#include "engine/ui/rect_transform.h"

namespace game {
namespace {

// Both ends belong to the range, so its length is max - min + 1. In [0, 2] that is 3: 7 wraps to
// 1, and -7 to -7 + 9 = 2, where the plain C++ remainder would be -1. A range of one value, such
// as [4, 4], gives that value for any input in the table.
TEST(MathExtentions, RepeatWrapsIntoTheInclusiveRange) {
  struct Case {
    int value, min, max, expected;
  };
  const Case cases[] = {
      {3, 0, 2, 0},  {-1, 0, 2, 2},  {2, 0, 2, 2},    {0, 0, 2, 0}, {7, 0, 2, 1},
      {-7, 0, 2, 2}, {5, 3, 5, 5},   {6, 3, 5, 3},    {2, 3, 5, 5}, {4, 4, 4, 4},
      {9, 4, 4, 4},  {-3, -2, 1, 1}, {10, -2, 1, -2}, {3, 5, 2, 5},  // empty range gives min
  };
  for (const Case& c : cases)
    EXPECT_EQ(MathExtentions::Repeat(c.value, c.min, c.max), c.expected)
        << c.value << " in [" << c.min << ", " << c.max << "]";
}

// A tie goes to the even neighbour, so 2.5 gives 2 but 3.5 gives 4. A float too large for int must
// yield the largest int, because a plain C++ cast of 1e10 would be undefined.
TEST(MathExtentions, ToIntRoundsHalvesToEven) {
  struct Case {
    float x;
    int expected;
  };
  const Case cases[] = {{2.5f, 2},  {3.5f, 4},  {-2.5f, -2}, {-3.5f, -4}, {0.5f, 0},          {1.5f, 2},
                        {2.49f, 2}, {2.51f, 3}, {-0.4f, 0},  {7.0f, 7},   {1e10f, 2147483647}};
  for (const Case& c : cases) EXPECT_EQ(MathExtentions::ToInt(c.x), c.expected) << c.x;
}

TEST(MathExtentions, ClampsAndAbsoluteClamps) {
  EXPECT_EQ(MathExtentions::Clamp(1.5f), 1.0f);
  EXPECT_EQ(MathExtentions::Clamp(-0.5f), 0.0f);
  EXPECT_EQ(MathExtentions::Clamp(5.0f, 1.0f, 3.0f), 3.0f);
  // The absolute value is taken first and then clamped, to 0..1 unless limits are given: -4
  // becomes 4 and then 3 in [1, 3], while -0.5 becomes 0.5 and is raised to 1.
  EXPECT_EQ(MathExtentions::AbsClamp(-0.25f), 0.25f);
  EXPECT_EQ(MathExtentions::AbsClamp(-4.0f), 1.0f);
  EXPECT_EQ(MathExtentions::AbsClamp(-4.0f, 1.0f, 3.0f), 3.0f);
  EXPECT_EQ(MathExtentions::AbsClamp(-0.5f, 1.0f, 3.0f), 1.0f);
  EXPECT_EQ(MathExtentions::Abs(-3), 3);
}

TEST(VectorExtentions, ZeroHeightDropsOnlyY) {
  // An exact comparison is used, so x and z must come through unchanged.
  EXPECT_TRUE(engine::ExactlyEqual(VectorExtentions::ZeroHeight({1, 2, 3}), engine::Vector3(1, 0, 3)));
}

TEST(MaskExtentions, LayerInMask) {
  const engine::LayerMask mask = engine::LayerMask::Of(3).With(8);
  EXPECT_TRUE(MaskExtentions::LayerInMask(mask, 3));
  EXPECT_TRUE(MaskExtentions::LayerInMask(mask, 8));
  EXPECT_FALSE(MaskExtentions::LayerInMask(mask, 4));
  // An index past the bits of a 32-bit integer must answer false; a plain 32-bit shift by 40 would
  // be undefined.
  EXPECT_FALSE(MaskExtentions::LayerInMask(mask, 40));
}

TEST(ArrayExtentions, AddReturnsALongerCopyAndLeavesTheInputAlone) {
  const std::vector<int> empty;
  EXPECT_EQ(ArrayExtentions::Add(empty, 7), std::vector<int>{7});
  const std::vector<int> two{1, 2};
  EXPECT_EQ(ArrayExtentions::Add(two, 3), (std::vector<int>{1, 2, 3}));
  // The source vector is checked again because the helper must return a new one, not append in
  // place.
  EXPECT_EQ(two, (std::vector<int>{1, 2}));
}

// Has no behaviour of its own; it gives the component lookups a type to find.
struct Marker : engine::Component {};

// GoogleTest builds a new fixture for each test, so object names can repeat between tests without
// clashing.
class HierarchyTest : public ::testing::Test {
 protected:
  engine::Runtime rt;
  engine::Scene& scene() { return rt.activeScene(); }
};

TEST_F(HierarchyTest, SetLayerRecursivelyReachesEveryDescendant) {
  engine::SceneObject& root = scene().CreateObject("Root");
  engine::SceneObject& a = scene().CreateObject("A", &root.transform());
  engine::SceneObject& b = scene().CreateObject("B", &a.transform());
  // Stands outside the tree under root and must keep layer 0.
  engine::SceneObject& sibling = scene().CreateObject("Sibling");
  OtherExtentions::SetLayerRecursively(root, 9);
  EXPECT_EQ(root.layer(), 9);
  EXPECT_EQ(a.layer(), 9);
  EXPECT_EQ(b.layer(), 9);
  EXPECT_EQ(sibling.layer(), 0);
}

TEST_F(HierarchyTest, SetActiveSwitchesTheComponentsObject) {
  engine::SceneObject& o = scene().CreateObject("O");
  Marker& m = o.AddComponent<Marker>();
  OtherExtentions::SetActive(m, false);
  EXPECT_FALSE(o.activeSelf());
  OtherExtentions::SetActive(m, true);
  EXPECT_TRUE(o.activeSelf());
}

// A transform is not its own parent, and the order of arguments matters: the possible descendant
// comes first, the possible ancestor second.
TEST_F(HierarchyTest, CheckParentIsStrictAncestry) {
  engine::SceneObject& root = scene().CreateObject("Root");
  engine::SceneObject& child = scene().CreateObject("Child", &root.transform());
  engine::SceneObject& grandchild = scene().CreateObject("Grandchild", &child.transform());
  EXPECT_TRUE(TransformExtensions::CheckParent(grandchild.transform(), root.transform()));
  EXPECT_TRUE(TransformExtensions::CheckParent(child.transform(), root.transform()));
  EXPECT_FALSE(TransformExtensions::CheckParent(root.transform(), root.transform()));
  EXPECT_FALSE(TransformExtensions::CheckParent(root.transform(), child.transform()));
}

// From leaf, the search must pass gap, which has no Marker, and go on beyond middle, which has
// one, to reach top. The Marker on the starting transform does not count, so top itself yields
// null, as does a child whose parent has none.
TEST_F(HierarchyTest, TopmostParentComponentSkipsTheTransformItself) {
  engine::SceneObject& top = scene().CreateObject("Top");
  engine::SceneObject& middle = scene().CreateObject("Middle", &top.transform());
  engine::SceneObject& gap = scene().CreateObject("Gap", &middle.transform());
  engine::SceneObject& leaf = scene().CreateObject("Leaf", &gap.transform());
  Marker& topMarker = top.AddComponent<Marker>();
  middle.AddComponent<Marker>();
  leaf.AddComponent<Marker>();
  EXPECT_EQ(TransformExtensions::GetTopmostParentComponent<Marker>(leaf.transform()), &topMarker);
  EXPECT_EQ(TransformExtensions::GetTopmostParentComponent<Marker>(top.transform()), nullptr);
  engine::SceneObject& lone = scene().CreateObject("Lone");
  scene().CreateObject("LoneChild", &lone.transform());
  EXPECT_EQ(TransformExtensions::GetTopmostParentComponent<Marker>(*lone.transform().GetChild(0)), nullptr);
}

TEST_F(HierarchyTest, SetAnchoredYKeepsX) {
  auto& rect = scene().CreateObject("Panel").AddComponent<engine::RectTransform>();
  rect.anchoredPosition = {12.0f, 3.0f};
  TransformExtensions::SetAnchoredY(rect, -40.0f);
  EXPECT_EQ(rect.anchoredPosition.x, 12.0f);
  EXPECT_EQ(rect.anchoredPosition.y, -40.0f);
}

TEST(ActionExtentions, SafeInvokeOnAnEmptyEventDoesNothingAndReachesSubscribers) {
  engine::Event<int, float> e;
  ActionExtentions::SafeInvoke(e, 1, 2.0f);
  int seen = 0;
  // Subscribed only after the first invoke, so that call ran with no listeners. The second passes
  // 3 and 4.0, which add up to 7.
  e.Subscribe([&](int a, float b) { seen = a + static_cast<int>(b); });
  ActionExtentions::SafeInvoke(e, 3, 4.0f);
  EXPECT_EQ(seen, 7);
}

}  // namespace
}  // namespace game
