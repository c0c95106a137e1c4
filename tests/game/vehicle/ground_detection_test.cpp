/*
 * Covers how a place in the world is turned into a surface description. A registry in the scene
 * maps surface types to configs, and objects or terrains carry an entity that picks a type and
 * looks it up there. A terrain first has to build a table of the strongest texture layer in each
 * cell, and then answers by position. The tests build small scenes and check the lookups, the
 * fallbacks when something is missing, and what gets logged.
 */
#include "game/vehicle/ground_detection.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/log.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/terrain_collider.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene.h"
#include "game/core/settings.h"
#include "game/vehicle/ground_entity.h"

namespace game {
namespace {

using engine::LogLevel;

GroundConfig Surface(GroundType type, float stiffness, const char* caption = "") {
  GroundConfig c;
  c.Caption = caption;
  c.GroundType = type;
  c.WheelStiffness = stiffness;
  return c;
}

class GroundDetectionTest : public ::testing::Test {
 protected:
  GroundDetectionTest() { rt.AddSystem(std::make_unique<engine::PhysicsSystem>()); }
  engine::Scene& scene() { return rt.activeScene(); }

  GroundDetection& Registry(std::vector<GroundConfig> configs, GroundType defaultType = GroundType::Asphalt) {
    // The batch stays open until this function returns, when the list and the default type are
    // already filled in. The duplicate test depends on this, as it expects the error about the
    // whole list as soon as `Registry` is done.
    engine::Scene::CreationBatch batch(scene());
    auto& g = scene().CreateObject("GroundDetection").AddComponent<GroundDetection>();
    g.Configs = std::move(configs);
    g.DefaultGroundType = defaultType;
    return g;
  }

  // GoogleTest makes a new fixture for each test, so every test starts with its own runtime and no
  // registry left from another.
  engine::Runtime rt;
};

TEST_F(GroundDetectionTest, LooksUpByTypeWithTheDefaultForMissingTypes) {
  Registry({Surface(GroundType::Asphalt, 1.0f), Surface(GroundType::Sand, 0.6f)});
  EXPECT_EQ(GroundDetection::GetGroundConfig(scene(), GroundType::Sand).WheelStiffness, 0.6f);
  // Comparing addresses shows that the default entry itself is returned, not one that merely looks
  // equal.
  EXPECT_EQ(&GroundDetection::GetGroundConfig(scene(), GroundType::Gravel),
            &GroundDetection::GetDefaultGroundConfig(scene()));
  EXPECT_EQ(GroundDetection::GetDefaultGroundConfig(scene()).GroundType, GroundType::Asphalt);
}

TEST_F(GroundDetectionTest, DuplicateTypesKeepTheFirstAndSayItOnce) {
  // Has to exist before the registry, because the error is logged while that is being built.
  engine::LogCapture cap;
  Registry({Surface(GroundType::Asphalt, 1.0f, "first"), Surface(GroundType::Asphalt, 0.2f, "second"),
            Surface(GroundType::Dirt, 0.7f)});
  EXPECT_EQ(cap.Count(LogLevel::Error), 1);
  EXPECT_TRUE(cap.Contains(LogLevel::Error, "Has duplicate type configs"));
  EXPECT_EQ(GroundDetection::GetGroundConfig(scene(), GroundType::Asphalt).Caption, "first");
}

TEST_F(GroundDetectionTest, WithoutARegistryTypeAndObjectLookUpsFailLoudly) {
  engine::LogCapture cap;
  // A missing registry still yields a usable reference, to a blank config with stiffness 0, so a
  // caller cannot tell failure from a null. The two errors counted below come from this lookup and
  // from the one on the rock.
  const GroundConfig& blank = GroundDetection::GetGroundConfig(scene(), GroundType::Sand);
  EXPECT_EQ(blank.WheelStiffness, 0.0f);
  EXPECT_EQ(blank.GroundType, GroundType::Default);
  engine::SceneObject& rock = scene().CreateObject("Rock");
  EXPECT_EQ(GroundDetection::GetGroundEntity(rock), nullptr);
  EXPECT_EQ(cap.Count(LogLevel::Error), 2);
  EXPECT_TRUE(cap.Contains(LogLevel::Error, "Scene without GroundDetection"));
}

TEST_F(GroundDetectionTest, TheDefaultRequestMakesARegistryFromTheSettingsTemplate) {
  engine::Template tmpl = rt.templates().Register("DefaultGroundDetection", [](engine::SceneObject& root) {
    auto& g = root.AddComponent<GroundDetection>();
    g.Configs = {Surface(GroundType::Asphalt, 0.9f)};
  });
  auto settings = std::make_shared<Settings>();
  settings->GameSettings = std::make_shared<GameSettings>();
  settings->ResourcesSettings = std::make_shared<ResourcesSettings>();
  settings->ResourcesSettings->DefaultGroundDetection = tmpl;
  // The settings must be registered before the first request for the default, since that request
  // is what creates the registry from the template.
  rt.resources().Add("Settings", settings);

  engine::LogCapture cap;
  EXPECT_EQ(GroundDetection::GetDefaultGroundConfig(scene()).WheelStiffness, 0.9f);
  EXPECT_TRUE(cap.Contains(LogLevel::Info, "GroundDetection has been created"));
  ASSERT_NE(GroundDetection::Instance(rt), nullptr);
  // Asked again only to show that the second request finds the registry made by the first.
  GroundDetection::GetDefaultGroundConfig(scene());
  EXPECT_EQ(scene().FindAll<GroundDetection>().size(), 1u) << "made once";
}

TEST_F(GroundDetectionTest, ObjectEntitiesAreFoundAndAbsenceIsRemembered) {
  Registry({Surface(GroundType::Asphalt, 1.0f), Surface(GroundType::Gravel, 0.5f)});
  engine::SceneObject& road = scene().CreateObject("Road");
  road.AddComponent<ObjectGroundEntity>().GroundType = GroundType::Gravel;
  IGroundEntity* entity = GroundDetection::GetGroundEntity(road);
  ASSERT_NE(entity, nullptr);
  EXPECT_EQ(entity->GetGroundConfig({}).WheelStiffness, 0.5f);

  engine::SceneObject& rock = scene().CreateObject("Rock");
  EXPECT_EQ(GroundDetection::GetGroundEntity(rock), nullptr);
  // The lookup above has already stored that this object has no entity, so a component added now
  // is not seen. An entity therefore has to be attached before the first lookup on its object.
  rock.AddComponent<ObjectGroundEntity>();
  EXPECT_EQ(GroundDetection::GetGroundEntity(rock), nullptr) << "the first answer is kept";
}

// A 40 m x 20 m terrain with a 4 x 2 weight grid (10 m cells) of three layers, corner at (100, 0, 50).
class TerrainTest : public GroundDetectionTest {
 protected:
  TerrainTest() {
    // Comes before any terrain, whose types are looked up in this registry. Asphalt is its default
    // and differs from the terrain's own Dirt, so the tests can tell the two fallbacks apart.
    Registry({Surface(GroundType::Asphalt, 1.0f), Surface(GroundType::Sand, 0.4f), Surface(GroundType::Dirt, 0.7f)});
  }
  TerrainGroundEntity& Terrain(int width, int height, const std::vector<std::vector<float>>& cellWeights,
                               std::vector<TerrainGroundConfig> configs) {
    auto data = std::make_shared<engine::TerrainData>();
    data->sizeX = 10.0f * static_cast<float>(width);
    data->sizeZ = 10.0f * static_cast<float>(height);
    data->SetFlat(3, 0.0f);
    data->alphaWidth = width;
    data->alphaHeight = height;
    data->layerCount = 3;
    // The weights are stored row by row along x, three layers to a cell, while the tests list
    // cells column by column. On the 4 x 2 grid, cell (1, 0) is entry 2 of the list and its
    // weights start at (0 * 4 + 1) * 3 = 3.
    data->alphaWeights.assign(static_cast<size_t>(width * height * 3), 0.0f);
    // cellWeights is listed x-major: cell (x, z) at x * height + z.
    for (int x = 0; x < width; ++x)
      for (int z = 0; z < height; ++z)
        for (int l = 0; l < 3; ++l)
          data->alphaWeights[static_cast<size_t>((z * width + x) * 3 + l)] =
              cellWeights[static_cast<size_t>(x * height + z)][static_cast<size_t>(l)];
    engine::Scene::CreationBatch batch(scene());
    engine::SceneObject& o = scene().CreateObject("Terrain");
    // An offset corner makes a lookup that forgets to subtract the terrain's position miss its
    // cell.
    o.transform().SetPosition({100.0f, 0.0f, 50.0f});
    o.AddComponent<engine::TerrainCollider>().SetData(data);
    auto& entity = o.AddComponent<TerrainGroundEntity>();
    entity.GroundConfigs = std::move(configs);
    entity.DefaultType = GroundType::Dirt;
    return entity;
  }
};

TEST_F(TerrainTest, CachesTheDominantLayerOfEveryCellAndLooksItUp) {
  // Layer 1 -> Sand, layer 2 -> Asphalt, layer 0 has no entry -> the entity's DefaultType (Dirt).
  TerrainGroundEntity& t = Terrain(4, 2,
                                   {{0, 1, 0},
                                    {0.2f, 0.2f, 0.6f},  // x = 0: z = 0, z = 1
                                    {0.5f, 0.5f, 0},
                                    {0, 0, 0},  // x = 1: tie -> 0, all zero -> 0
                                    {0, 0, 1},
                                    {0.1f, 0.8f, 0.1f},  // x = 2
                                    {0.3f, 0.3f, 0.3f},
                                    {0, 0.9f, 0}},
                                   {{"sand", 1, GroundType::Sand}, {"road", 2, GroundType::Asphalt}});
  engine::LogCapture cap;
  t.CacheDominantTextures();
  EXPECT_TRUE(cap.Contains(engine::LogLevel::Info, "Dominant textures cached"));
  EXPECT_EQ(t.StepX, 10.0f);
  EXPECT_EQ(t.StepZ, 10.0f);
  // Indexed as x * 2 + z, the same order as the list above. For example (139.9, 65) lies in cell x
  // = 3, z = 1, which is entry 7: layer 1, Sand. The entries 0 are layers without a config and end
  // up as Dirt.
  EXPECT_EQ(t.DominateTextures, (std::vector<std::uint8_t>{1, 2, 0, 0, 2, 1, 0, 1}));

  struct Case {
    float x, z;
    GroundType expected;
  };
  const Case cases[] = {
      {105, 55, GroundType::Sand},    {105, 65, GroundType::Asphalt}, {115, 55, GroundType::Dirt},
      {115, 69.9f, GroundType::Dirt}, {125, 51, GroundType::Asphalt}, {139.9f, 65, GroundType::Sand},
  };
  for (const Case& c : cases) EXPECT_EQ(t.GetGroundConfig({c.x, 0, c.z}).GroundType, c.expected) << c.x << ", " << c.z;
}

TEST_F(TerrainTest, OffTheGridGivesTheDefaultSurface) {
  TerrainGroundEntity& t =
      Terrain(4, 2, std::vector<std::vector<float>>(8, {0, 1, 0}), {{"sand", 1, GroundType::Sand}});
  t.CacheDominantTextures();
  const GroundConfig& fallback = GroundDetection::GetDefaultGroundConfig(scene());
  // The lower edge belongs to the grid and the upper one does not: 140 gives (140 - 100) / 10 = 4,
  // one past the last column. 99.5 gives -0.05, which plain truncation would turn into cell 0, so
  // the sign has to be dealt with before rounding. All of these return the registry's default, not
  // the terrain's `DefaultType`.
  const engine::Vector3 outside[] = {{99.5f, 0, 55},  {95, 0, 55},  {140, 0, 55},  {150, 0, 55},
                                     {105, 0, 49.5f}, {105, 0, 70}, {105, 0, 500}, {-1e9f, 0, -1e9f}};
  for (const engine::Vector3& p : outside) EXPECT_EQ(&t.GetGroundConfig(p), &fallback) << ToText(p);
  EXPECT_EQ(t.GetGroundConfig({139, 0, 69}).GroundType, GroundType::Sand) << "last cell still on the grid";
}

TEST_F(TerrainTest, NoTableGivesTheDefaultSurface) {
  TerrainGroundEntity& t =
      Terrain(2, 2, std::vector<std::vector<float>>(4, {0, 1, 0}), {{"sand", 1, GroundType::Sand}});
  // `CacheDominantTextures` is left out on purpose: neither building the terrain nor a lookup
  // fills the table, so it must be called before positions give real surfaces.
  EXPECT_EQ(&t.GetGroundConfig({105, 0, 55}), &GroundDetection::GetDefaultGroundConfig(scene()));
}

TEST_F(TerrainTest, DuplicateTextureIndicesKeepTheFirst) {
  engine::LogCapture cap;
  // Both entries claim layer 1, the only one with weight in this single cell, so the lookup below
  // shows which of them was kept. The error is logged while the terrain is built, before any
  // caching.
  TerrainGroundEntity& t = Terrain(1, 1, {{0, 1, 0}}, {{"a", 1, GroundType::Sand}, {"b", 1, GroundType::Asphalt}});
  EXPECT_TRUE(cap.Contains(engine::LogLevel::Error,
                           "[TerrainGroundDetection.GroundConfigs] The value [1] is already in the dictionary"));
  t.CacheDominantTextures();
  EXPECT_EQ(t.GetGroundConfig({105, 0, 55}).GroundType, GroundType::Sand);
}

}  // namespace
}  // namespace game
