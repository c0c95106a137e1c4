/*
 * Checks how a player object takes hold of a car and lets it go, and where the scene is heard from
 * meanwhile. The fixture builds one car and one player with two recording parts; its tests bind,
 * leave or destroy, then read the flag and tag left on the car. The listener tests build their own
 * runtime and step a frame after each action before asking which listener is active. The creation
 * tests begin with no player and ask for one through the settings resource.
 */
#include "game/player/player_controller.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_listener.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "game/core/settings.h"
#include "game/feedback/vehicle_sfx.h"
#include "game/player/game_controller.h"
#include "game/vehicle/car_controller.h"

namespace game {
namespace {

using engine::SceneObject;

// A per-player part that records the order of its calls.
struct Part : InitializePlayer {
  // Borrowed from the fixture and shared by both parts, so one list shows the order across them.
  // The overrides below use it unchecked, so it must be set before the part is bound or unbound.
  std::vector<std::string>* log = nullptr;
  std::string id;
  // Records first and then hands over to the base, so the entry appears whatever the base returns.
  // The base's result is passed on unchanged, which leaves the outcome of the binding to it.
  bool Initialize(VehicleController* v) override {
    log->push_back("bind " + id);
    return InitializePlayer::Initialize(v);
  }
  void Uninitialize() override {
    log->push_back("unbind " + id);
    InitializePlayer::Uninitialize();
  }
};

class PlayerControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    car = &rt.activeScene().CreateObject("Car").AddComponent<CarController>();
    car->StartEngineInAwake = true;
    SceneObject& root = rt.activeScene().CreateObject("Player");
    player = &root.AddComponent<PlayerController>();
    // The order of this list becomes the order of InitializeObjects, which the binding test
    // expects back as "a" before "b".
    for (const char* id : {"a", "b"}) {
      auto& part = rt.activeScene().CreateObject(id, &root.transform()).AddComponent<Part>();
      part.log = &calls;
      part.id = id;
      player->InitializeObjects.push_back(&part);
    }
    // Drops whatever the setup logged, so a search of the capture finds only messages from the
    // test's own steps.
    cap.Clear();
  }

  // Declared before the runtime, so it is built first and destroyed last and outlives everything
  // in the scene that may still log.
  engine::LogCapture cap;
  engine::Runtime rt;
  CarController* car = nullptr;
  PlayerController* player = nullptr;
  std::vector<std::string> calls;
};

TEST_F(PlayerControllerTest, BindsEveryPartInOrderAndMarksThePlayersCar) {
  EXPECT_EQ(PlayerController::Instance(rt), player);
  ASSERT_TRUE(player->Initialize(car));
  EXPECT_EQ(calls, (std::vector<std::string>{"bind a", "bind b"}));
  EXPECT_TRUE(car->IsPlayerVehicle);
  EXPECT_EQ(car->object().tag(), "Player") << "level triggers know the player's car by its tag";
  EXPECT_TRUE(player->object().activeSelf());

  player->Uninitialize();
  // The list is not cleared after binding, so it holds the whole history. Parts are let go in the
  // order they were bound, not in reverse.
  EXPECT_EQ(calls, (std::vector<std::string>{"bind a", "bind b", "unbind a", "unbind b"}));
  EXPECT_FALSE(car->IsPlayerVehicle);
  EXPECT_EQ(car->object().tag(), "Untagged");
  EXPECT_FALSE(car->EngineIsOn()) << "leaving the car stops its engine";
  EXPECT_FALSE(player->object().activeSelf());
}

// No frame is stepped after the failed call, so the object has to count as dead, and the instance
// lookup has to give null, as soon as Initialize returns false.
TEST_F(PlayerControllerTest, AFailedBindingDestroysThePlayerObject) {
  EXPECT_FALSE(player->Initialize(nullptr));
  EXPECT_TRUE(cap.Contains(engine::LogLevel::Error, "Error initialize player: Car is null"));
  EXPECT_FALSE(player->object().IsAlive());
  EXPECT_EQ(PlayerController::Instance(rt), nullptr);
}

TEST_F(PlayerControllerTest, ExitActsOncePerEntry) {
  std::vector<CarController*> left;
  // Keeps the car passed to each call, so the test can check both how often the action fired and
  // for which car.
  player->OnExitAction.Subscribe([&left](CarController* c) { left.push_back(c); });

  player->ExitFromCar();
  EXPECT_TRUE(left.empty()) << "no exit before an entry";

  player->EnterInCar(car);
  EXPECT_TRUE(player->CanExitFromCar());
  // Both calls come without a frame between them, so the first one must end the entry by itself
  // for the second to do nothing.
  player->ExitFromCar();
  player->ExitFromCar();  // the key and the on-screen button in one frame
  // An assertion that stops the test, because reading left[0] from an empty vector would be
  // undefined.
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0], car);
  EXPECT_FALSE(player->CanExitFromCar());
  EXPECT_FALSE(player->IsInitialized());
}

TEST_F(PlayerControllerTest, DestroyingThePlayerReleasesItsCar) {
  player->Initialize(car);
  // Neither Uninitialize nor ExitFromCar is called here: the destruction alone has to clear the
  // car's flag and tag. They are read after one more frame.
  rt.activeScene().Destroy(player->object());
  rt.Frame(1 / 60.0f);
  EXPECT_FALSE(car->IsPlayerVehicle);
  EXPECT_EQ(car->object().tag(), "Untagged");
}

TEST_F(PlayerControllerTest, SetWorldPosCopiesThePose) {
  SceneObject& target = rt.activeScene().CreateObject("Target");
  target.transform().SetPositionAndRotation({1, 2, 3}, engine::Quaternion::Euler(0, 90, 0));
  player->SetWorldPos(target.transform());
  EXPECT_NEAR((player->transform().position() - engine::Vector3(1, 2, 3)).magnitude(), 0.0f, 1e-5f);
  // Compares by angle rather than by component, because a quaternion and its negation stand for
  // the same rotation.
  EXPECT_NEAR(engine::Quaternion::Angle(player->transform().rotation(), target.transform().rotation()), 0.0f, 1e-3f);
}

// Where the scene hears from, as the player gets in, out and on to the next car. The player object
// carries a camera listener of its own (as the camera rig does), which goes off with it.
TEST(PlayerListener, SomeListenerAlwaysHearsAndTheDrivenCarCarriesIt) {
  engine::Runtime rt;
  engine::Scene& scene = rt.activeScene();
  CarController* cars[2];
  for (int i = 0; i < 2; ++i) {
    // Index 0 is CarA and index 1 is CarB, and the same index is used for cars and for listenerOn.
    SceneObject& o = scene.CreateObject(i ? "CarB" : "CarA");
    cars[i] = &o.AddComponent<CarController>();
    o.AddComponent<VehicleSFX>();
  }
  SceneObject& root = scene.CreateObject("Player");
  auto& player = root.AddComponent<PlayerController>();
  engine::AudioListener& camera =
      scene.CreateObject("MainCamera", &root.transform()).AddComponent<engine::AudioListener>();
  auto& gc = scene.CreateObject("GameController").AddComponent<GameController>();
  gc.SetPlayerCar1(cars[0]);
  rt.Frame(1 / 60.0f);  // the controller binds the player to car A

  enum Hears { kCarA, kCarB, kCamera };
  // One step of a running story. The steps share one scene and each starts where the last one
  // ended, so they can't be reordered: "next car" reaches car B only because car A was driven
  // before it.
  struct Step {
    const char* what;
    std::function<void()> act;
    Hears hears;
    bool listenerOn[2];  // does each car carry a listener
  };
  const Step steps[] = {
      {"in the car", [] {}, kCarA, {true, false}},
      {"next car", [&] { gc.SetNextCar(); }, kCarB, {false, true}},
      {"after leaving it",
       [&] {
         // Leaving switches the player object off and its camera listener with it. Car B therefore
         // has to keep its listener, or nothing would hear the scene.
         cars[1]->EnterInCar();
         cars[1]->ExitFromCar();
       },
       kCarB,
       {false, true}},
      {"next car after leaving", [&] { gc.SetNextCar(); }, kCarA, {true, false}},
      {"leaving again, then a character's camera takes over",
       [&] {
         cars[0]->EnterInCar();
         cars[0]->ExitFromCar();
         // The camera goes off before the player object comes on, and comes back last, so its
         // activation is a separate, final event. Car A still carries a listener at that point,
         // yet the camera must be the one heard. The step after this one needs the reverse: car A
         // must take the hearing back although its listener was there all along.
         camera.object().SetActive(false);
         root.SetActive(true);
         camera.object().SetActive(true);
       },
       kCamera,
       {true, false}},
      {"back in the same car", [&] { player.EnterInCar(cars[0]); }, kCarA, {true, false}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.act();
    rt.Frame(1 / 60.0f);
    const engine::AudioListener* active = engine::AudioListener::Active(rt);
    // Stops the test on null, since the active listener is dereferenced below.
    ASSERT_NE(active, nullptr) << "nothing hears the scene";
    const engine::SceneObject* expected =
        step.hears == kCamera ? &camera.object() : &cars[step.hears == kCarB ? 1 : 0]->object();
    EXPECT_EQ(&active->object(), expected) << "hears from " << active->object().name();
    // Both cars are checked at each step, so a listener left behind on the previous car shows up
    // too: after the first change of car, A must have none and B must have one.
    for (int i = 0; i < 2; ++i)
      EXPECT_EQ(cars[i]->GetComponent<engine::AudioListener>() != nullptr, step.listenerOn[i]) << "car " << i;
  }
}

TEST(PlayerListener, WithoutMovingTheListenerBindingLeavesItAlone) {
  engine::Runtime rt;
  engine::Scene& scene = rt.activeScene();
  SceneObject& carObject = scene.CreateObject("Car");
  auto& car = carObject.AddComponent<CarController>();
  carObject.AddComponent<VehicleSFX>();
  SceneObject& root = scene.CreateObject("Player");
  auto& player = root.AddComponent<PlayerController>();
  // Set before entering, because the binding is what would move the listener to the car.
  player.NeedAddAudiolistinerToCar = false;
  engine::AudioListener& camera =
      scene.CreateObject("MainCamera", &root.transform()).AddComponent<engine::AudioListener>();
  player.EnterInCar(&car);
  rt.Frame(1 / 60.0f);
  EXPECT_EQ(engine::AudioListener::Active(rt), &camera);
  player.ExitFromCar();
  rt.Frame(1 / 60.0f);
  // Looked at after leaving as well, so the car must not be given a listener on the way out
  // either.
  EXPECT_EQ(car.GetComponent<engine::AudioListener>(), nullptr);
}

TEST(PlayerControllerCreate, TheTemplateFollowsThePlatformAndAnExistingPlayerIsKept) {
  // Each pass builds a fresh runtime. A player kept from the first pass would be returned as the
  // existing one, and the mobile template would never be tried.
  for (bool mobile : {false, true}) {
    SCOPED_TRACE(mobile);
    engine::LogCapture cap;
    engine::Runtime rt;
    rt.AddSystem(std::make_unique<engine::Input>()).mobilePlatform = mobile;
    auto settings = std::make_shared<Settings>();
    settings->ResourcesSettings = std::make_shared<ResourcesSettings>();
    // Both templates share this builder, so the clone's name is the only thing that tells which
    // one was chosen.
    auto player = [](SceneObject& root) { root.AddComponent<PlayerController>(); };
    settings->ResourcesSettings->PlayerControllerPrefab = rt.templates().Register("Desktop", player);
    settings->ResourcesSettings->PlayerControllerPrefab_ForMobile = rt.templates().Register("Mobile", player);
    rt.resources().Add(B::kSettingsName, settings);

    PlayerController* made = PlayerController::GetOrCreatePlayerController(rt);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->object().name(), mobile ? "Mobile(Clone)" : "Desktop(Clone)");
    // The same pointer again means the second request found the player already in the scene
    // instead of cloning another.
    EXPECT_EQ(PlayerController::GetOrCreatePlayerController(rt), made);
  }
}

// The settings are present but name no template, so the request gets as far as choosing one. No
// input system is added, and the expected message shows that this case falls to the desktop
// template.
TEST(PlayerControllerCreate, AMissingTemplateLogsAndGivesNone) {
  engine::LogCapture cap;
  engine::Runtime rt;
  auto settings = std::make_shared<Settings>();
  settings->ResourcesSettings = std::make_shared<ResourcesSettings>();
  rt.resources().Add(B::kSettingsName, settings);
  EXPECT_EQ(PlayerController::GetOrCreatePlayerController(rt), nullptr);
  EXPECT_TRUE(cap.Contains(engine::LogLevel::Error, "no desktop player template"));
}

}  // namespace
}  // namespace game
