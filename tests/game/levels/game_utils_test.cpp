/*
 * Checks the static helpers of GameUtils: rounding to text and to numbers, mapping between
 * intervals, validating a prefab list and testing whether an object belongs to a hierarchy. The
 * number tests need no engine, while the last two use a runtime for its templates and scene
 * objects.
 */
#include "game/levels/game_utils.h"

#include <gtest/gtest.h>

#include "engine/run/runtime.h"
#include "engine/scene/scene.h"
#include "engine/scene/template.h"
#include "game/levels/level_forge_config.h"

namespace game {
namespace {

TEST(GameUtils, RoundDecimalsStringKeepsOneToFourDecimals) {
  struct Case {
    float value;
    int decimals;
    const char* text;
  };
  // The decimals are an upper limit: trailing zeros go, but one decimal stays, so 1 gives 1.0. A
  // small negative that rounds to zero loses its sign.
  for (const Case& c : {Case{1.0f, 4, "1.0"},
                        {1.25f, 4, "1.25"},
                        {-3.5f, 4, "-3.5"},
                        {0.0f, 4, "0.0"},
                        {12.0f, 4, "12.0"},
                        {0.123456f, 4, "0.1235"},
                        {-0.00001f, 4, "0.0"},
                        {0.125f, 2, "0.12"},
                        {0.375f, 2, "0.38"},
                        {-0.125f, 2, "-0.12"},
                        {1000.1f, 1, "1000.1"},
                        {7.0f, 2, "7.0"}})
    EXPECT_EQ(GameUtils::RoundDecimalsString(c.value, c.decimals), c.text) << c.value << " to " << c.decimals;
}

TEST(GameUtils, RoundDecimalsTiesGoToTheEvenNeighbour) {
  // 0.125 and 0.375 are exact in binary, so these are true ties: 0.12 and 0.38 both end in an even
  // digit.
  EXPECT_FLOAT_EQ(GameUtils::RoundDecimals(0.125f, 2.0f), 0.12f);
  EXPECT_FLOAT_EQ(GameUtils::RoundDecimals(0.375f, 2.0f), 0.38f);
  EXPECT_FLOAT_EQ(GameUtils::RoundDecimals(-2.5f, 0.0f), -2.0f);
  EXPECT_FLOAT_EQ(GameUtils::RoundDecimals(-2.6f, 0.0f), -3.0f);
  // The result equals the float 1.235 widened to double, which is not quite the double 1.235.
  EXPECT_DOUBLE_EQ(GameUtils::RoundDecimals(1.23456, 3.0f), static_cast<double>(1.235f));
}

TEST(GameUtils, MapToAnotherInterval) {
  EXPECT_FLOAT_EQ(GameUtils::MapToAnotherInterval(5, 0, 10, 100, 200), 150);
  // 0 lies halfway between -1 and 1, so it maps to 0.5.
  EXPECT_FLOAT_EQ(GameUtils::MapToAnotherInterval(0, -1, 1, 0, 1), 0.5f);
}

TEST(GameUtils, PrefabsAreValidOnlyWithIdsAndTemplates) {
  engine::Runtime rt;
  // The template builds nothing, since the check only needs it to be registered.
  engine::Template box = rt.templates().Register("Box", [](engine::SceneObject&) {});
  LevelForgeConfig config;
  // A null config is answered with false and is not dereferenced.
  EXPECT_FALSE(GameUtils::ArePrefabsValidInJSONConfig(nullptr));
  EXPECT_FALSE(GameUtils::ArePrefabsValidInJSONConfig(&config)) << "no templates";
  config.prefabs = {{"Box", box}};
  EXPECT_TRUE(GameUtils::ArePrefabsValidInJSONConfig(&config));
  // One bad entry is enough to reject the list, even beside a good one.
  config.prefabs = {{"Box", box}, {"", box}};
  EXPECT_FALSE(GameUtils::ArePrefabsValidInJSONConfig(&config)) << "an entry without id";
  config.prefabs = {{"Box", box}, {"Tree", engine::Template{}}};
  EXPECT_FALSE(GameUtils::ArePrefabsValidInJSONConfig(&config)) << "an entry without template";
}

TEST(GameUtils, IsObjectInPrefabSeesTheRootAndItsDescendants) {
  engine::Runtime rt;
  engine::Scene& s = rt.activeScene();
  engine::SceneObject& root = s.CreateObject("Root");
  engine::SceneObject& child = s.CreateObject("Child", &root.transform());
  // Two levels down, so looking at the direct parent alone would not find the root.
  engine::SceneObject& grandChild = s.CreateObject("GrandChild", &child.transform());
  engine::SceneObject& other = s.CreateObject("Other");
  EXPECT_TRUE(GameUtils::IsObjectInPrefab(root.transform(), root.transform()));
  EXPECT_TRUE(GameUtils::IsObjectInPrefab(root.transform(), grandChild.transform()));
  // The relation runs one way: a parent is not part of its child's hierarchy.
  EXPECT_FALSE(GameUtils::IsObjectInPrefab(child.transform(), root.transform()));
  EXPECT_FALSE(GameUtils::IsObjectInPrefab(root.transform(), other.transform()));
}

}  // namespace
}  // namespace game
