// The level editor played by its committed input file: three objects placed, saved, loaded back.
//   crumple --scene level-editor --input content/inputs/level_editor.json
#include "content/scenes/level_editor.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "content/content.h"
#include "content/levels/level_templates.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/input/scripted_input_source.h"
#include "engine/physics/physics_system.h"
#include "engine/render/render_system.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene.h"
#include "engine/scene/transform.h"
#include "engine/ui/ui_system.h"
#include "game/levels/helper_extensions.h"
#include "game/levels/json_level_loader.h"
#include "game/levels/json_level_reader.h"
#include "game/levels/level_editor.h"

namespace content {
namespace {

struct Folder {
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("crumple-editor-" + std::to_string(::getpid()) + "-" +
                                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
  Folder() {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  ~Folder() { std::filesystem::remove_all(dir); }
};

std::unique_ptr<engine::Runtime> MakeRuntime(engine::ScriptedInputSource** script = nullptr) {
  auto rt = std::make_unique<engine::Runtime>();
  auto& input = rt->AddSystem(std::make_unique<engine::Input>());
  auto& source = input.AddSource(std::make_unique<engine::ScriptedInputSource>());
  if (script) *script = &source;
  rt->AddSystem(std::make_unique<engine::PhysicsSystem>());
  rt->AddSystem(std::make_unique<engine::RenderSystem>());
  rt->AddSystem(std::make_unique<engine::UiSystem>());
  Register(*rt);
  return rt;
}

TEST(LevelEditor, TheCommittedInputPlacesThreeObjectsThatLoadBack) {
  Folder folder;
  engine::LogCapture cap;
  engine::ScriptedInputSource* script = nullptr;
  std::unique_ptr<engine::Runtime> rt = MakeRuntime(&script);
  ASSERT_TRUE(script->LoadFile(std::filesystem::path(ContentDir()) / "inputs" / "level_editor.json"));
  ASSERT_TRUE(rt->LoadScene(LevelEditorLayout::kName));
  game::LevelEditor* editor = rt->activeScene().FindFirst<game::LevelEditor>();
  ASSERT_NE(editor, nullptr);
  editor->config->folder = folder.dir;  // never the checkout's files
  for (int i = 0; i < 120; ++i) rt->Frame(1 / 60.0f);
  EXPECT_EQ(editor->level().objects.size(), 3u);
  EXPECT_EQ(cap.Count(engine::LogLevel::Error), 0);

  game::LevelForgeConfig config = *editor->config;
  ASSERT_EQ(game::JSONLevelReader::GetLevelCount(config), 1) << "saved as the first level of an empty folder";
  std::optional<game::LevelJSON> saved = game::JSONLevelReader::ReadLevel(config, 1);
  ASSERT_TRUE(saved);
  ASSERT_EQ(saved->objects.size(), 3u);
  struct Expected {
    const char* id;
    engine::Vector3 pos;
  };
  const Expected expected[] = {{"Road", {0, 0, 0}}, {"Coin", {2, 0, 3}}, {"Obstacle", {-2, 0, 3}}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(saved->objects[i].n, expected[i].id);
    const engine::Vector3 p = game::HelperExtensions::ToVector3(saved->objects[i].pos);
    EXPECT_FLOAT_EQ(p.x, expected[i].pos.x) << expected[i].id;
    EXPECT_FLOAT_EQ(p.z, expected[i].pos.z) << expected[i].id;
  }
  EXPECT_NEAR(game::HelperExtensions::ToQuaternion(saved->objects[2].rot).y, std::sin(7.5f * 3.14159265f / 180), 1e-4f)
      << "the obstacle turned by one step";

  // The saved file builds in a fresh scene as the game would.
  std::unique_ptr<engine::Runtime> game = MakeRuntime();
  auto loaderConfig = std::make_shared<game::LevelForgeConfig>(*LevelConfig(*game));
  loaderConfig->folder = folder.dir;
  game::JSONLevelLoader* loader = nullptr;
  {
    engine::Scene::CreationBatch batch(game->activeScene());
    loader = &game->activeScene().CreateObject("World").AddComponent<game::JSONLevelLoader>();
    loader->config = loaderConfig;
  }
  loader->LoadLevel(1);
  ASSERT_EQ(loader->GetLoadedObjects().size(), 3u);
  EXPECT_FLOAT_EQ(loader->GetLoadedObjects()[1]->position().x, 2);
}

// `crumple --edit-level 2`: the editor opens the shipped level 2 with its objects.
TEST(LevelEditor, OpensTheLevelTheRunAskedFor) {
  std::unique_ptr<engine::Runtime> rt = MakeRuntime();
  SetEditLevel(*rt, 2);
  ASSERT_TRUE(rt->LoadScene(LevelEditorLayout::kName));
  rt->Frame(1 / 60.0f);
  game::LevelEditor* editor = rt->activeScene().FindFirst<game::LevelEditor>();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->levelNumber, 2);
  game::LevelForgeConfig shipped = *editor->config;
  EXPECT_EQ(editor->level(), *game::JSONLevelReader::ReadLevel(shipped, 2));
  EXPECT_GT(editor->level().objects.size(), 20u);
}

}  // namespace
}  // namespace content
