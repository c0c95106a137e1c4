// The runner demo as the app runs it headless: the shipped level files and input timeline.
//   crumple --headless --scene runner-demo --input content/inputs/runner_level1.json
#include "content/scenes/runner_demo.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "content/content.h"
#include "content/levels/level_templates.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/input/scripted_input_source.h"
#include "engine/physics/physics_system.h"
#include "engine/render/render_system.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "game/flow/player_data.h"
#include "game/levels/demo_player_controller.h"
#include "game/levels/enemy_controller.h"
#include "game/levels/game_runner_manager.h"
#include "game/levels/json_level_loader.h"
#include "game/levels/json_level_reader.h"
#include "game/levels/player_runner_controller.h"

namespace content {
namespace {

// Joins the captured error lines with one per line, so that a failed error count prints what was
// logged. With no error lines the result is empty.
std::string Errors(const engine::LogCapture& cap) {
  std::string out;
  for (const engine::LogLine& l : cap.Lines())
    if (l.level == engine::LogLevel::Error) out += l.text + "\n";
  return out;
}

// One runtime per test, with the demo registered but no scene loaded by the constructor. That gap
// matters: a test writes the stored level or loads its input script after construction and before
// Load, so that the scene starts with them in place.
struct RunnerDemo {
  engine::Runtime rt;
  // Input takes the unique_ptr in the constructor, so this pointer does not own the source and is
  // usable only while rt lives.
  engine::ScriptedInputSource* script = nullptr;

  RunnerDemo() {
    auto& input = rt.AddSystem(std::make_unique<engine::Input>());
    script = &input.AddSource(std::make_unique<engine::ScriptedInputSource>());
    rt.AddSystem(std::make_unique<engine::PhysicsSystem>());
    rt.AddSystem(std::make_unique<engine::RenderSystem>());
    rt.AddSystem(std::make_unique<engine::UiSystem>());
    Register(rt);
  }
  // A failed ASSERT leaves Load but not the test that called it. The one frame run here comes on
  // top of whatever a test later asks of Frames.
  void Load() {
    ASSERT_TRUE(rt.LoadScene(RunnerDemoLayout::kName));
    rt.Frame(1 / 60.0f);
  }
  // The step is fixed at 1/60 s, so 60 frames are one simulated second however long they take to
  // run.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) rt.Frame(1 / 60.0f);
  }
  // Searched again at each call, so after a level change it gives what the active scene holds now,
  // which a pointer kept by a test may not.
  game::PlayerRunnerController* Runner() { return rt.activeScene().FindFirst<game::PlayerRunnerController>(); }
  game::GameRunnerManager* Manager() { return rt.activeScene().FindFirst<game::GameRunnerManager>(); }
  int Stored() { return game::Read(rt.store(), game::keys::kLevelForgeRunnerDemoLevel); }
};

// Reads the level files directly, with no scene loaded. The config still comes from the registered
// runtime, because its prefab list is what object names are checked against.
TEST(RunnerDemo, ShipsFiveLevelsThatUseTheirExtraInfo) {
  engine::LogCapture cap;
  RunnerDemo demo;
  const game::LevelForgeConfig config = *LevelConfig(demo.rt);
  game::LevelForgeConfig shipped = config;
  // The copy differs from the config only in its folder, which is built from the content
  // directory.
  shipped.folder = std::filesystem::path(ContentDir()) / "resources" / game::LevelForgeConfig::kFolderName;
  ASSERT_GE(game::JSONLevelReader::GetLevelCount(shipped), 5);
  for (int n = 1; n <= 5; ++n) {
    std::optional<game::LevelJSON> level = game::JSONLevelReader::ReadLevel(shipped, n);
    ASSERT_TRUE(level) << n;
    // Declared inside the loop, so a level cannot pass on a flag that an earlier one set.
    bool speed = false, health = false, enemyHealth = false, finish = false;
    for (const auto& e : level->ex) speed |= e.id == "playerSpeed", health |= e.id == "playerHealth";
    for (const auto& o : level->objects) {
      finish |= o.n == "Finish";
      // One enemy with a health entry is enough to set this; it does not prove that all enemies
      // have one.
      for (const auto& e : o.ex) enemyHealth |= o.n == "Enemy" && e.id == "health";
      // An object name with no prefab of the same id fails here. EXPECT lets the loop go on, so
      // one run reports the other unknown names too.
      bool known = false;
      for (const auto& p : config.prefabs) known |= p.id == o.n;
      EXPECT_TRUE(known) << o.n;
    }
    EXPECT_TRUE(speed && health && enemyHealth && finish) << "level " << n;
  }
  EXPECT_EQ(cap.Count(engine::LogLevel::Error), 0) << Errors(cap);
}

// Plays a whole win: load, start by key, run to the finish, store the next level, then move on to
// it.
TEST(RunnerDemo, TheCommittedInputWinsLevelOneAndStoresLevelTwo) {
  engine::LogCapture cap;
  RunnerDemo demo;
  ASSERT_TRUE(demo.script->LoadFile(std::filesystem::path(ContentDir()) / "inputs" / "runner_level1.json"));
  demo.Load();
  game::GameRunnerManager* manager = demo.Manager();
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(manager->levelText->text, "Level 1");
  EXPECT_TRUE(manager->startBtn->object().activeInHierarchy()) << "the level is loaded, the start button shows";
  game::PlayerRunnerController* runner = demo.Runner();
  ASSERT_NE(runner, nullptr);
  EXPECT_FLOAT_EQ(runner->speed, 6.0f) << "the level's playerSpeed";
  EXPECT_EQ(demo.rt.activeScene().FindFirst<game::runner_demo::PlayerController>()->health, 3);
  auto enemies = demo.rt.activeScene().FindAll<game::EnemyController>();
  ASSERT_FALSE(enemies.empty());
  EXPECT_EQ(enemies[0]->health, 2);

  // With the frame from Load this makes 41 frames, about 0.7 s, in which the scripted press has to
  // arrive.
  demo.Frames(40);
  EXPECT_TRUE(runner->canMove()) << "Space pressed the start button";
  EXPECT_FALSE(manager->startBtn->object().activeInHierarchy());
  // About 18.3 s more, which must be enough to reach the finish.
  demo.Frames(1100);
  // A dead runner cannot move either, so this check is what tells a finish from a crash in the
  // next one.
  EXPECT_FALSE(runner->IsDead()) << "the runner steers past the obstacle";
  EXPECT_FALSE(runner->canMove()) << "stopped at the finish";
  EXPECT_GE(runner->coins(), 5);
  EXPECT_EQ(manager->tutorialText->text, "You win!");
  EXPECT_TRUE(manager->nextLevelBtn->object().activeInHierarchy());
  // Checked before OnNextLevel is called: winning stores the new level, not the button.
  EXPECT_EQ(demo.Stored(), 2);
  EXPECT_EQ(cap.Count(engine::LogLevel::Error), 0) << Errors(cap);

  // Calls the handler directly instead of pressing the button. Afterwards the manager and runner
  // are looked up again, as the old pointers belong to the level just left.
  manager->OnNextLevel();
  demo.Frames(2);
  ASSERT_NE(demo.Manager(), nullptr);
  EXPECT_EQ(demo.Manager()->levelText->text, "Level 2");
  EXPECT_FLOAT_EQ(demo.Runner()->speed, 7.0f);
}

// Calls the win handler without running the level. The 5 has to be the last level for the wrap to
// show, so this test depends on the number of shipped levels, while the first test accepts more
// than five.
TEST(RunnerDemo, WinningTheLastLevelWrapsToTheFirst) {
  RunnerDemo demo;
  game::Write(demo.rt.store(), game::keys::kLevelForgeRunnerDemoLevel, 5);
  demo.Load();
  EXPECT_EQ(demo.Manager()->levelText->text, "Level 5");
  demo.Manager()->OnLevelWin();
  EXPECT_EQ(demo.Stored(), 1);
}

// Only the level shown is checked, not whether the stored 999 is replaced.
TEST(RunnerDemo, AStoredLevelBeyondTheFilesStartsAtOne) {
  RunnerDemo demo;
  game::Write(demo.rt.store(), game::keys::kLevelForgeRunnerDemoLevel, 999);
  demo.Load();
  EXPECT_EQ(demo.Manager()->levelText->text, "Level 1");
}

// Running straight into level 1's obstacle loses: the restart button shows, and a coin touched
// afterwards is not taken.
TEST(RunnerDemo, AnObstacleEndsTheRunWithARestart) {
  engine::LogCapture cap;
  RunnerDemo demo;
  demo.Load();
  // No script is loaded, so nothing steers and the runner keeps to its starting line.
  demo.Manager()->OnLevelStart();
  // About 8.3 s. Taking the level's speed of 6 as units per second, an unhindered run would cover
  // some 50 units, so ending below 40 shows that it was cut short.
  demo.Frames(500);
  game::PlayerRunnerController* runner = demo.Runner();
  EXPECT_TRUE(runner->IsDead());
  EXPECT_FALSE(runner->canMove());
  EXPECT_LT(runner->transform().position().z, 40.0f);
  game::GameRunnerManager* manager = demo.Manager();
  EXPECT_TRUE(manager->nextLevelBtn->object().activeInHierarchy());
  // A loss reuses the next-level button; only the text on its first child tells the two uses
  // apart.
  EXPECT_EQ(manager->nextLevelBtn->transform().GetChild(0)->object().GetComponent<engine::Text>()->text, "Restart");
  EXPECT_EQ(demo.Stored(), 1) << "a loss stores nothing";
  // Taken after the death, so the coin handed over below is the only thing that could change it.
  const int coins = runner->coins();
  engine::SceneObject& coin = demo.rt.activeScene().CreateObject("Coin");
  runner->OnTakeCoin(coin);
  EXPECT_EQ(runner->coins(), coins);
  EXPECT_TRUE(coin.activeSelf());
  EXPECT_EQ(cap.Count(engine::LogLevel::Error), 0) << Errors(cap);
}

// Steering right to the end of the range leaves the 8 m road: the runner falls and loses.
TEST(RunnerDemo, RunningOffTheRoadFalls) {
  RunnerDemo demo;
  // There is no matching event that lets the key go, so it stays down for the whole run.
  ASSERT_TRUE(demo.script->Load(R"({"events":[{"frame":1,"type":"key","key":"d","down":true}]})"));
  demo.Load();
  demo.Manager()->OnLevelStart();
  demo.Frames(150);
  game::PlayerRunnerController* runner = demo.Runner();
  EXPECT_TRUE(runner->IsDead());
  EXPECT_LE(runner->currX(), 6.0f);
  // Sampled when the runner is already dead. Losing more than 5 in the next 30 frames, half a
  // second, means an average of over 10 units per second downwards, so a small sag would not pass.
  const float y = runner->transform().position().y;
  demo.Frames(30);
  EXPECT_LT(runner->transform().position().y, y - 5.0f) << "it drops";
}

}  // namespace
}  // namespace content
