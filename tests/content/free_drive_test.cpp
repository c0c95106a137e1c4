// The free-drive scene as the app runs it headless: input system with the shipped axis table, the
// shipped input timeline, physics, the null renderer.
//   crumple --headless --scene free-drive --input content/inputs/free_drive.json
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "content/content.h"
#include "content/player/player_templates.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/input/scripted_input_source.h"
#include "engine/physics/physics_system.h"
#include "engine/render/render_system.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "game/player/car_controller_input.h"
#include "game/player/game_controller.h"
#include "game/player/player_controller.h"
#include "game/vehicle/car_controller.h"
#include "game/vehicle/ground_detection.h"

namespace content {
namespace {

// The errors a run logged, for the failure message.
std::string Errors(const engine::LogCapture& cap) {
  std::string out;
  for (const engine::LogLine& l : cap.Lines())
    if (l.level == engine::LogLevel::Error) out += l.text + "\n";
  return out;
}

std::string Read(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct FreeDrive {
  engine::Runtime rt;
  engine::Input* input = nullptr;
  engine::ScriptedInputSource* script = nullptr;

  explicit FreeDrive(bool mobile = false) {
    input = &rt.AddSystem(std::make_unique<engine::Input>());
    input->mobilePlatform = mobile;
    input->LoadAxes(Read(std::filesystem::path(ContentDir()) / "input" / "axes.json"));
    script = &input->AddSource(std::make_unique<engine::ScriptedInputSource>());
    rt.AddSystem(std::make_unique<engine::PhysicsSystem>());
    rt.AddSystem(std::make_unique<engine::RenderSystem>());
    Register(rt);
  }
};

TEST(FreeDrive, TheAxisTableNamesEveryAxisAndButtonTheInputReads) {
  engine::LogCapture cap;
  FreeDrive fd;
  const game::CarControllerInput defaults;
  for (const std::string& name : {defaults.HorizontalAxis,
                                  defaults.VerticalAxis,
                                  defaults.SteerAxis,
                                  defaults.AccelerationAxis,
                                  defaults.BrakeReverseAxis,
                                  defaults.PitchAxis,
                                  defaults.NextGearButton,
                                  defaults.PrevGearButton,
                                  defaults.SwitchLightsButton,
                                  defaults.SwitchLeftTurnLightsButton,
                                  defaults.SwitchRightTurnLightsButton,
                                  defaults.SwitchAlarmButton,
                                  defaults.ConnectTrailerButton,
                                  defaults.ResetCarButton,
                                  defaults.RestoreCarButton,
                                  defaults.ChangeViewButton,
                                  defaults.HandBrakeButton,
                                  defaults.BoostButton,
                                  defaults.EnterExitButton,
                                  defaults.DpadX,
                                  defaults.DpadY,
                                  defaults.MouseX,
                                  defaults.MouseY})
    EXPECT_TRUE(fd.input->HasAxis(name)) << name;
  EXPECT_EQ(cap.Count(engine::LogLevel::Error), 0) << Errors(cap);
}

TEST(FreeDrive, IsSceneThreeWithThePlayerInTheStartCar) {
  engine::LogCapture cap;
  FreeDrive fd;
  ASSERT_TRUE(fd.rt.LoadScene(3));
  fd.rt.Frame(1 / 60.0f);
  EXPECT_EQ(fd.rt.activeScene().name(), "free-drive");
  game::GameController* gc = game::GameController::Instance(fd.rt);
  ASSERT_NE(gc, nullptr);
  ASSERT_NE(gc->PlayerCar1(), nullptr);
  EXPECT_GE(gc->AllCars.size(), 3u) << "parked cars for the next-car key";
  auto* player = dynamic_cast<game::PlayerController*>(gc->Player1());
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->object().name(), "PlayerController_" + gc->PlayerCar1()->object().name());
  EXPECT_NE(fd.rt.activeScene().FindWithTag("Respawn"), nullptr);
  EXPECT_NE(fd.rt.activeScene().FindFirst<game::GroundDetection>(), nullptr);
  auto* control = dynamic_cast<game::CarControllerInput*>(gc->PlayerCar1()->CarControl.get());
  EXPECT_NE(control, nullptr) << "the player's input drives the start car";

  // Next car: the whole player object moves over.
  game::CarController* first = gc->PlayerCar1();
  gc->SetNextCar();
  EXPECT_NE(gc->PlayerCar1(), first);
  EXPECT_EQ(gc->PlayerCar1()->CarControl.get(), static_cast<game::ICarControl*>(control));
  EXPECT_EQ(cap.Count(engine::LogLevel::Error), 0) << Errors(cap);
}

TEST(FreeDrive, TheMobilePlayerCarriesTheOnScreenControlsHook) {
  engine::LogCapture cap;
  FreeDrive fd(true);
  int built = 0;
  fd.rt.templates().Register(kMobileUiTemplate, [&built](engine::SceneObject&) { ++built; });
  ASSERT_TRUE(fd.rt.LoadScene("free-drive"));
  fd.rt.Frame(1 / 60.0f);
  game::InitializePlayer* player = game::GameController::Instance(fd.rt)->Player1();
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->object().name().rfind("PlayerController_", 0), 0u);
  EXPECT_EQ(built, 1);
}

TEST(FreeDrive, TheInputTimelineDrivesTheCarPastThirtyOnTheRoad) {
  engine::LogCapture cap;
  FreeDrive fd;
  ASSERT_TRUE(fd.script->LoadFile(std::filesystem::path(ContentDir()) / "inputs" / "free_drive.json"));
  ASSERT_TRUE(fd.rt.LoadScene("free-drive"));
  for (int i = 0; i < 600; ++i) fd.rt.Frame(1 / 60.0f);
  game::CarController* car = game::GameController::Instance(fd.rt)->PlayerCar1();
  ASSERT_NE(car, nullptr);
  const engine::Vector3 at = car->transform().position();
  EXPECT_GT(car->SpeedInHour(), 30.0f) << at.x << ", " << at.z;
  // Still on the west straight: x = -60, 12 m wide, from the start at z = -80 to the bend at z = 100.
  EXPECT_LT(std::abs(at.x + 60.0f), 6.0f) << at.x;
  EXPECT_GT(at.z, -40.0f);
  EXPECT_LT(at.z, 100.0f);
  EXPECT_LT(at.y, 1.0f) << "on the ground";
  EXPECT_EQ(cap.Count(engine::LogLevel::Error), 0) << Errors(cap);
}

// Three games in one process, stepped in turn: two play the same timeline, one sits idle. Each
// sees only its own controller, player object, registry and cars, and the two that play the same
// input drive exactly the same drive, so nothing of one game (wheels, effect seeds, settings) leaks
// into another.
TEST(FreeDrive, RuntimesSideBySideNeverSeeEachOther) {
  engine::LogCapture cap;
  FreeDrive driven, idle, twin;
  for (FreeDrive* fd : {&driven, &twin})
    ASSERT_TRUE(fd->script->LoadFile(std::filesystem::path(ContentDir()) / "inputs" / "free_drive.json"));
  for (FreeDrive* fd : {&driven, &idle, &twin}) ASSERT_TRUE(fd->rt.LoadScene("free-drive"));
  for (int i = 0; i < 600; ++i)
    for (FreeDrive* fd : {&driven, &idle, &twin}) fd->rt.Frame(1 / 60.0f);

  std::vector<game::GameController*> controllers;
  for (FreeDrive* fd : {&driven, &idle, &twin}) {
    engine::Runtime& rt = fd->rt;
    game::GameController* gc = game::GameController::Instance(rt);
    ASSERT_NE(gc, nullptr);
    controllers.push_back(gc);
    EXPECT_EQ(&gc->scene().runtime(), &rt);
    ASSERT_NE(game::PlayerController::Instance(rt), nullptr);
    EXPECT_EQ(&game::PlayerController::Instance(rt)->scene().runtime(), &rt);
    EXPECT_EQ(gc->Player1(), game::PlayerController::Instance(rt)) << "bound to its own player object";
    ASSERT_NE(game::GroundDetection::Instance(rt), nullptr);
    EXPECT_EQ(&game::GroundDetection::Instance(rt)->scene().runtime(), &rt);
    EXPECT_GE(gc->AllCars.size(), 3u);
    for (const auto& car : gc->AllCars) {
      ASSERT_NE(car.get(), nullptr);
      EXPECT_EQ(&car->scene().runtime(), &rt) << car->object().name();
    }
  }
  EXPECT_NE(controllers[0], controllers[1]);
  EXPECT_NE(controllers[1], controllers[2]);

  game::CarController* drivenCar = controllers[0]->PlayerCar1();
  game::CarController* idleCar = controllers[1]->PlayerCar1();
  game::CarController* twinCar = controllers[2]->PlayerCar1();
  EXPECT_GT(drivenCar->SpeedInHour(), 30.0f);
  EXPECT_LT(idleCar->SpeedInHour(), 1.0f) << "the other games' input and wheels never reach it";
  const engine::Vector3 a = drivenCar->transform().position(), b = twinCar->transform().position();
  EXPECT_EQ(a.x, b.x);
  EXPECT_EQ(a.y, b.y);
  EXPECT_EQ(a.z, b.z);
  EXPECT_EQ(drivenCar->EngineRPM(), twinCar->EngineRPM());
  EXPECT_EQ(cap.Count(engine::LogLevel::Error), 0) << Errors(cap);
}

}  // namespace
}  // namespace content
