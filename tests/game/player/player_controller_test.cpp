#include "game/player/player_controller.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "game/core/settings.h"
#include "game/vehicle/car_controller.h"

namespace game {
namespace {

using engine::SceneObject;

// A per-player part that records the order of its calls.
struct Part : InitializePlayer {
  std::vector<std::string>* log = nullptr;
  std::string id;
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
    for (const char* id : {"a", "b"}) {
      auto& part = rt.activeScene().CreateObject(id, &root.transform()).AddComponent<Part>();
      part.log = &calls;
      part.id = id;
      player->InitializeObjects.push_back(&part);
    }
    cap.Clear();
  }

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
  EXPECT_TRUE(player->object().activeSelf());

  player->Uninitialize();
  EXPECT_EQ(calls, (std::vector<std::string>{"bind a", "bind b", "unbind a", "unbind b"}));
  EXPECT_FALSE(car->IsPlayerVehicle);
  EXPECT_FALSE(car->EngineIsOn()) << "leaving the car stops its engine";
  EXPECT_FALSE(player->object().activeSelf());
}

TEST_F(PlayerControllerTest, AFailedBindingDestroysThePlayerObject) {
  EXPECT_FALSE(player->Initialize(nullptr));
  EXPECT_TRUE(cap.Contains(engine::LogLevel::Error, "Error initialize player: Car is null"));
  EXPECT_FALSE(player->object().IsAlive());
  EXPECT_EQ(PlayerController::Instance(rt), nullptr);
}

TEST_F(PlayerControllerTest, ExitActsOncePerEntry) {
  std::vector<CarController*> left;
  player->OnExitAction.Subscribe([&left](CarController* c) { left.push_back(c); });

  player->ExitFromCar();
  EXPECT_TRUE(left.empty()) << "no exit before an entry";

  player->EnterInCar(car);
  EXPECT_TRUE(player->CanExitFromCar());
  player->ExitFromCar();
  player->ExitFromCar();  // the key and the on-screen button in one frame
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0], car);
  EXPECT_FALSE(player->CanExitFromCar());
  EXPECT_FALSE(player->IsInitialized());
}

TEST_F(PlayerControllerTest, DestroyingThePlayerReleasesItsCar) {
  player->Initialize(car);
  rt.activeScene().Destroy(player->object());
  rt.Frame(1 / 60.0f);
  EXPECT_FALSE(car->IsPlayerVehicle);
}

TEST_F(PlayerControllerTest, SetWorldPosCopiesThePose) {
  SceneObject& target = rt.activeScene().CreateObject("Target");
  target.transform().SetPositionAndRotation({1, 2, 3}, engine::Quaternion::Euler(0, 90, 0));
  player->SetWorldPos(target.transform());
  EXPECT_NEAR((player->transform().position() - engine::Vector3(1, 2, 3)).magnitude(), 0.0f, 1e-5f);
  EXPECT_NEAR(engine::Quaternion::Angle(player->transform().rotation(), target.transform().rotation()), 0.0f, 1e-3f);
}

TEST(PlayerControllerCreate, TheTemplateFollowsThePlatformAndAnExistingPlayerIsKept) {
  for (bool mobile : {false, true}) {
    SCOPED_TRACE(mobile);
    engine::LogCapture cap;
    engine::Runtime rt;
    rt.AddSystem(std::make_unique<engine::Input>()).mobilePlatform = mobile;
    auto settings = std::make_shared<Settings>();
    settings->ResourcesSettings = std::make_shared<ResourcesSettings>();
    auto player = [](SceneObject& root) { root.AddComponent<PlayerController>(); };
    settings->ResourcesSettings->PlayerControllerPrefab = rt.templates().Register("Desktop", player);
    settings->ResourcesSettings->PlayerControllerPrefab_ForMobile = rt.templates().Register("Mobile", player);
    rt.resources().Add(B::kSettingsName, settings);

    PlayerController* made = PlayerController::GetOrCreatePlayerController(rt);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->object().name(), mobile ? "Mobile(Clone)" : "Desktop(Clone)");
    EXPECT_EQ(PlayerController::GetOrCreatePlayerController(rt), made);
  }
}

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
