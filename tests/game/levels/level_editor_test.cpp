/*
 * Drives LevelEditor inside a running engine::Runtime and checks what it edits, undoes, saves and
 * carries over. Make adds the editor with two templates and runs the frame in which it reads its
 * level; after that the tests call its methods directly or feed it keys. Saved levels are read
 * back with JSONLevelReader and, in one test, loaded by a JSONLevelLoader in a second runtime.
 * Another test rebuilds the scene and expects the new editor to continue the edit through a
 * LevelEditSession found by runtime.
 */
#include "game/levels/level_editor.h"

#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "game/levels/helper_extensions.h"
#include "game/levels/json_extra_info.h"
#include "game/levels/json_level_loader.h"
#include "game/levels/json_level_reader.h"
#include "game/levels/level_edit_session.h"
#include "tests/game/levels/level_test_files.h"

namespace game {
namespace {

class LevelEditorTest : public testing::LevelFolderTest {
 protected:
  // Levels that the editor should find must be written before this call, since it runs the
  // editor's first frame. Call it once per test, because each call adds the two templates to
  // config_ again. The scene owns the returned editor.
  LevelEditor& Make() {
    for (const char* id : {"Road", "Coin"})
      config_.prefabs.push_back({id, rt_.templates().Register(id, [](engine::SceneObject&) {})});
    LevelEditor& editor = rt_.activeScene().CreateObject("Editor").AddComponent<LevelEditor>();
    // The editor gets a copy made after the templates were added; later changes to config_ do not
    // reach it.
    editor.config = std::make_shared<LevelForgeConfig>(config_);
    rt_.Frame(1 / 60.0f);  // OnStart: the level to edit is read
    return editor;
  }
  engine::Runtime rt_;
};

TEST_F(LevelEditorTest, EditsUndoAndRedo) {
  LevelEditor& editor = Make();
  editor.Place();  // Road at 0
  editor.NextTemplate();
  editor.MoveCursor({2.4f, 0, 0.6f});  // snapped to (2, 0, 1)
  editor.Place();                      // Coin
  editor.ScaleSelected(0.5f);
  editor.RotateSelected(90);
  ASSERT_EQ(editor.level().objects.size(), 2u);
  // This reference points into the editor's level and is not used after the undos below, which
  // take the coin out.
  const LevelJSONGameObject& coin = editor.level().objects[1];
  EXPECT_EQ(coin.n, "Coin");
  EXPECT_EQ(coin.pos, (std::vector<std::string>{"2.0", "0.0", "1.0"}));
  EXPECT_EQ(coin.sc, (std::vector<std::string>{"1.5", "1.5", "1.5"}));
  // A turn of 90 degrees about the y axis has y = sin(45°) = 0.7071 in its quaternion.
  EXPECT_NEAR(HelperExtensions::ToQuaternion(coin.rot).y, 0.7071f, 1e-4f);

  // Taken by value, so the undos and redos below cannot change what they are compared with.
  const LevelJSON edited = editor.level();
  // Three undos take back the rotation, the scaling and the coin. Choosing a template and moving
  // the cursor are not edits and need no undo of their own.
  for (int i = 0; i < 3; ++i) editor.Undo();
  EXPECT_EQ(editor.level().objects.size(), 1u) << "back to the road alone";
  for (int i = 0; i < 3; ++i) editor.Redo();
  EXPECT_EQ(editor.level(), edited);
  editor.Select(0);
  // The road was first in the list, so the comparison after the undo also demands that it returns
  // to index 0 and not to the end.
  editor.DeleteSelected();
  editor.Undo();
  EXPECT_EQ(editor.level(), edited);
}

TEST_F(LevelEditorTest, KeepsTheLastFiftyEdits) {
  LevelEditor& editor = Make();
  for (int i = 0; i < 60; ++i) editor.Place();
  EXPECT_EQ(editor.undoDepth(), 50u);
  // Of the 80 undos the first 50 take an object away and the other 30 find nothing to undo: 60 -
  // 50 = 10 objects remain.
  for (int i = 0; i < 80; ++i) editor.Undo();
  EXPECT_EQ(editor.level().objects.size(), 10u) << "the first ten edits are beyond undo";
}

TEST_F(LevelEditorTest, SavesAfterTheLastLevelAndEditsAnExistingOne) {
  // Written before Make, because the editor picks its level number from the stored levels in its
  // first frame.
  ASSERT_EQ(JSONLevelReader::WriteLevel(config_, testing::Marked(1, "Road"), 1), "");
  LevelEditor& editor = Make();
  EXPECT_EQ(editor.levelNumber, 2) << "a new level after the last";
  editor.Place();
  EXPECT_EQ(editor.Save(), "");
  EXPECT_EQ(JSONLevelReader::GetLevelCount(config_), 2);
  EXPECT_EQ(JSONLevelReader::ReadLevel(config_, 2)->objects.size(), 1u);
  EXPECT_EQ(JSONLevelReader::ReadLevel(config_, 2)->level, 2);
}

TEST_F(LevelEditorTest, PairsOfTheLevelAndOfTheSelectedObjectAreEditsLikeAnyOther) {
  LevelEditor& editor = Make();
  editor.Place();  // and selected
  EXPECT_FALSE(editor.objectInfo()) << "the level's pairs come first";

  editor.AddPair();
  editor.SetPair(0, "playerSpeed", "7.5");
  editor.AddPair();
  editor.SetPair(1, "theme", "2");
  editor.ToggleInfoTarget();
  ASSERT_TRUE(editor.objectInfo());
  EXPECT_EQ(editor.pairsOwner(), "object 1 (Road)");
  EXPECT_TRUE(editor.pairs().empty());
  // The object's pairs are a list of their own, so its first row is 0 again although the level
  // already has rows 0 and 1.
  editor.AddPair();
  editor.SetPair(0, "health", "4");
  editor.ToggleInfoTarget();
  EXPECT_EQ(editor.pairsOwner(), "level 1");
  editor.RemovePair(1);
  // Taken after the removal, which leaves one pair at row 0. The calls that follow are an
  // unchanged value, a row past the end and a negative row, and none of them may add an undo step.
  const size_t edits = editor.undoDepth();
  editor.SetPair(0, "playerSpeed", "7.5");
  EXPECT_EQ(editor.undoDepth(), edits) << "keeping a pair unchanged is no edit";
  editor.SetPair(5, "nowhere", "1");
  editor.RemovePair(-1);
  EXPECT_EQ(editor.undoDepth(), edits) << "rows that do not exist change nothing";

  EXPECT_EQ(editor.level().ex, (std::vector<LevelJSONExtraInfo>{{"playerSpeed", "7.5"}}));
  EXPECT_EQ(editor.level().objects[0].ex, (std::vector<LevelJSONExtraInfo>{{"health", "4"}}));
  // One undo brings "theme" back, which also shows that the three calls without effect left
  // nothing on top of the removal.
  editor.Undo();
  EXPECT_EQ(editor.level().ex.size(), 2u) << "the removal undone";

  // What is saved is what the loader hands the game.
  editor.Redo();
  ASSERT_EQ(editor.Save(), "");
  engine::Runtime game;
  JSONLevelLoader* loader = nullptr;
  {
    engine::Scene::CreationBatch batch(game.activeScene());
    loader = &game.activeScene().CreateObject("World").AddComponent<JSONLevelLoader>();
    // A copy of the editor's own configuration, so the loader reads from the folder the editor
    // saved to. The enclosing block closes the batch before LoadLevel is called.
    loader->config = std::make_shared<LevelForgeConfig>(*editor.config);
  }
  loader->LoadLevel(1);
  EXPECT_EQ(loader->GetFloat("playerSpeed"), 7.5f);
  // "theme" was removed, undone and removed again by the redo, so the saved level must not have
  // it.
  EXPECT_FALSE(loader->GetString("theme"));
  ASSERT_EQ(loader->GetLoadedObjects().size(), 1u);
  const JSONExtraInfo* road = loader->GetLoadedObjects()[0]->object().GetComponent<JSONExtraInfo>();
  ASSERT_NE(road, nullptr);
  EXPECT_EQ(road->GetInt("health"), 4);
}

TEST_F(LevelEditorTest, WithNothingSelectedThePairsAreTheLevels) {
  LevelEditor& editor = Make();
  // This toggle must be ignored, not remembered: otherwise the one after Place would switch back
  // to the level instead of to the new object.
  editor.ToggleInfoTarget();
  EXPECT_FALSE(editor.objectInfo());
  editor.Place();
  editor.ToggleInfoTarget();
  ASSERT_TRUE(editor.objectInfo());
  editor.DeleteSelected();
  EXPECT_FALSE(editor.objectInfo()) << "the object went: its pairs go with it";
  editor.AddPair();
  EXPECT_EQ(editor.level().ex.size(), 1u);
}

TEST_F(LevelEditorTest, ANewEditorTakesUpTheEditWhereItWas) {
  for (const char* id : {"Road", "Coin"})
    config_.prefabs.push_back({id, rt_.templates().Register(id, [](engine::SceneObject&) {})});
  // The editor's scene, each time with a configuration of its own, as a scene builder makes it.
  rt_.scenes().Add(1, "Edit", [this](engine::Scene& s) {
    s.CreateObject("Editor").AddComponent<LevelEditor>().config = std::make_shared<LevelForgeConfig>(config_);
  });
  // Loading takes effect in the frame that follows, so both steps are needed before the new editor
  // can be looked up. Pointers from an earlier call belong to the scene before and must be
  // replaced with the result.
  auto open = [&] {
    rt_.LoadScene("Edit");
    rt_.Frame(1 / 60.0f);
    return rt_.activeScene().FindFirst<LevelEditor>();
  };
  LevelEditor* editor = open();
  ASSERT_NE(editor, nullptr);
  editor->Place();
  editor->NextTemplate();
  editor->MoveCursor({3, 0, 4});
  editor->AddPair();
  const LevelJSON edited = editor->level();
  const int number = editor->levelNumber;
  // Holding the pointer keeps the first configuration alive, so the equality below cannot come
  // from a new object at a reused address.
  const std::shared_ptr<LevelForgeConfig> config = editor->config;

  // The scene is rebuilt (a test drive and back): the edit goes on.
  editor = open();
  EXPECT_EQ(editor->level(), edited) << "unsaved edits survive";
  EXPECT_EQ(editor->levelNumber, number);
  EXPECT_EQ(editor->config, config) << "and it saves where the first one would";
  EXPECT_EQ(editor->cursor(), engine::Vector3(3, 0, 4));
  EXPECT_EQ(editor->chosenTemplate(), "Coin");
  // The two edits are the placed road and the added pair; undoing one takes the pair away and
  // keeps the road.
  EXPECT_EQ(editor->undoDepth(), 2u);
  editor->Undo();
  EXPECT_TRUE(editor->level().ex.empty());

  // Asked for a level again (--edit-level): the session is dropped and the level opens afresh.
  LevelEditSession::Find(rt_)->live = false;
  editor = open();
  EXPECT_TRUE(editor->level().objects.empty());
  EXPECT_EQ(editor->undoDepth(), 0u);
}

// Reports keys from inside the frame's poll, as a keyboard does.
struct KeySource : engine::InputSource {
  std::vector<std::pair<engine::KeyCode, bool>> next;
  void Poll(engine::Runtime&, engine::Input& input) override {
    for (auto [key, down] : next) input.SetKey(key, down);
    // Each batch is delivered once; a key set down stays down until a later batch lifts it.
    next.clear();
  }
};

TEST_F(LevelEditorTest, ShortcutsStayQuietWhileAFieldTypes) {
  engine::Input& input = rt_.AddSystem(std::make_unique<engine::Input>());
  KeySource& keys = input.AddSource(std::make_unique<KeySource>());
  LevelEditor& editor = Make();
  // Down and up go into separate frames, so that the editor sees the key held for a frame before
  // it is let go.
  auto press = [&](engine::KeyCode key) {
    keys.next = {{key, true}};
    rt_.Frame(1 / 60.0f);
    keys.next = {{key, false}};
    rt_.Frame(1 / 60.0f);
  };
  input.BeginTextEntry();
  press(engine::KeyCode::Space);  // a space typed into a field
  press(engine::KeyCode::F5);
  EXPECT_TRUE(editor.level().objects.empty());
  // F5 would ask for another scene, so a pending load would betray that the shortcut got through.
  EXPECT_FALSE(rt_.sceneLoadPending());
  input.EndTextEntry();
  // The same key now places an object, which proves that the earlier silence came from the text
  // entry and not from a key without effect.
  press(engine::KeyCode::Space);
  EXPECT_EQ(editor.level().objects.size(), 1u);
}

}  // namespace
}  // namespace game
