// The level editor played by its committed input files: three objects placed, saved, loaded back;
// pairs typed in, a test drive of the unsaved edit and back, saved, loaded back.
//   crumple --scene level-editor --input content/inputs/level_editor.json
//   crumple --scene level-editor --edit-level 1 --input content/inputs/level_editor_drive.json
#include "content/scenes/level_editor.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "content/content.h"
#include "content/levels/level_templates.h"
#include "engine/core/log.h"
#include "engine/core/text_file.h"
#include "engine/input/input.h"
#include "engine/input/pointer_sampling.h"
#include "engine/input/scripted_input_source.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/render_system.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/ui/ui_system.h"
#include "game/levels/helper_extensions.h"
#include "game/levels/json_extra_info.h"
#include "game/levels/json_level_loader.h"
#include "game/levels/json_level_reader.h"
#include "game/levels/level_editor.h"
#include "game/vehicle/car_controller.h"

namespace content {
namespace {

// Plays the level editor from recorded input and checks what reaches the disk. Folder gives a test
// its own temporary directory, and MakeRuntime builds a runtime with input, physics, rendering and
// UI, driven by a scripted source. The two input tests point the editor's config at that directory
// right after the scene loads, run a fixed number of frames, read the saved level back, and build
// it with a JSONLevelLoader in a second runtime. The remaining test only opens a shipped level and
// compares it with its file.
struct Folder {
  // The process id and the test's name keep runs side by side out of each other's files. The name
  // comes from the running test, so a Folder can only be made inside one.
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("crumple-editor-" + std::to_string(::getpid()) + "-" +
                                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
  Folder() {
    // Process ids come round again, so a directory left by a run that ended early may already have
    // this name. The tests count on starting empty.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  ~Folder() { std::filesystem::remove_all(dir); }
};

// Pass script to get hold of the scripted source and load a file into it. The runtime's Input owns
// that source, so the pointer is good only while the returned runtime lives.
std::unique_ptr<engine::Runtime> MakeRuntime(engine::ScriptedInputSource** script = nullptr) {
  auto rt = std::make_unique<engine::Runtime>();
  auto& input = rt->AddSystem(std::make_unique<engine::Input>());
  std::string why;
  input.LoadAxes(engine::ReadTextFile(std::filesystem::path(ContentDir()) / "input" / "axes.json", why).value_or(""));
  auto& source = input.AddSource(std::make_unique<engine::ScriptedInputSource>());
  if (script) *script = &source;
  rt->AddSystem(std::make_unique<engine::PhysicsSystem>());
  rt->AddSystem(std::make_unique<engine::RenderSystem>());
  // The pointer callback holds a reference to Input, which the same runtime owns, so it must not
  // be kept beyond the runtime.
  rt->AddSystem(std::make_unique<engine::UiSystem>()).SetPointerSource([&input] {
    return engine::SamplePointers(input);
  });
  Register(*rt);
  return rt;
}

TEST(LevelEditor, TheCommittedInputPlacesThreeObjectsThatLoadBack) {
  // Declared before the runtime, so it is destroyed after it: the directory is still there while
  // the editor shuts down.
  Folder folder;
  engine::LogCapture cap;
  engine::ScriptedInputSource* script = nullptr;
  std::unique_ptr<engine::Runtime> rt = MakeRuntime(&script);
  ASSERT_TRUE(script->LoadFile(std::filesystem::path(ContentDir()) / "inputs" / "level_editor.json"));
  ASSERT_TRUE(rt->LoadScene(LevelEditorLayout::kName));
  // The editor exists only once its scene is loaded, so its folder can be changed only between the
  // load and the first frame, before the script can save anything.
  game::LevelEditor* editor = rt->activeScene().FindFirst<game::LevelEditor>();
  ASSERT_NE(editor, nullptr);
  editor->config->folder = folder.dir;  // never the checkout's files
  // Two seconds at 60 frames a second, which has to cover the whole input file, its save included.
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
  // The order is the order of placing, which the file keeps. Only x and z are compared; the height
  // is left open.
  const Expected expected[] = {{"Road", {0, 0, 0}}, {"Coin", {2, 0, 3}}, {"Obstacle", {-2, 0, 3}}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(saved->objects[i].n, expected[i].id);
    const engine::Vector3 p = game::HelperExtensions::ToVector3(saved->objects[i].pos);
    EXPECT_FLOAT_EQ(p.x, expected[i].pos.x) << expected[i].id;
    EXPECT_FLOAT_EQ(p.z, expected[i].pos.z) << expected[i].id;
  }
  // For a turn about the vertical axis the quaternion's y is the sine of half the angle. One step
  // is 15 degrees, so y should be sin(7.5 degrees), about 0.1305.
  EXPECT_NEAR(game::HelperExtensions::ToQuaternion(saved->objects[2].rot).y, std::sin(7.5f * 3.14159265f / 180), 1e-4f)
      << "the obstacle turned by one step";

  // The saved file builds in a fresh scene as the game would.
  std::unique_ptr<engine::Runtime> game = MakeRuntime();
  // A copy of the config, so that the new folder applies to this loader and the registered config
  // stays as it was.
  auto loaderConfig = std::make_shared<game::LevelForgeConfig>(*LevelConfig(*game));
  loaderConfig->folder = folder.dir;
  game::JSONLevelLoader* loader = nullptr;
  {
    // The loader is added and given its config inside the batch, and the braces close the batch
    // before LoadLevel. Whatever waits for the end of the batch then finds the config set.
    engine::Scene::CreationBatch batch(game->activeScene());
    loader = &game->activeScene().CreateObject("World").AddComponent<game::JSONLevelLoader>();
    loader->config = loaderConfig;
  }
  loader->LoadLevel(1);
  ASSERT_EQ(loader->GetLoadedObjects().size(), 3u);
  // Index 1 is the coin, saved at x = 2, so the loader keeps the file's order and positions.
  EXPECT_FLOAT_EQ(loader->GetLoadedObjects()[1]->position().x, 2);
}

// `crumple --edit-level 2`: the editor opens the shipped level 2 with its objects.
TEST(LevelEditor, OpensTheLevelTheRunAskedFor) {
  std::unique_ptr<engine::Runtime> rt = MakeRuntime();
  // The level to edit is set before the scene loads, so the editor finds the request when it
  // starts.
  SetEditLevel(*rt, 2);
  ASSERT_TRUE(rt->LoadScene(LevelEditorLayout::kName));
  rt->Frame(1 / 60.0f);
  game::LevelEditor* editor = rt->activeScene().FindFirst<game::LevelEditor>();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->levelNumber, 2);
  game::LevelForgeConfig shipped = *editor->config;
  EXPECT_EQ(editor->level(), *game::JSONLevelReader::ReadLevel(shipped, 2));
  // Two empty levels would also be equal, so this makes sure that the comparison above had
  // something to compare.
  EXPECT_GT(editor->level().objects.size(), 20u);
}

// The drive file: the enemy's health and two level pairs typed into the panel, a new pair added, an
// obstacle placed 12 m up the road; F5 drives that unsaved edit, straight into the new obstacle;
// F5 comes back to the same edit, which then saves and loads back.
TEST(LevelEditor, TheCommittedDriveInputEditsDrivesTheEditAndComesBack) {
  Folder folder;
  // The shipped levels are copied first, because this test edits level 1 and saves over it. Only
  // the copy changes.
  for (const auto& file : std::filesystem::directory_iterator(std::filesystem::path(ContentDir()) / "resources" /
                                                              game::LevelForgeConfig::kFolderName))
    std::filesystem::copy_file(file.path(), folder.dir / file.path().filename());
  engine::LogCapture cap;
  engine::ScriptedInputSource* script = nullptr;
  std::unique_ptr<engine::Runtime> rt = MakeRuntime(&script);
  ASSERT_TRUE(script->LoadFile(std::filesystem::path(ContentDir()) / "inputs" / "level_editor_drive.json"));
  SetEditLevel(*rt, 1);
  ASSERT_TRUE(rt->LoadScene(LevelEditorLayout::kName));
  game::LevelEditor* editor = rt->activeScene().FindFirst<game::LevelEditor>();
  ASSERT_NE(editor, nullptr);
  editor->config->folder = folder.dir;
  // The count comes from the file, not from the editor, and serves as the base for the checks
  // below: the drive and the save must both have one object more.
  const size_t shipped = game::JSONLevelReader::ReadLevel(*editor->config, 1)->objects.size();

  int driveFrames = 0;
  // The extremes start far outside the level, so the car's first position replaces them.
  float startZ = 0, furthestZ = -1e9f, lowestY = 1e9f, topSpeed = 0;
  size_t built = 0;
  // Frames count from 1, to match the input's numbering: the drive begins with F5 at frame 110 and
  // ends with F5 at frame 360.
  for (int frame = 1; frame <= 400; ++frame) {
    rt->Frame(1 / 60.0f);
    // Looked up afresh every frame, since F5 swaps the scene and the car with it. No car means the
    // editor is showing, and the frame is skipped.
    game::CarController* car = rt->activeScene().FindFirst<game::CarController>();
    if (!car) continue;
    // True on the first drive frame only. The start position and the number of built objects are
    // taken there, before the car has gone far.
    if (driveFrames++ == 0) {
      startZ = car->transform().position().z;
      EXPECT_EQ(rt->activeScene().FindFirst<game::LevelEditor>(), nullptr) << "the drive has no editor";
      if (auto* loader = game::JSONLevelLoader::Instance(*rt)) built = loader->GetLoadedObjects().size();
    }
    furthestZ = std::max(furthestZ, car->transform().position().z);
    lowestY = std::min(lowestY, car->transform().position().y);
    topSpeed = std::max(topSpeed, car->transform().object().GetComponent<engine::RigidBody>()->velocity().magnitude());
  }
  // About 250 frames lie between the two key presses, so 200 leaves room for the scenes to load.
  EXPECT_GT(driveFrames, 200) << "F5 at frame 110 to F5 at frame 360";
  EXPECT_EQ(built, shipped + 1) << "the drive builds the edit, the unsaved obstacle too";
  EXPECT_NEAR(startZ, 0, 0.5f) << "the car starts at the level's start";
  EXPECT_GT(topSpeed, 4.0f) << "it drove";
  EXPECT_GT(furthestZ, 5.0f);
  // The new obstacle's face is at z = 11.5 and the car's origin sits a metre and more behind its nose.
  EXPECT_LT(furthestZ, 11.0f) << "the obstacle placed in the edit stopped it";
  EXPECT_GT(lowestY, -0.3f) << "on the road pieces, not through them";

  // The editor found before the drive went with its scene, so the pointer has to be fetched again
  // before it is used.
  editor = rt->activeScene().FindFirst<game::LevelEditor>();
  ASSERT_NE(editor, nullptr) << "back in the editor";
  EXPECT_EQ(rt->activeScene().FindFirst<game::CarController>(), nullptr);
  EXPECT_EQ(editor->undoDepth(), 6u) << "the edits came back with their history";
  // The message is built only when the check fails, and then there is at least one error text to
  // show.
  EXPECT_EQ(cap.Count(engine::LogLevel::Error), 0) << cap.Texts(engine::LogLevel::Error)[0];

  std::optional<game::LevelJSON> saved = game::JSONLevelReader::ReadLevel(*editor->config, 1);
  ASSERT_TRUE(saved);
  ASSERT_EQ(saved->objects.size(), shipped + 1);
  EXPECT_EQ(saved->objects.back().n, "Obstacle");
  EXPECT_FLOAT_EQ(game::HelperExtensions::ToVector3(saved->objects.back().pos).z, 12);
  // Pairs are compared as text and in order: a number typed as 45.5 must be stored as "45.5", and
  // the list must keep its sequence.
  EXPECT_EQ(saved->ex, (std::vector<game::LevelJSONExtraInfo>{
                           {"playerSpeed", "9"}, {"theme", "1"}, {"playerHealth", "3"}, {"timeLimit", "45.5"}}));

  // Loaded as the game loads it: the numbers typed are the numbers read.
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
  // Exact comparison works here because 45.5 and 9 have exact binary forms; a value such as 0.1
  // would need its float literal matched with care.
  EXPECT_EQ(loader->GetFloat("timeLimit"), 45.5f);
  EXPECT_EQ(loader->GetFloat("playerSpeed"), 9.0f);
  int healths = 0;
  for (const engine::Ref<engine::Transform>& t : loader->GetLoadedObjects())
    if (const game::JSONExtraInfo* info = t->object().GetComponent<game::JSONExtraInfo>()) {
      EXPECT_EQ(info->GetInt("health"), 5) << "the enemy's pair, typed over 2";
      ++healths;
    }
  // The loop checks nothing if no object carries extra info, so the count proves that exactly one
  // did.
  EXPECT_EQ(healths, 1);
}

}  // namespace
}  // namespace content
