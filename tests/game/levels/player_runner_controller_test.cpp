/*
 * Runs a PlayerRunnerController through real input, physics and level loading, and checks its
 * speed, steering, theme materials and falling. Build writes a one-level file with the wanted
 * pairs and sets up a new runtime with world, floor, runner and flow manager. Steps then advances
 * time, and the run begins only when the test calls OnLevelStart. Keys come from a script whose
 * events are tied to frame numbers, so they must be loaded before the frames they name.
 */
#include "game/levels/player_runner_controller.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/input/input.h"
#include "engine/input/scripted_input_source.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/mesh_renderer.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene.h"
#include "engine/scene/transform.h"
#include "game/levels/game_runner_manager.h"
#include "game/levels/json_level_loader.h"
#include "tests/game/levels/level_test_files.h"

namespace game {
namespace {

// The floor is put on this layer and the runner's ground mask is made from it, so the two must
// stay the same.
constexpr int kGround = 8;

// A runner on a wide floor, a loader of one level with the given pairs, and a flow manager with
// two buildings under "World".
class RunnerTest : public testing::LevelFolderTest {
 protected:
  // A fresh scene each call, so a table of cases builds one per case.
  void Build(const std::string& levelPairs, float floorHalfWidth = 50) {
    // Replacing the runtime destroys the scene that the raw pointers below refer to, so each of
    // them is set again in this call and the list of buildings is emptied.
    rt_ = std::make_unique<engine::Runtime>();
    buildings_.clear();
    config_.prefabs.clear();
    Put(1, R"({"levels":[{"level":1,"objects":[],"ex":[)" + levelPairs + "]}]}");
    config_.prefabs.push_back({"Box", rt_->templates().Register("Box", [](engine::SceneObject&) {})});
    auto& input = rt_->AddSystem(std::make_unique<engine::Input>());
    script_ = &input.AddSource(std::make_unique<engine::ScriptedInputSource>());
    rt_->AddSystem(std::make_unique<engine::PhysicsSystem>());
    engine::Scene& s = rt_->activeScene();
    engine::Scene::CreationBatch batch(s);
    engine::SceneObject& world = s.CreateObject(GameRunnerManager::kWorldName);
    world.AddComponent<JSONLevelLoader>().config = std::make_shared<LevelForgeConfig>(config_);
    for (const char* name : {"Building(Clone)", "BuildingTall", "Tree"})
      buildings_.push_back(&s.CreateObject(name, &world.transform()).AddComponent<engine::MeshRenderer>());
    engine::SceneObject& floor = s.CreateObject("Floor");
    floor.SetLayer(kGround);
    auto& box = floor.AddComponent<engine::BoxCollider>();
    box.size = {2 * floorHalfWidth, 1, 200};  // a box far longer than wide loses sphere contacts in the physics library
    box.center = {0, -0.5f, 0};
    engine::SceneObject& runner = s.CreateObject("PlayerRunner");
    auto& body = runner.AddComponent<engine::RigidBody>();
    // With gravity off and the height frozen, physics cannot drop the runner, so losing the floor
    // has to be noticed through the ground layer.
    body.useGravity = false;
    body.constraints = engine::RigidbodyConstraints::kFreezeRotation | engine::RigidbodyConstraints::kFreezePositionY;
    runner.AddComponent<engine::BoxCollider>().center = {0, 1, 0};
    runner_ = &runner.AddComponent<PlayerRunnerController>();
    runner_->groundLayer = engine::LayerMask::Of(kGround);
    runner_->sideSpeed = 2;
    manager_ = &s.CreateObject("Flow").AddComponent<GameRunnerManager>();
    manager_->buildingMatTheme1 = theme1_;
    manager_->buildingMatTheme2 = theme2_;
  }
  void Steps(int n) {
    // Each frame lasts exactly one fixed step, so n frames give n steps' worth of physics.
    for (int i = 0; i < n; ++i) rt_->Frame(rt_->time().fixedDeltaTime);
  }

  std::unique_ptr<engine::Runtime> rt_;
  engine::ScriptedInputSource* script_ = nullptr;
  PlayerRunnerController* runner_ = nullptr;
  GameRunnerManager* manager_ = nullptr;
  std::vector<engine::MeshRenderer*> buildings_;
  // The two materials have equal content; the tests tell them apart by pointer.
  std::shared_ptr<engine::Material> theme1_ = std::make_shared<engine::Material>();
  std::shared_ptr<engine::Material> theme2_ = std::make_shared<engine::Material>();
};

TEST_F(RunnerTest, RunsAtTheLevelsSpeedOrFive) {
  for (const auto& [pairs, speed] :
       {std::pair<std::string, float>{R"({"id":"playerSpeed","val":"2.5"})", 2.5f}, {"", 5.0f}}) {
    Build(pairs);
    // The level's speed is taken up in the first frame, before the start, so it can be checked
    // while the runner still stands.
    Steps(1);
    EXPECT_FLOAT_EQ(runner_->speed, speed);
    EXPECT_FALSE(runner_->canMove()) << "the start button has not been pressed";
    manager_->OnLevelStart();
    const float z0 = runner_->transform().position().z;
    Steps(50);  // one second
    // The tolerance grows with the speed: 0.375 at 2.5 and 0.75 at 5.
    EXPECT_NEAR(runner_->transform().position().z - z0, speed, 0.15f * speed) << pairs;
    EXPECT_FALSE(runner_->IsDead());
  }
}

TEST_F(RunnerTest, SteeringKeysAndTheirRange) {
  struct Case {
    const char* keys;  // held from the start
    int steps;
    float currX;
  };
  // At a side speed of 2 and 0.02 s per step, 25 steps move 1 unit. 250 steps would move 10 and
  // are held at the limit of 6. With both keys down, left wins.
  for (const Case& c :
       {Case{"a", 25, -1.0f}, {"d", 25, 1.0f}, {"ad", 25, -1.0f}, {"d", 250, 6.0f}, {"a", 250, -6.0f}}) {
    Build("");
    // Builds one key-down event per letter, with a comma before each but the first. No event lifts
    // a key, so it stays held to the end.
    std::string events;
    for (const char* k = c.keys; *k; ++k)
      events +=
          std::string(events.empty() ? "" : ",") + R"({"frame":1,"type":"key","key":")" + *k + R"(","down":true})";
    ASSERT_TRUE(script_->Load(R"({"events":[)" + events + "]}"));
    manager_->OnLevelStart();
    // One step more than the case names, as the keys arrive only with the first frame.
    Steps(c.steps + 1);
    EXPECT_NEAR(runner_->currX(), c.currX, 0.09f) << c.keys << " for " << c.steps;
    EXPECT_NEAR(runner_->transform().position().x, runner_->currX(), 0.05f) << c.keys;
    // The limit itself has no tolerance: the position may reach it but never pass it.
    EXPECT_LE(std::abs(runner_->currX()), runner_->maxXRange);
  }
}

TEST_F(RunnerTest, TheThemePicksTheBuildingMaterial) {
  // Only "2" picks the second material; "1", a value that is no number and an absent pair all give
  // the first.
  for (const auto& [pairs, theme2] : {std::pair<std::string, bool>{R"({"id":"theme","val":"2"})", true},
                                      {R"({"id":"theme","val":"1"})", false},
                                      {R"({"id":"theme","val":"dark"})", false},
                                      {"", false}}) {
    Build(pairs);
    Steps(1);
    const auto& expected = theme2 ? theme2_ : theme1_;
    EXPECT_EQ(buildings_[0]->material, expected) << pairs;
    EXPECT_EQ(buildings_[1]->material, expected) << pairs;
    EXPECT_EQ(buildings_[2]->material, nullptr) << "only names starting with Building";
  }
}

TEST_F(RunnerTest, RunningOffTheFloorLosesOnce) {
  // The floor now reaches just 1 unit to each side of the start.
  Build("", 1.0f);
  ASSERT_TRUE(script_->Load(R"({"events":[{"frame":1,"type":"key","key":"d","down":true}]})"));
  Steps(1);
  manager_->OnLevelStart();
  // 40 steps at 0.04 units each would carry the runner to about 1.6, so a position below 1.5 shows
  // that steering ended with the fall.
  Steps(40);
  EXPECT_TRUE(runner_->IsDead());
  EXPECT_GT(runner_->currX(), 1.0f);
  EXPECT_LT(runner_->currX(), 1.5f) << "it falls as soon as the floor ends";
  const float z = runner_->transform().position().z;
  // At speed 5 these 20 steps would cover 2 units, far more than the tolerance allows.
  Steps(20);
  EXPECT_NEAR(runner_->transform().position().z, z, 1e-3f) << "a dead runner no longer runs";
}

}  // namespace
}  // namespace game
