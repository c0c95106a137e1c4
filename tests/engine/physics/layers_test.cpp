// Layer names, masks and the collision matrix.
#include "engine/physics/layers.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/run/runtime.h"

namespace engine {
namespace {

class PhysicsLayersTest : public ::testing::Test {
 protected:
  Runtime rt;
  // Binds to the table owned by rt, so rt has to be declared first: members are initialised in
  // declaration order.
  Layers& layers = Layers::Of(rt);
};

TEST_F(PhysicsLayersTest, BuiltInAndContentNames) {
  struct Case {
    int layer;
    const char* name;
  };
  for (const Case& c :
       {Case{0, "Default"}, Case{1, "TransparentFX"}, Case{2, "Ignore Raycast"}, Case{4, "Water"}, Case{5, "UI"}}) {
    EXPECT_EQ(layers.LayerToName(c.layer), c.name);
    EXPECT_EQ(layers.NameToLayer(c.name), c.layer);
  }
  // Layer 3 has no name yet and 40 lies outside the 32 layers. Both give an empty string, while an
  // unknown name gives -1.
  EXPECT_EQ(layers.LayerToName(3), "");
  EXPECT_EQ(layers.LayerToName(40), "");
  EXPECT_EQ(layers.NameToLayer("CarFloor"), -1);
  EXPECT_TRUE(layers.SetLayerName(8, "CarFloor"));
  EXPECT_TRUE(layers.SetLayerName(9, "Ramps"));
  EXPECT_EQ(layers.NameToLayer("CarFloor"), 8);
  EXPECT_EQ(layers.GetMask({"CarFloor", "Ramps"}).value, (1u << 8) | (1u << 9));

  // Capturing starts after the valid calls, so the two errors counted below come from the two
  // refused names. An unknown name in GetMask is a warning, and the bits of the known names are
  // still returned.
  LogCapture cap;
  EXPECT_FALSE(layers.SetLayerName(4, "Lava")) << "built-in names stay";
  EXPECT_FALSE(layers.SetLayerName(10, "Ramps")) << "names are unique";
  EXPECT_EQ(layers.GetMask({"Ramps", "Nope"}).value, 1u << 9);
  EXPECT_EQ(cap.Count(LogLevel::Error), 2);
  EXPECT_TRUE(cap.Contains(LogLevel::Warning, "Nope"));
}

TEST_F(PhysicsLayersTest, EachRuntimeNamesItsOwnLayers) {
  Runtime other;
  ASSERT_TRUE(layers.SetLayerName(8, "CarFloor"));
  EXPECT_EQ(&Layers::Of(rt), &layers) << "one table per runtime";
  EXPECT_EQ(Layers::Of(other).NameToLayer("CarFloor"), -1);
  EXPECT_TRUE(Layers::Of(other).SetLayerName(9, "CarFloor")) << "a name taken in one runtime is free in another";
  EXPECT_EQ(layers.NameToLayer("CarFloor"), 8);
  // Resetting drops the content names of this runtime alone; the other table keeps its own
  // CarFloor on layer 9.
  layers.ResetNames();
  EXPECT_EQ(layers.NameToLayer("CarFloor"), -1);
  EXPECT_EQ(Layers::Of(other).NameToLayer("CarFloor"), 9);
}

TEST_F(PhysicsLayersTest, MaskBits) {
  constexpr LayerMask m = LayerMask::Of(3).With(7);
  static_assert(m.Contains(3) && m.Contains(7) && !m.Contains(4));
  EXPECT_EQ(m.Without(3), LayerMask::Of(7));
  // Layers 1, 3 and 7 give 2 + 8 + 128 = 138.
  EXPECT_EQ((m | LayerMask::Of(1)).value, 0b10001010u);
  EXPECT_EQ((m & LayerMask::Of(7)), LayerMask::Of(7));
  EXPECT_FALSE(kDefaultRaycastLayers.Contains(Layers::kIgnoreRaycast));
  EXPECT_TRUE(kDefaultRaycastLayers.Contains(0) && kDefaultRaycastLayers.Contains(31));
  // Shifting a 32-bit value by 32 is undefined in C++, so a layer out of range has to be caught
  // and yield no bits.
  EXPECT_TRUE(LayerMask::Of(32).empty());
  EXPECT_FALSE(LayerMask::Everything().Contains(-1));
}

TEST_F(PhysicsLayersTest, CollisionMatrixIsSymmetricAndDefaultsToAll) {
  CollisionMatrix m;
  EXPECT_FALSE(m.anyIgnored());
  m.SetIgnore(3, 12, true);
  EXPECT_TRUE(m.Ignores(12, 3));
  EXPECT_FALSE(m.Ignores(3, 3));
  EXPECT_FALSE(m.CollidesWith(3).Contains(12));
  EXPECT_TRUE(m.CollidesWith(3).Contains(11));
  // Cleared with the arguments swapped: if only one half of the pair were reset, anyIgnored would
  // still be true.
  m.SetIgnore(12, 3, false);
  EXPECT_FALSE(m.anyIgnored());
}

}  // namespace
}  // namespace engine
