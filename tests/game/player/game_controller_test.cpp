/*
 * Checks how GameController picks or spawns a car, binds one player object to it, changes the time
 * scale and keeps the screen awake. The fixture puts the settings and templates into the runtime
 * before a test adds a controller. A test then builds its scene, adds the controller and runs a
 * frame, because cars are collected and the player is made in that frame, not when the component
 * is added. The last two tests build their own runtime and go through LoadScene, since they are
 * about what happens when scenes change.
 */
#include "game/player/game_controller.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/scene_registry.h"
#include "engine/scene/transform.h"
#include "engine/ui/text.h"
#include "game/core/settings.h"
#include "game/feedback/popup_text.h"
#include "game/player/car_controller_input.h"
#include "game/player/player_controller.h"
#include "game/vehicle/car_controller.h"

namespace game {
namespace {

using engine::SceneObject;
using engine::Vector3;

// Another per-player part (camera, dashboard): records what it is bound to.
struct PartProbe : InitializePlayer {};

// A runtime whose settings carry a player template (PlayerController + input + one more part) and
// a spawnable "Kart" car.
class GameControllerTest : public ::testing::Test {
 protected:
  // The settings go in under B::kSettingsName before any controller exists. They are shared
  // objects, so a test can fetch them again and edit them, as long as it does so before the
  // controller's first frame.
  void SetUp() override {
    rt.AddSystem(std::make_unique<engine::Input>());
    auto settings = std::make_shared<Settings>();
    settings->GameSettings = std::make_shared<GameSettings>();
    settings->ResourcesSettings = std::make_shared<ResourcesSettings>();
    // Input and probe sit on child objects, as separate parts would. InitializeObjects is the list
    // through which the player passes its car on, and the cycling test walks the same list to see
    // that no part kept the old car.
    settings->ResourcesSettings->PlayerControllerPrefab = rt.templates().Register("Player", [](SceneObject& root) {
      auto& player = root.AddComponent<PlayerController>();
      SceneObject& input = root.scene().CreateObject("CarInput", &root.transform());
      player.InitializeObjects.push_back(&input.AddComponent<CarControllerInput>());
      SceneObject& part = root.scene().CreateObject("Part", &root.transform());
      player.InitializeObjects.push_back(&part.AddComponent<PartProbe>());
    });
    // The position (5, 0, 5) is the place expected when a scene has no respawn object. It differs
    // from the respawn point (-3, 1, 7), so the two spawn tests cannot pass by mixing up the
    // sources.
    kart = rt.templates().Register("Kart", [](SceneObject& root) {
      root.transform().SetPosition({5, 0, 5});
      root.AddComponent<CarController>();
    });
    settings->GameSettings->AvailableVehicles = {kart};
    rt.resources().Add(B::kSettingsName, settings);
  }

  CarController& AddCar(const std::string& name) {
    return rt.activeScene().CreateObject(name).AddComponent<CarController>();
  }
  GameController& AddController() { return rt.activeScene().CreateObject("GC").AddComponent<GameController>(); }
  void Frame() { rt.Frame(1 / 60.0f); }
  void ExpectSpawnAt(bool respawn, const Vector3& expected);

  // Declared before the runtime, so it is built first and destroyed last, and messages logged
  // while the runtime starts up or shuts down are captured too.
  engine::LogCapture cap;  // bare cars log their missing parts
  engine::Runtime rt;
  engine::Template kart;
};

// Gives null both when there is no player and when the player is of another type, so one ASSERT_NE
// at the caller covers both cases.
PlayerController* PlayerOf(GameController& gc) {
  return dynamic_cast<PlayerController*>(gc.Player1());
}

// SplitScreen is static and must answer without an instance. The assert on Instance makes sure
// that the first check really runs with no controller around.
TEST_F(GameControllerTest, SplitScreenIsOffWithAndWithoutAController) {
  ASSERT_EQ(GameController::Instance(rt), nullptr);
  EXPECT_FALSE(GameController::SplitScreen()) << "the dashboard asks this on every bind, controller or not";
  AddController();
  EXPECT_FALSE(GameController::SplitScreen());
}

TEST_F(GameControllerTest, BindsTheFirstCarAndCyclesWithEveryPartRebound) {
  // Kept in order of creation, so that an index in the cycling loop names the car expected next.
  std::vector<CarController*> cars = {&AddCar("Car0"), &AddCar("Car1"), &AddCar("Car2")};
  GameController& gc = AddController();
  // Drops whatever was logged while the scene was built, so the message looked for below has to
  // come from the frame itself.
  cap.Clear();
  Frame();
  ASSERT_EQ(gc.AllCars.size(), 3u);
  ASSERT_EQ(gc.PlayerCar1(), cars[0]);
  PlayerController* player = PlayerOf(gc);
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->object().name(), "PlayerController_Car0");
  EXPECT_TRUE(cap.Contains(engine::LogLevel::Info, "Player for Car0 is initialized"));
  EXPECT_EQ(gc.AllVehicles().size(), 3u);

  // Four steps over three cars: from Car0 to Car1, Car2, back to Car0 and on to Car1. This crosses
  // the wrap at the end of the list and also takes one normal step after it.
  for (int expected : {1, 2, 0, 1}) {
    gc.SetNextCar();
    Frame();
    SCOPED_TRACE(expected);
    CarController* car = cars[static_cast<size_t>(expected)];
    EXPECT_EQ(gc.PlayerCar1(), car);
    EXPECT_EQ(gc.Player1(), player) << "the same player object is rebound";
    for (const auto& part : player->InitializeObjects) EXPECT_EQ(part->Vehicle(), car);
    for (CarController* other : cars) {
      EXPECT_EQ(other->IsPlayerVehicle, other == car);
      // CarControl holds whatever drives the car, and the cast tells whether that is the player's
      // input. The other cars are checked too, because a car that kept the input after the switch
      // would go on being driven along with the new one.
      const bool drivenByInput = dynamic_cast<CarControllerInput*>(other->CarControl.get()) != nullptr;
      EXPECT_EQ(drivenByInput, other == car) << other->object().name();
    }
  }
}

TEST_F(GameControllerTest, ACarSetBeforeTheFirstFrameIsThePlayers) {
  AddCar("Car0");
  CarController& wanted = AddCar("Car1");
  GameController& gc = AddController();
  // The second car is chosen on purpose: if the first frame fell back to its default, the first
  // car, the test would fail.
  gc.SetPlayerCar1(&wanted);
  Frame();
  EXPECT_EQ(gc.PlayerCar1(), &wanted);
  EXPECT_EQ(gc.Player1()->Vehicle(), &wanted);
}

// A scene without cars: one is spawned at the first "Respawn" object, or at the template's own
// place when there is none, and the player is bound to it.
void GameControllerTest::ExpectSpawnAt(bool respawn, const Vector3& expected) {
  if (respawn) {
    SceneObject& a = rt.activeScene().CreateObject("Start");
    a.SetTag("Respawn");
    a.transform().SetPosition({-3, 1, 7});
    // The second tagged object is not moved to the expected point, so taking the last match
    // instead of the first would put the car in the wrong place.
    rt.activeScene().CreateObject("Later").SetTag("Respawn");
  }
  GameController& gc = AddController();
  Frame();
  // A failed ASSERT only leaves this helper, not the calling test. That is enough here, as the
  // lines below need the car and the callers do nothing afterwards.
  ASSERT_NE(gc.PlayerCar1(), nullptr);
  EXPECT_NEAR((gc.PlayerCar1()->transform().position() - expected).magnitude(), 0.0f, 1e-4f);
  EXPECT_EQ(gc.AllCars.size(), 1u);
  EXPECT_EQ(gc.AllVehicles().size(), 1u);
  EXPECT_EQ(gc.Player1()->Vehicle(), gc.PlayerCar1());
}

TEST_F(GameControllerTest, SpawnsACarAtTheFirstRespawn) {
  ExpectSpawnAt(true, {-3, 1, 7});
}
TEST_F(GameControllerTest, SpawnsACarWhereTheTemplatePutsItWithoutARespawn) {
  ExpectSpawnAt(false, {5, 0, 5});
}

TEST_F(GameControllerTest, NoCarAnywhereLogsOnceAndLeavesThePlayerOut) {
  auto settings = rt.resources().Get<Settings>(B::kSettingsName);
  // This is the object that SetUp registered, not a copy, so the controller will find no vehicle
  // to spawn.
  settings->GameSettings->AvailableVehicles.clear();
  GameController& gc = AddController();
  cap.Clear();
  Frame();
  EXPECT_EQ(gc.Player1(), nullptr);
  // The log was cleared after the controller was added, so the count covers just the frame: one
  // error, not one for each thing that could not be set up.
  EXPECT_EQ(cap.Count(engine::LogLevel::Error), 1);
  gc.SetNextCar();  // nothing to cycle through: no effect
  EXPECT_EQ(gc.PlayerCar1(), nullptr);
}

TEST_F(GameControllerTest, ThePlayerReadsNoneOnceItsObjectIsGone) {
  AddCar("Car0");
  GameController& gc = AddController();
  Frame();
  ASSERT_NE(gc.Player1(), nullptr);
  // No frame runs between the destruction and the check, so Player1() has to notice by itself that
  // the object is gone.
  rt.activeScene().Destroy(gc.Player1()->object());
  EXPECT_EQ(gc.Player1(), nullptr) << "kept as a Ref, not a raw pointer";
}

TEST_F(GameControllerTest, TimeScaleStaysInItsRangeAndTheTextShowsOnlyOffOne) {
  struct Case {
    float start, delta, expected;
    bool textShown;
  };
  // The delta is added to the current scale and the sum is held between 0.1 and 2: 2.0 + 0.1 stays
  // 2.0, and 0.15 - 0.1 = 0.05 becomes 0.1. The sum 0.9 + 0.1 must count as exactly normal speed
  // and hide the text. Keep the 1.1 case last, because the text is compared once, after the loop.
  const Case cases[] = {
      {2.0f, 0.1f, 2.0f, true},  {0.15f, -0.1f, 0.1f, true}, {0.9f, 0.1f, 1.0f, false},
      {1.0f, -0.1f, 0.9f, true}, {1.0f, 0.1f, 1.1f, true},
  };
  SceneObject& label = rt.activeScene().CreateObject("TimeScale");
  auto& text = label.AddComponent<engine::Text>();
  GameController& gc = AddController();
  gc.TimeScaleText = &text;
  AddCar("Car0");
  Frame();
  EXPECT_FALSE(label.activeSelf()) << "hidden on the first frame";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    // Sets the scale behind the controller's back, so ChangeTimeScale must start from the
    // runtime's value and not from one it remembered.
    rt.time().setTimeScale(c.start);
    gc.ChangeTimeScale(c.delta);
    EXPECT_NEAR(rt.time().timeScale(), c.expected, 1e-5f);
    EXPECT_EQ(label.activeSelf(), c.textShown);
  }
  EXPECT_EQ(text.text, "Time scale: 1.10");
  rt.time().setTimeScale(1.0f);
}

TEST_F(GameControllerTest, WithoutASceneTextThePlayersTimeScaleNoticeFlashesOnAChange) {
  engine::Resources& resources = rt.resources();
  // Replaced before the first frame, which is when the player is created. TimeScaleText is left
  // unset here, so the controller has to look for the notice by name inside the new player, and
  // the other HUD text sits above it to catch a search that takes the first text it meets.
  resources.Get<Settings>(B::kSettingsName)->ResourcesSettings->PlayerControllerPrefab =
      rt.templates().Register("PlayerWithNotice", [](SceneObject& root) {
        auto& player = root.AddComponent<PlayerController>();
        SceneObject& input = root.scene().CreateObject("CarInput", &root.transform());
        player.InitializeObjects.push_back(&input.AddComponent<CarControllerInput>());
        SceneObject& hud = root.scene().CreateObject("Hud", &root.transform());
        hud.AddComponent<engine::Text>();  // another text of the HUD, not the notice
        SceneObject& notice = root.scene().CreateObject(GameController::kTimeScaleTextName, &hud.transform());
        notice.AddComponent<engine::Text>();
        notice.AddComponent<PopupText>().ShowTime = 1.0f;
      });
  GameController& gc = AddController();
  AddCar("Car0");
  Frame();
  engine::Text* text = gc.TimeScaleText.get();
  ASSERT_NE(text, nullptr) << "taken from the player object";
  EXPECT_EQ(text->object().name(), GameController::kTimeScaleTextName);
  EXPECT_FALSE(text->object().activeSelf()) << "hidden until the scale changes";

  gc.ChangeTimeScale(-0.5f);
  EXPECT_TRUE(text->object().activeInHierarchy());
  EXPECT_EQ(text->text, "Time scale: 0.50");
  EXPECT_EQ(text->color.a, 1.0f);
  // 120 frames of 1/60 s are twice the ShowTime of 1 s. At scale 0.5 only 1 s of game time passes
  // meanwhile.
  for (int frame = 0; frame < 120; ++frame) Frame();  // 2 s of real time
  EXPECT_EQ(text->color.a, 0.0f) << "shown for a moment, not for the whole slow motion";
  gc.ChangeTimeScale(0.1f);
  EXPECT_EQ(text->text, "Time scale: 0.60");
  EXPECT_EQ(text->color.a, 1.0f) << "every change shows it again";
  // 0.6 + 0.4 brings the scale back to 1, and the object is switched off in the same call without
  // waiting for the popup to run out.
  gc.ChangeTimeScale(0.4f);
  EXPECT_FALSE(text->object().activeSelf()) << "back at 1 it goes at once";
  rt.time().setTimeScale(1.0f);
}

TEST(GameControllerScene, KeepsTheScreenAwakeOnlyWhilePlaying) {
  engine::LogCapture cap;
  engine::Runtime rt;
  // The menu has no controller, so nothing in it touches the sleep setting. If the screen may
  // sleep again there, the leaving controller must have given it back.
  rt.scenes().Add(1, "menu", [](engine::Scene&) {});
  rt.scenes().Add(4, "level", [](engine::Scene& s) {
    s.CreateObject("Car").AddComponent<CarController>();
    s.CreateObject("GC").AddComponent<GameController>();
  });
  EXPECT_TRUE(rt.screen().sleepAllowed) << "a fresh runtime lets the screen sleep";
  ASSERT_TRUE(rt.LoadScene(4));
  EXPECT_TRUE(rt.screen().sleepAllowed) << "not before the controller's first frame";
  rt.Frame(1 / 60.0f);
  EXPECT_FALSE(rt.screen().sleepAllowed) << "playing";

  // A second controller removes itself at creation: it never held the screen, so must not free it.
  rt.activeScene().CreateObject("GC2").AddComponent<GameController>();
  rt.Frame(1 / 60.0f);
  EXPECT_FALSE(rt.screen().sleepAllowed) << "the first controller still plays";

  ASSERT_TRUE(rt.LoadScene(4));  // a restart: the old controller goes, the new one takes over
  // The old controller's release and the new one's claim both fall around the reload. A release
  // that came last would let the screen sleep during play.
  rt.Frame(1 / 60.0f);
  rt.Frame(1 / 60.0f);
  EXPECT_FALSE(rt.screen().sleepAllowed) << "after a restart";

  ASSERT_TRUE(rt.LoadScene(1));
  rt.Frame(1 / 60.0f);
  rt.Frame(1 / 60.0f);
  EXPECT_TRUE(rt.screen().sleepAllowed) << "back in the menu";
}

TEST(GameControllerScene, RestartReloadsTheActiveSceneByItsIndex) {
  engine::LogCapture cap;
  engine::Runtime rt;
  int builds = 0;
  // The builder runs once for each load, so the counter tells a real reload from a scene that
  // merely stayed active.
  rt.scenes().Add(4, "level", [&builds](engine::Scene& s) {
    ++builds;
    s.CreateObject("GC").AddComponent<GameController>();
  });
  ASSERT_TRUE(rt.LoadScene(4));
  rt.Frame(1 / 60.0f);
  ASSERT_EQ(builds, 1);
  ASSERT_NE(GameController::Instance(rt), nullptr);
  GameController::Instance(rt)->RestartScene();
  // The rebuilt scene is checked after one more frame. Index 4 also differs from the scene's
  // position in the list, where it is the only entry, so a restart by position would not find it.
  rt.Frame(1 / 60.0f);
  EXPECT_EQ(builds, 2);
  EXPECT_EQ(rt.activeScene().buildIndex(), 4);
}

}  // namespace
}  // namespace game
