/*
 * Loads levels from JSON files through JSONLevelLoader and checks the objects, pairs, events and
 * errors that come out. A test usually saves a file, makes a loader and calls LoadLevel, which
 * looks up the level, creates objects from the registered templates under the loader and then
 * calls the subscribers. A missing level or a bad config stops the load before anything is
 * created, whereas an unknown template only leaves out its own branch. Loads add to each other,
 * and one loader at a time is the instance.
 */
#include "game/levels/json_level_loader.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene.h"
#include "engine/scene/transform.h"
#include "game/flow/player_data.h"
#include "game/levels/json_extra_info.h"
#include "game/levels/json_level_reader.h"
#include "tests/game/levels/level_test_files.h"

namespace game {
namespace {

using testing::LevelFolderTest;

// The tests compare the whole message, so a change of wording in the loader has to be repeated
// here.
constexpr const char* kConfigError =
    "LevelForge Error: Please check the config file. You have to specify not null prefabs with a valid ID. The "
    "prefabs count must be greater than 0";

class JSONLevelLoaderTest : public LevelFolderTest {
 protected:
  // Building and Coin are the only names the config knows; the tests use Tree and Rock as unknown
  // ones.
  void SetUp() override {
    LevelFolderTest::SetUp();
    for (const char* name : {"Building", "Coin"})
      config_.prefabs.push_back({name, rt_.templates().Register(name, [](engine::SceneObject&) {})});
  }

  JSONLevelLoader& MakeLoader(bool loadOnPlay = false, int currLevel = 0) {
    // The batch holds back the component's creation until this function returns, so the fields
    // below are set by then. With loadOnPlay the level is therefore already loaded when the caller
    // gets the loader.
    engine::Scene::CreationBatch batch(rt_.activeScene());
    JSONLevelLoader& loader = rt_.activeScene().CreateObject("Loader").AddComponent<JSONLevelLoader>();
    // The loader gets a copy, so changes to config_ after this point do not reach it.
    loader.config = std::make_shared<LevelForgeConfig>(config_);
    loader.loadLevelOnPlay = loadOnPlay;
    loader.currLevel = currLevel;
    return loader;
  }

  void Save(const std::string& text) { Put(1, text); }

  engine::Runtime rt_;
};

TEST_F(JSONLevelLoaderTest, PlacesTheTreeUnderTheLoaderWithItsPairs) {
  // The short keys are pos, rot and sc for placement, n for the template name, c for children and
  // ex for the pairs.
  Save(R"({"levels":[{"level":1,"objects":[)"
       R"({"pos":["1.0","2.0","3.0"],"rot":["0.0","0.7071","0.0","0.7071"],"sc":["2.0","2.0","2.0"],"n":"Building",)"
       R"("c":[{"pos":["0.0","1.0"],"n":"Coin","ex":[{"id":"value","val":"5"}]}]},)"
       R"({"n":"Coin"}],"ex":[{"id":"playerSpeed","val":"7.5"}]}]})");
  JSONLevelLoader& loader = MakeLoader();
  int calls = 0;
  loader.SubscribeLoadedEvent([&] { ++calls; });
  loader.LoadLevel(1);
  ASSERT_TRUE(loader.IsLoaded());
  EXPECT_EQ(calls, 1);
  // The list runs depth first: the Building, the Coin inside it, then the Coin beside it.
  const auto& objects = loader.GetLoadedObjects();
  ASSERT_EQ(objects.size(), 3u);
  EXPECT_EQ(objects[0]->parent(), &loader.transform());
  EXPECT_EQ(objects[1]->parent(), objects[0].get()) << "children follow their parent";
  EXPECT_EQ(objects[2]->parent(), &loader.transform());
  EXPECT_FLOAT_EQ(objects[0]->localPosition().z, 3.0f);
  EXPECT_FLOAT_EQ(objects[0]->localScale().x, 2.0f);
  EXPECT_NEAR(objects[0]->localRotation().y, 0.7071f, 1e-4f);
  EXPECT_FLOAT_EQ(objects[1]->localPosition().y, 1.0f);
  EXPECT_FLOAT_EQ(objects[1]->localPosition().z, 0.0f) << "two strings place at z 0";
  // The parent's y of 2 plus the child's 1 times the scale of 2 makes 4; the turn about y leaves
  // the height alone.
  EXPECT_FLOAT_EQ(objects[1]->position().y, 2.0f + 2.0f) << "the parent's scale applies";
  EXPECT_EQ(objects[2]->localScale().y, 1.0f) << "a missing scale is 1";
  EXPECT_EQ(objects[2]->localRotation().w, 1.0f) << "a missing rotation is none";
  ASSERT_NE(objects[1]->object().GetComponent<JSONExtraInfo>(), nullptr);
  EXPECT_EQ(objects[1]->object().GetComponent<JSONExtraInfo>()->GetInt("value"), 5);
  EXPECT_EQ(objects[0]->object().GetComponent<JSONExtraInfo>(), nullptr) << "no pairs, no holder";
  EXPECT_EQ(loader.GetFloat("playerSpeed"), 7.5f);
  // 7.5 is not a whole number, so there is no int to give.
  EXPECT_EQ(loader.GetInt("playerSpeed"), std::nullopt);
}

TEST_F(JSONLevelLoaderTest, UnknownTemplatesAreNamedOnceAndTheRestLoads) {
  // Tree occurs twice but is named once. The Building under the first Tree goes with it, so only
  // the one beside it is created.
  Save(R"({"levels":[{"level":1,"objects":[{"n":"Tree","c":[{"n":"Building"}]},{"n":"Building"},{"n":"Tree"},)"
       R"({"n":"Rock"}]}]})");
  JSONLevelLoader& loader = MakeLoader();
  int calls = 0;
  loader.SubscribeLoadedEvent([&] { ++calls; });
  engine::LogCapture log;
  loader.LoadLevel(1);
  EXPECT_EQ(log.Texts(engine::LogLevel::Error),
            std::vector<std::string>{"LevelForge Error: Some objects were not instantiated because they were not in "
                                     "the config prefab list.Objects in error: Tree, Rock"});
  EXPECT_EQ(loader.GetLoadedObjects().size(), 1u) << "a missing template hides its whole subtree";
  // Missing templates do not stop the load, so the subscribers are still called.
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(loader.IsLoaded());
}

TEST_F(JSONLevelLoaderTest, FailedLoadsLogOneErrorAndChangeNothing) {
  Save(R"({"levels":[{"level":1,"objects":[{"n":"Building"}]}]})");
  struct Case {
    int level;
    bool badConfig;
    std::string error;
  };
  for (const Case& c : {Case{2, false, "LevelForge Error: Level 2 not found"},
                        {0, false, "LevelForge Error: Level 0 not found"},
                        {1, true, kConfigError}}) {
    // The broken entry stays in config_ for good, so this case has to come last.
    if (c.badConfig) config_.prefabs.push_back({"Tree", engine::Template{}});
    JSONLevelLoader& loader = MakeLoader();
    int calls = 0;
    loader.SubscribeLoadedEvent([&] { ++calls; });
    engine::LogCapture log;
    loader.LoadLevel(c.level);
    EXPECT_EQ(log.Texts(engine::LogLevel::Error), std::vector<std::string>{c.error});
    EXPECT_FALSE(loader.IsLoaded());
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(loader.GetLoadedObjects().empty());
    // Only one loader may live at a time: without this the next pass's loader would count as a
    // second one and be removed.
    rt_.activeScene().Destroy(loader.object());
    rt_.activeScene().FlushDestroyed();
  }
}

TEST_F(JSONLevelLoaderTest, NoConfigurationIsAConfigurationError) {
  JSONLevelLoader& loader = MakeLoader();
  loader.config = nullptr;
  engine::LogCapture log;
  // No config gives the same message as a broken one, and the load ends there.
  loader.LoadLevel(1);
  EXPECT_EQ(log.Texts(engine::LogLevel::Error), std::vector<std::string>{kConfigError});
  EXPECT_FALSE(loader.IsLoaded());
}

TEST_F(JSONLevelLoaderTest, LateSubscribersAreCalledAtOnceAndLaterLoadsAdd) {
  Save(R"({"levels":[{"level":1,"objects":[{"n":"Building"}],"ex":[{"id":"theme","val":"2"}]},)"
       R"({"level":2,"objects":[{"n":"Coin"}]}]})");
  JSONLevelLoader& loader = MakeLoader();
  loader.LoadLevel(1);
  int calls = 0;
  // The level is already loaded, so the subscriber is called during the subscription itself.
  engine::SubscriptionId id = loader.SubscribeLoadedEvent([&] { ++calls; });
  EXPECT_EQ(calls, 1);
  loader.LoadLevel(2);
  EXPECT_EQ(calls, 2);
  // The Building from level 1 and the Coin from level 2.
  EXPECT_EQ(loader.GetLoadedObjects().size(), 2u) << "nothing is removed";
  EXPECT_EQ(loader.GetInt("theme"), 2) << "a level without pairs keeps the earlier ones";
  loader.UnsubscribeLoadedEvent(id);
  // The level loads again, but the count stays at 2 because the subscriber has gone.
  loader.LoadLevel(1);
  EXPECT_EQ(calls, 2);
}

TEST_F(JSONLevelLoaderTest, WithoutLevelPairsTheQueriesAnswerNone) {
  Save(R"({"levels":[{"level":1,"objects":[{"n":"Building"}]}]})");
  JSONLevelLoader& loader = MakeLoader();
  loader.LoadLevel(1);
  EXPECT_TRUE(loader.GetAllExtraInfo().empty());
  // A loader without pairs answers none for each type, just as it does for an unknown id.
  EXPECT_EQ(loader.GetExtraInfo("theme"), std::nullopt);
  EXPECT_EQ(loader.GetString("theme"), std::nullopt);
  EXPECT_EQ(loader.GetDouble("theme"), std::nullopt);
}

TEST_F(JSONLevelLoaderTest, LoadsTheSavedCurrentLevelPlusOneOnPlay) {
  Save(R"({"levels":[{"level":1,"objects":[{"n":"Building"}]},{"level":2,"objects":[{"n":"Coin"},{"n":"Coin"}]}]})");
  // The store is written before the loader is made because the load happens during its creation.
  // The stored 1 plus one gives level 2, whose two coins set it apart from level 1's single
  // building.
  Write(rt_.store(), keys::kCurrentLevel, 1);
  JSONLevelLoader& loader = MakeLoader(true, 1);
  EXPECT_TRUE(loader.IsLoaded());
  EXPECT_EQ(loader.GetLoadedObjects().size(), 2u) << "level 2";
  EXPECT_EQ(loader.currLevelJSON()->level, 2);
}

TEST_F(JSONLevelLoaderTest, ASecondLoaderRemovesItsObjectAndTheFirstStays) {
  JSONLevelLoader& first = MakeLoader();
  JSONLevelLoader& second = MakeLoader();
  EXPECT_EQ(JSONLevelLoader::Instance(rt_), &first);
  // The second loader's object is already marked as gone when MakeLoader returns, without a frame
  // or a flush.
  EXPECT_FALSE(second.object().IsAlive());
}

TEST_F(JSONLevelLoaderTest, AnEmptyFolderIsTheResourcesLevelForgeFolder) {
  // An empty folder setting falls back on LevelForge under the resources' text root, so that root
  // is pointed at the test's own directory.
  rt_.resources().SetTextRoot(dir_);
  std::filesystem::create_directories(dir_ / "LevelForge");
  std::ofstream(dir_ / "LevelForge" / "Levels_1.json") << R"({"levels":[{"level":1,"objects":[{"n":"Coin"}]}]})";
  config_.folder.clear();
  JSONLevelLoader& loader = MakeLoader();
  loader.LoadLevel(1);
  EXPECT_EQ(loader.GetLoadedObjects().size(), 1u);
  // After the load the loader's config holds the folder that was actually used, no longer the
  // empty one.
  EXPECT_EQ(loader.GetConfig()->folder, dir_ / "LevelForge");
}

}  // namespace
}  // namespace game
