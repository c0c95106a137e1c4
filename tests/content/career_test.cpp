// The career scene as the app runs it headless: the shipped input file drives level 1 to the finish,
// the reward and the unlock are saved, the events land in their files once; a car on its roof fails;
// the pause panel's buttons lead where they say; every level file builds into a level with a start,
// an intro camera and a finish.
//   crumple --headless --scene career --level 0 --input content/inputs/career_level1.json --frames 1500
#include "content/scenes/career.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "content/content.h"
#include "content/levels/career_levels.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/input/scripted_input_source.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/render_system.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/services/analytics_system.h"
#include "engine/services/local_analytics_service.h"
#include "engine/storage/data_dir.h"
#include "engine/storage/key_value_store.h"
#include "engine/tween/tween_system.h"
#include "game/flow/level_controller_script.h"
#include "game/flow/level_fail_controller.h"
#include "game/flow/level_finish_controller.h"
#include "game/flow/level_start_controller.h"
#include "game/flow/pause_menu.h"
#include "game/flow/player_data.h"
#include "game/flow/ui_manager_game.h"
#include "game/levels/helper_extensions.h"
#include "game/levels/json_level_reader.h"
#include "game/levels/level_forge_config.h"
#include "game/player/game_controller.h"
#include "game/stunts/coin.h"
#include "game/vehicle/car_controller.h"
#include "game/vehicle/i_car_control.h"

namespace content {
namespace {

// Loop limits in these tests count frames of this length, so 1500 frames are 25 s of game time.
constexpr float kDt = 1 / 60.0f;

// A file that cannot be opened gives an empty string and no error here.
std::string ReadText(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Counts lines that hold the fragment, not its occurrences, so two on one line count once. A
// missing file gives 0.
int CountLines(const std::filesystem::path& file, const std::string& fragment) {
  std::ifstream in(file);
  int n = 0;
  for (std::string line; std::getline(in, line);) n += line.find(fragment) != std::string::npos;
  return n;
}

// A data folder of its own, removed afterwards.
struct DataDir {
  // The process id and test name keep tests that run side by side out of each other's folder.
  // There is a current test only while one is running, so create this inside a test body.
  std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("crumple-career-" + std::to_string(::getpid()) + "-" +
                                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
  DataDir() {
    // Clears what an earlier run with the same process id may have left, since old coins or events
    // would upset the exact counts.
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
  }
  ~DataDir() { std::filesystem::remove_all(path); }
};

// One run of the app: its saved data and event files in `data`, when given.
struct Career {
  engine::Runtime rt;
  // Points at the source handed over to the input system, so it is valid only as long as the
  // runtime.
  engine::ScriptedInputSource* script = nullptr;

  explicit Career(const std::filesystem::path& data = {}, bool mobile = false) {
    engine::Input& input = rt.AddSystem(std::make_unique<engine::Input>());
    input.mobilePlatform = mobile;
    input.LoadAxes(ReadText(std::filesystem::path(ContentDir()) / "input" / "axes.json"));
    script = &input.AddSource(std::make_unique<engine::ScriptedInputSource>());
    rt.AddSystem(std::make_unique<engine::PhysicsSystem>());
    rt.AddSystem(std::make_unique<engine::TweenSystem>());
    rt.AddSystem(std::make_unique<engine::RenderSystem>());
    // Without a folder the run opens no player file and adds no analytics, so nothing carries over
    // to another Career.
    if (!data.empty()) {
      rt.SetStore(engine::KeyValueStore::Open(data / engine::kPlayerStoreFileName));
      rt.AddSystem(std::make_unique<engine::AnalyticsSystem>(
          std::make_unique<engine::LocalAnalyticsService>(data / engine::kAnalyticsFileName),
          std::make_unique<engine::LocalAttributionService>(data / engine::kAttributionFileName)));
    }
    Register(rt);
  }
  void Start(int level) {
    // The level is chosen through the store and so has to be written before the scene loads. It
    // counts from 0: level 0 is the one players call level 1.
    game::Write(rt.store(), game::keys::kCurrentLevel, level);
    // A failed assertion only leaves this helper, not the test, so callers still check the objects
    // they need.
    ASSERT_TRUE(rt.LoadScene(CareerLayout::kName));
    rt.Frame(kDt);
  }
  void Seconds(float s) {
    // Cuts off a part step, so a run may be up to a sixtieth of a second short of what was asked.
    for (int i = 0, n = static_cast<int>(s / kDt); i < n; ++i) rt.Frame(kDt);
  }
  // Null when there is no game controller or it has no car; tests assert on the result before
  // using it.
  game::CarController* Car() {
    game::GameController* gc = game::GameController::Instance(rt);
    return gc ? gc->PlayerCar1() : nullptr;
  }
  // A null reference counts as not shown.
  bool Shown(const engine::Ref<engine::SceneObject>& o) { return o && o->activeInHierarchy(); }
  // Needs a loaded scene that has the UI manager, as the instance is dereferenced directly.
  game::UiManagerGame& Ui() { return *game::UiManagerGame::Instance(rt); }
};

TEST(Career, TheShippedInputDrivesLevelOneToTheFinishAndTheClaimScreen) {
  // Outlives both blocks below, so the second Career opens what the first one saved after that one
  // is gone.
  DataDir data;
  {
    Career c(data.path);
    c.Start(0);
    ASSERT_TRUE(c.script->LoadFile(std::filesystem::path(ContentDir()) / "inputs" / "career_level1.json"));
    game::LevelFinishController* finish = game::LevelFinishController::Instance(c.rt);
    ASSERT_NE(finish, nullptr);
    // Counted before driving, because collected coins may disappear from the scene.
    const int coins = static_cast<int>(c.rt.FindAll<game::Coin>().size());
    // -1 stands for not yet. Each time is stored once, at the first frame that shows the event.
    double crossed = -1, claimed = -1;
    for (int i = 0; i < 1500 && claimed < 0; ++i) {
      c.rt.Frame(kDt);
      if (crossed < 0 && finish->isFinish) crossed = c.rt.time().timeAsDouble();
      if (claimed < 0 && c.Shown(c.Ui().ClaimScreen)) claimed = c.rt.time().timeAsDouble();
    }
    ASSERT_GT(crossed, 0) << "the car reached the finish";
    ASSERT_GT(claimed, 0) << "the claim screen opened";
    // The claim screen must follow the finish by 6 s; the tolerance is three frames.
    EXPECT_NEAR(claimed - crossed, 6.0, 0.05);
    int collected = 0;
    // Coins still present are counted by their flag and vanished ones by the difference. With 10
    // at the start and 7 left, one of them flagged, that makes 1 + 3 = 4.
    for (game::Coin* coin : c.rt.FindAll<game::Coin>(true)) collected += coin->Collected();
    collected += coins - static_cast<int>(c.rt.FindAll<game::Coin>(true).size());  // collected and gone
    EXPECT_GE(collected, 3) << "the coin line lies on the road";
    EXPECT_EQ(game::Read(c.rt.store(), game::keys::kCoins), 5000 + game::Coin::kValue * collected);
    EXPECT_EQ(game::Read(c.rt.store(), game::CareerLevelKey(1)), game::kUnlocked);
    // The career has moved on to index 1, the second level, which the next block relies on.
    EXPECT_EQ(game::Read(c.rt.store(), game::keys::kCurrentLevel), 1);
    EXPECT_FALSE(c.Shown(c.Ui().FailScreen));
  }
  {
    // The second run plays level 2 for a while without finishing it.
    Career c(data.path);
    ASSERT_EQ(game::Read(c.rt.store(), game::keys::kCoins) >= 5000, true) << "the reward was kept";
    // Loads the scene directly instead of through Start, which would overwrite the saved level.
    // The level played therefore has to come from the first run's store.
    ASSERT_TRUE(c.rt.LoadScene(CareerLayout::kName));
    c.Seconds(4);
    ASSERT_NE(game::LevelControllerScript::Instance(c.rt), nullptr);
    EXPECT_EQ(game::LevelControllerScript::Instance(c.rt)->PlayedLevel(), 1);
  }
  const auto analytics = data.path / engine::kAnalyticsFileName;
  const auto attribution = data.path / engine::kAttributionFileName;
  // One start for each of the two runs, but a single end, as the second run is left unfinished.
  EXPECT_EQ(CountLines(analytics, "\"level_start\""), 2);
  EXPECT_EQ(CountLines(analytics, "\"level_end\""), 1);
  EXPECT_EQ(CountLines(analytics, "\"success\":\"True\""), 1);
  EXPECT_EQ(CountLines(attribution, "af_level_1_achieved"), 1) << "a one-time milestone";
}

TEST(Career, ACarLeftOnItsRoofFailsTheLevelAfterTheStuckTime) {
  Career c;
  c.Start(0);
  c.Seconds(3.2f);  // past the intro
  game::CarController* car = c.Car();
  ASSERT_NE(car, nullptr);
  // Moving first, so the stuck count starts at the flip.
  car->RB()->SetVelocity({0, 0, 10});
  c.rt.Frame(kDt);
  const engine::Vector3 at = car->transform().position();
  // Lifted 1.5 m before being turned half over about its length, so that the roof has room above
  // the road and drops onto it.
  car->transform().SetPositionAndRotation(at + engine::Vector3(0, 1.5f, 0),
                                          engine::Quaternion::AngleAxis(180, engine::Vector3::Forward()));
  // Stops the forward motion given above, so the car falls in place and does not slide on.
  car->RB()->SetVelocity({});
  auto* fail = c.rt.activeScene()
                   .FindByName(game::LevelFinishController::kScriptHolder)
                   ->GetComponent<game::LevelFailController>();
  ASSERT_NE(fail, nullptr);
  engine::LogCapture log;
  // The two waits bracket the stuck time of 12 s: no failure after 11.5 s, failure by 13 s.
  c.Seconds(11.5f);
  EXPECT_FALSE(c.Shown(c.Ui().FailScreen)) << "not yet";
  c.Seconds(1.5f);
  // Makes sure the car did not roll back onto its wheels, in which case the failure would have
  // some other cause.
  EXPECT_LT(car->transform().up().y, 0) << "still on its roof";
  EXPECT_TRUE(c.Shown(c.Ui().FailScreen));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "FailNow"));
  EXPECT_EQ(game::Read(c.rt.store(), game::keys::kCurrentLevel), 0) << "a failure leaves the career as it was";
}

TEST(Career, ThePausePanelsButtonsLeadWhereTheySayWithTheNextSceneRunning) {
  using Entry = game::PauseMenu::Entry;
  struct Case {
    Entry entry;
    const char* scene;  // active afterwards
  };
  // Quit names no scene because its target depends on whether a menu scene is registered, which
  // the branch below works out.
  const Case cases[] = {{Entry::Resume, "career"}, {Entry::Restart, "career"}, {Entry::Quit, nullptr}};
  for (const Case& k : cases) {
    SCOPED_TRACE(static_cast<int>(k.entry));
    // A new run per button, so that a scene change from one case cannot touch the next. Index 2
    // differs from the default start, which shows that the level is kept.
    Career c;
    c.Start(2);
    c.Seconds(1);
    game::PauseMenu* pause = c.rt.FindFirst<game::PauseMenu>();
    ASSERT_NE(pause, nullptr);
    pause->Open();
    EXPECT_EQ(c.rt.time().timeScale(), 0.0f);
    const double frozen = c.rt.time().timeAsDouble();
    // Frames still run here, but at a time scale of 0 each adds nothing, so the clock can be
    // compared exactly.
    c.Seconds(0.5f);
    EXPECT_EQ(c.rt.time().timeAsDouble(), frozen) << "pause stops the game";
    pause->Activate(k.entry);
    // One frame lets the button's effect, such as a scene change, take place before the checks.
    c.rt.Frame(kDt);
    EXPECT_EQ(c.rt.time().timeScale(), 1.0f);
    if (k.entry == Entry::Quit) {
      EXPECT_FALSE(c.rt.quitRequested()) << "a career level's last entry leads to the menu, not out";
      // The menu, or while there is none, the boot scene (which moves on to wherever it leads).
      if (c.rt.scenes().Find(game::LevelControllerScript::kMainMenuScene))
        EXPECT_EQ(c.rt.activeScene().buildIndex(), game::LevelControllerScript::kMainMenuScene);
      else
        EXPECT_NE(c.rt.activeScene().buildIndex(), CareerLayout::kBuildIndex);
    } else {
      EXPECT_EQ(c.rt.activeScene().name(), k.scene);
      EXPECT_EQ(game::LevelControllerScript::Instance(c.rt)->PlayedLevel(), 2) << "the same level";
    }
    // Half a second is about 30 frames; asking for 0.4 leaves slack for rounding but fails if the
    // new scene is still paused.
    const double before = c.rt.time().timeAsDouble();
    c.Seconds(0.5f);
    EXPECT_GT(c.rt.time().timeAsDouble(), before + 0.4) << "the scene after the button runs";
  }
}

TEST(Career, FreeDriveRunsTheSameMachineryWithNoLevelAndNoFailure) {
  Career c;
  ASSERT_TRUE(c.rt.LoadScene("free-drive"));
  c.Seconds(13);  // past the 12 s a career car may stand
  game::LevelControllerScript* controller = game::LevelControllerScript::Instance(c.rt);
  ASSERT_NE(controller, nullptr);
  EXPECT_TRUE(controller->isFree);
  EXPECT_EQ(controller->SpawnedLevel(), nullptr);
  EXPECT_EQ(game::LevelFinishController::Instance(c.rt), nullptr);
  // Free drive has no finish controller, yet the object under this name still carries the fail
  // controller. Only the name constant is borrowed.
  auto* fail = c.rt.activeScene()
                   .FindByName(game::LevelFinishController::kScriptHolder)
                   ->GetComponent<game::LevelFailController>();
  EXPECT_FALSE(fail->endGame()) << "13 s standing still";
  EXPECT_TRUE(c.Ui().isFreeMode);
}

TEST(Career, OnAPhoneTheControlsWaitForTheIntroToEnd) {
  // The platform flag goes in through the constructor, since it has to be set before the scene is
  // built.
  Career c({}, /*mobile=*/true);
  c.Start(0);
  c.rt.Frame(kDt);
  engine::SceneObject* controls = c.Ui().MobileUIObject();
  ASSERT_NE(controls, nullptr) << "the phone layout brings its controls";
  EXPECT_FALSE(controls->activeSelf()) << "hidden through the intro";
  // Just over three seconds, so the intro has to end and show the controls within that time.
  c.Seconds(3.1f);
  EXPECT_TRUE(controls->activeSelf());
}

TEST(Career, TheFinishRewardSurvivesAKillBeforeTheClaimScreen) {
  DataDir data;
  // The child plays and dies while the parent only waits, so the parent judges by what reached the
  // disk. The parent creates no Career of its own in this test.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Past the coin line, 10 m short of the finish gate; killed the step the car is through it.
    Career c(data.path);
    c.Start(0);
    game::CarController* car = c.Car();
    game::LevelFinishController* finish = game::LevelFinishController::Instance(c.rt);
    // The child reports through its exit code, because a failed assertion in it would not reach
    // the parent's test result.
    if (!car || !finish) ::_exit(2);
    const engine::Vector3 gate = finish->transform().position();
    // Lines the car up with the gate sideways, keeps its own height and sets it 10 m before the
    // gate.
    car->transform().SetPosition({gate.x, car->transform().position().y, gate.z - 10});
    // 15 m/s covers the 10 m in about 0.67 s or 40 frames, well inside the limit of 120.
    car->RB()->SetVelocity({0, 0, 15});
    for (int i = 0; i < 120 && !finish->isFinish; ++i) c.rt.Frame(kDt);
    ::_exit(finish->isFinish ? 0 : 3);  // no destructors, no closing of the store
  }
  int status = 0;
  // The store may be opened only after the child has ended, or its writes could still be under
  // way.
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // Tells a child that crashed on a signal from one that left with a code.
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0) << "2: no car or finish, 3: the car never reached the gate";
  auto store = engine::KeyValueStore::Open(data.path / engine::kPlayerStoreFileName);
  // The coin line was skipped, so the balance has to be exactly the reward.
  EXPECT_EQ(game::Read(*store, game::keys::kCoins), game::LevelFinishController::kReward);
  EXPECT_NE(game::Read(*store, game::CareerLevelKey(1)), game::kUnlocked) << "the unlock comes with the claim screen";
}

// A plain driver for the test: follows the level's road pieces in file order at a steady speed, the
// way a careful player would, and brakes for nothing.
class RoadFollower : public engine::Component, public game::ICarControl {
 public:
  // Must hold at least one point before the first step, as OnStep reads it without checking.
  std::vector<engine::Vector3> path;  // road centres, then the finish
  float cruise = 20;                  // m/s
  float lookAhead = 12;               // m

  float Acceleration() const override { return throttle_; }
  float BrakeReverse() const override { return brake_; }
  float Horizontal() const override { return steer_; }
  float Pitch() const override { return 0; }
  bool HandBrake() const override { return false; }
  bool Boost() const override { return false; }

  // Picks a point ahead on the path, steers by the angle to it and sets the pedals by speed. The
  // results are kept in the fields below, and the control methods just hand them out.
  void OnStep() override {
    const engine::Vector3 at = transform().position();
    size_t nearest = 0;
    // Searches the whole path at each step, so the car finds its place again after a jump or a
    // slide. On a tie the earlier point wins.
    for (size_t i = 0; i < path.size(); ++i)
      if ((path[i] - at).sqrMagnitude() < (path[nearest] - at).sqrMagnitude()) nearest = i;
    // Moves on from the nearest point to the first one at least lookAhead away, or to the last.
    // With points at 0, 10 and 20 m and the car at 0, it aims for 20.
    size_t target = nearest;
    while (target + 1 < path.size() && (path[target] - at).magnitude() < lookAhead) ++target;
    engine::Vector3 to = path[target] - at;
    // Height is dropped from both directions, so slopes do not change the steering angle.
    to.y = 0;
    engine::Vector3 forward = transform().forward();
    forward.y = 0;
    // Full lock from 25 degrees on: 10 degrees gives 0.4, and -50 is held at -1.
    steer_ = std::clamp(engine::Vector3::SignedAngle(forward, to, engine::Vector3::Up()) / 25.0f, -1.0f, 1.0f);
    const float speed = GetComponent<engine::RigidBody>()->velocity().magnitude();
    // Full throttle below 20 m/s, coasting from 20 to 24, half brake above. The gap keeps the two
    // pedals from alternating around one speed.
    throttle_ = speed < cruise ? 1.0f : 0.0f;
    brake_ = speed > cruise + 4 ? 0.5f : 0.0f;
  }

 private:
  float throttle_ = 0, brake_ = 0, steer_ = 0;
};

// One case per level file: the career is the files there are, so a new level is tested as it lands.
std::vector<int> CareerLevelIndices() {
  // A runtime just for reading the registered career config; it is gone before any level is
  // played.
  engine::Runtime rt;
  Register(rt);
  std::vector<int> levels;
  for (int i = 0, n = game::JSONLevelReader::GetLevelCount(*CareerConfig(rt)); i < n; ++i) levels.push_back(i);
  return levels;
}

// With no level files the parameterised tests below would have no cases and report nothing,
// whereas this plain test fails.
TEST(Career, HasAtLeastSixLevels) {
  EXPECT_GE(CareerLevelIndices().size(), 6u);
}

// The parameter is the level's index, counted from 0.
class CareerLevel : public ::testing::TestWithParam<int> {};

TEST_P(CareerLevel, BuildsWithAStartAnIntroCameraAndAFinishAndTheCarAtRestOnTheGround) {
  const int level = GetParam();
  Career c;
  // Started before the scene loads, so errors from building the level are counted.
  engine::LogCapture log;
  c.Start(level);
  game::LevelControllerScript* controller = game::LevelControllerScript::Instance(c.rt);
  ASSERT_NE(controller, nullptr);
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 0)
      << (log.Texts(engine::LogLevel::Error).empty() ? "" : log.Texts(engine::LogLevel::Error).front());
  EXPECT_EQ(controller->PlayedLevel(), level);
  EXPECT_NE(game::LevelFinishController::Instance(c.rt), nullptr);
  EXPECT_NE(c.rt.activeScene().FindByName(game::LevelStartController::kStartCamName), nullptr);
  game::CarController* car = c.Car();
  ASSERT_NE(car, nullptr);
  // Gives the car time to drop onto its wheels and come to rest before both are checked.
  c.Seconds(1.5f);
  EXPECT_TRUE(car->VehicleIsGrounded()) << "the car starts on the ground";
  EXPECT_LT(car->CurrentSpeed(), 1.0f) << "and at rest";
}

TEST_P(CareerLevel, CanBeWonByDrivingItsRoadToTheFinish) {
  const int level = GetParam();
  Career c;
  c.Start(level);
  game::CarController* car = c.Car();
  ASSERT_NE(car, nullptr);
  // The reader counts levels from 1 and the store from 0, hence the + 1.
  auto levelJson = game::JSONLevelReader::ReadLevel(*CareerConfig(c.rt), level + 1);
  ASSERT_TRUE(levelJson);
  auto& driver = car->object().AddComponent<RoadFollower>();
  engine::Vector3 finish;
  // Road pieces keep their file order, and the loop after this drops trailing ones. With the
  // finish at 100 and pieces at 80, 100, 120 and 150, the last is 50 m off and its neighbour
  // nearer, so it goes; 120 lies within 25 m and stays.
  for (const game::LevelJSONGameObject& o : levelJson->objects) {
    if (o.n == "Road") driver.path.push_back(game::HelperExtensions::ToVector3(o.pos));
    if (o.n == "Finish") finish = game::HelperExtensions::ToVector3(o.pos);
  }
  // Only the road up to the finish, then straight on through the gate.
  while (driver.path.size() > 1 && (driver.path.back() - finish).magnitude() > 25 &&
         (driver.path[driver.path.size() - 2] - finish).magnitude() < (driver.path.back() - finish).magnitude())
    driver.path.pop_back();
  // Adds a point 20 m past the gate in line with the last road piece, so the driver still aims
  // ahead while crossing. With a last piece at 90 and the finish at 100, it lies at 120. At least
  // one road piece is needed for the direction.
  driver.path.push_back(finish + (finish - driver.path.back()).normalized() * 20);
  car->CarControl = &driver;
  game::LevelFinishController* end = game::LevelFinishController::Instance(c.rt);
  // Allows 3600 frames, which is one minute of game time, and stops at the finish.
  for (int i = 0; i < 60 * 60 && !end->isFinish; ++i) c.rt.Frame(kDt);
  EXPECT_TRUE(end->isFinish) << "the car ended at " << car->transform().position().x << ", "
                             << car->transform().position().z;
  // Reaching the gate is not enough: the level must not have been counted as failed.
  EXPECT_FALSE(end->Failed());
}

// The index list is worked out while tests are being set up, before any of them runs.
INSTANTIATE_TEST_SUITE_P(Files, CareerLevel, ::testing::ValuesIn(CareerLevelIndices()),
                         [](const ::testing::TestParamInfo<int>& info) {
                           // Adds 1 so the test name matches the number players see: index 0
                           // becomes Level1. Names must be unique and free of punctuation.
                           return "Level" + std::to_string(info.param + 1);
                         });

}  // namespace
}  // namespace content
