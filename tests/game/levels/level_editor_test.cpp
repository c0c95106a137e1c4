#include "game/levels/level_editor.h"

#include <gtest/gtest.h>

#include "engine/run/runtime.h"
#include "engine/scene/scene.h"
#include "game/levels/helper_extensions.h"
#include "game/levels/json_level_reader.h"
#include "tests/game/levels/level_test_files.h"

namespace game {
namespace {

class LevelEditorTest : public testing::LevelFolderTest {
 protected:
  LevelEditor& Make() {
    for (const char* id : {"Road", "Coin"})
      config_.prefabs.push_back({id, rt_.templates().Register(id, [](engine::SceneObject&) {})});
    LevelEditor& editor = rt_.activeScene().CreateObject("Editor").AddComponent<LevelEditor>();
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
  const LevelJSONGameObject& coin = editor.level().objects[1];
  EXPECT_EQ(coin.n, "Coin");
  EXPECT_EQ(coin.pos, (std::vector<std::string>{"2.0", "0.0", "1.0"}));
  EXPECT_EQ(coin.sc, (std::vector<std::string>{"1.5", "1.5", "1.5"}));
  EXPECT_NEAR(HelperExtensions::ToQuaternion(coin.rot).y, 0.7071f, 1e-4f);

  const LevelJSON edited = editor.level();
  for (int i = 0; i < 3; ++i) editor.Undo();
  EXPECT_EQ(editor.level().objects.size(), 1u) << "back to the road alone";
  for (int i = 0; i < 3; ++i) editor.Redo();
  EXPECT_EQ(editor.level(), edited);
  editor.Select(0);
  editor.DeleteSelected();
  editor.Undo();
  EXPECT_EQ(editor.level(), edited);
}

TEST_F(LevelEditorTest, KeepsTheLastFiftyEdits) {
  LevelEditor& editor = Make();
  for (int i = 0; i < 60; ++i) editor.Place();
  EXPECT_EQ(editor.undoDepth(), 50u);
  for (int i = 0; i < 80; ++i) editor.Undo();
  EXPECT_EQ(editor.level().objects.size(), 10u) << "the first ten edits are beyond undo";
}

TEST_F(LevelEditorTest, SavesAfterTheLastLevelAndEditsAnExistingOne) {
  ASSERT_EQ(JSONLevelReader::WriteLevel(config_, testing::Marked(1, "Road"), 1), "");
  LevelEditor& editor = Make();
  EXPECT_EQ(editor.levelNumber, 2) << "a new level after the last";
  editor.Place();
  EXPECT_EQ(editor.Save(), "");
  EXPECT_EQ(JSONLevelReader::GetLevelCount(config_), 2);
  EXPECT_EQ(JSONLevelReader::ReadLevel(config_, 2)->objects.size(), 1u);
  EXPECT_EQ(JSONLevelReader::ReadLevel(config_, 2)->level, 2);
}

}  // namespace
}  // namespace game
