// The free-drive scene as the app runs it headless: input system with the shipped axis table, the
// shipped input timeline, physics, the null renderer.
//   crumple --headless --scene free-drive --input content/inputs/free_drive.json
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "content/content.h"
#include "content/player/player_templates.h"
#include "content/vehicles/drive_session.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/input/scripted_input_source.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/physics_system.h"
#include "engine/render/render_system.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "game/feedback/car_state_ui.h"
#include "game/player/car_controller_input.h"
#include "game/player/mobile_button_custom.h"
#include "game/player/mobile_buttons_panel.h"
#include "game/player/game_controller.h"
#include "game/player/player_controller.h"
#include "game/vehicle/car_controller.h"
#include "game/vehicle/ground_detection.h"
#include "game/vehicle/vehicle_telemetry.h"

namespace content {
namespace {

// The errors a run logged, for the failure message.
std::string Errors(const engine::LogCapture& cap) {
  std::string out;
  // Only lines of level Error are kept, one per row, so a run without errors gives an empty
  // string.
  for (const engine::LogLine& l : cap.Lines())
    if (l.level == engine::LogLevel::Error) out += l.text + "\n";
  return out;
}

// A file that cannot be opened gives an empty string and no error, so callers notice it only by
// the missing content.
std::string Read(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Unlike a ready-made game, this stops short of loading a scene. Tests can still load a timeline,
// replace a template or add a system first, and then choose the scene themselves. input and script
// point into objects the runtime owns.
struct FreeDrive {
  engine::Runtime rt;
  engine::Input* input = nullptr;
  engine::ScriptedInputSource* script = nullptr;

  explicit FreeDrive(bool mobile = false) {
    input = &rt.AddSystem(std::make_unique<engine::Input>());
    // The platform flag is set before the scene is loaded, so that the player is built for a phone
    // from the start.
    input->mobilePlatform = mobile;
    input->LoadAxes(Read(std::filesystem::path(ContentDir()) / "input" / "axes.json"));
    script = &input->AddSource(std::make_unique<engine::ScriptedInputSource>());
    rt.AddSystem(std::make_unique<engine::PhysicsSystem>());
    rt.AddSystem(std::make_unique<engine::RenderSystem>());
    Register(rt);
  }
};

TEST(FreeDrive, TheAxisTableNamesEveryAxisAndButtonTheInputReads) {
  // The capture is declared before the game, so it also catches errors logged while the game is
  // set up, and it is destroyed after it.
  engine::LogCapture cap;
  FreeDrive fd;
  // The names come from a default-constructed control, not from a list typed here, so a changed
  // default without an entry in the axis table makes the test fail.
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
  // Loading by number and then comparing the name pins the scene's place in the build order; code
  // that loads scene 3 relies on it.
  ASSERT_TRUE(fd.rt.LoadScene(3));
  fd.rt.Frame(1 / 60.0f);
  EXPECT_EQ(fd.rt.activeScene().name(), "free-drive");
  game::GameController* gc = game::GameController::Instance(fd.rt);
  ASSERT_NE(gc, nullptr);
  ASSERT_NE(gc->PlayerCar1(), nullptr);
  EXPECT_GE(gc->AllCars.size(), 3u) << "parked cars for the next-car key";
  // Player1 is declared with the base type InitializePlayer, so the cast is what proves that a
  // full PlayerController was created.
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
  // Both sides are compared as ICarControl pointers. The same control object must now sit in the
  // new car, moved over and not created afresh.
  EXPECT_EQ(gc->PlayerCar1()->CarControl.get(), static_cast<game::ICarControl*>(control));
  EXPECT_EQ(cap.Count(engine::LogLevel::Error), 0) << Errors(cap);
}

TEST(FreeDrive, TheMobilePlayerCarriesTheOnScreenControlsHook) {
  engine::LogCapture cap;
  FreeDrive fd(true);
  int built = 0;
  // The counter takes the template's place after Register has run in the constructor and before
  // the scene loads. The test thus sees that the template is used exactly once, without building
  // the real controls.
  fd.rt.templates().Register(kMobileUiTemplate, [&built](engine::SceneObject&) { ++built; });
  ASSERT_TRUE(fd.rt.LoadScene("free-drive"));
  fd.rt.Frame(1 / 60.0f);
  game::InitializePlayer* player = game::GameController::Instance(fd.rt)->Player1();
  ASSERT_NE(player, nullptr);
  // rfind with start position 0 can match only at the beginning, so this is a test for the prefix.
  EXPECT_EQ(player->object().name().rfind("PlayerController_", 0), 0u);
  EXPECT_EQ(built, 1);
}

TEST(FreeDrive, OnAPhoneTheOpenButtonsDrawerLeavesTheDashboardAndPedalsClear) {
  // At the headless target's 1280 x 720 the drawer once covered 60 px of the dashboard.
  FreeDrive fd(true);
  // The UI system is added here because the fixture has none, and the screen rectangles compared
  // below depend on its layout.
  fd.rt.AddSystem(std::make_unique<engine::UiSystem>());
  ASSERT_TRUE(fd.rt.LoadScene("free-drive"));
  fd.rt.Frame(1 / 60.0f);
  auto* drawer = fd.rt.activeScene().FindFirst<game::MobileButtonsPanel>();
  auto* dashboard = fd.rt.activeScene().FindFirst<game::CarStateUI>();
  ASSERT_NE(drawer, nullptr);
  ASSERT_NE(dashboard, nullptr);
  drawer->Open();
  // One second of frames lets the drawer finish opening before its rectangle is read; measured too
  // early, it could miss an overlap.
  for (int i = 0; i < 60; ++i) fd.rt.Frame(1 / 60.0f);
  const engine::Rect open = drawer->GetComponent<engine::RectTransform>()->screenRect();
  const engine::Rect dash = dashboard->GetComponent<engine::RectTransform>()->screenRect();
  EXPECT_FALSE(open.Overlaps(dash)) << "drawer " << open.x << ".." << open.xMax() << ", dashboard " << dash.x << ".."
                                    << dash.xMax();
  for (auto* pedal : fd.rt.activeScene().FindAll<game::ButtonCustom>()) {
    // Hidden buttons cover nothing on screen, so their rectangles do not count.
    if (!pedal->object().activeInHierarchy()) continue;
    EXPECT_FALSE(pedal->GetComponent<engine::RectTransform>()->screenRect().Overlaps(dash)) << pedal->object().name();
  }
}

TEST(FreeDrive, TheInputTimelineDrivesTheCarPastThirtyOnTheRoad) {
  engine::LogCapture cap;
  FreeDrive fd;
  ASSERT_TRUE(fd.script->LoadFile(std::filesystem::path(ContentDir()) / "inputs" / "free_drive.json"));
  ASSERT_TRUE(fd.rt.LoadScene("free-drive"));
  // 600 frames of 1/60 s make 10 s of driving.
  for (int i = 0; i < 600; ++i) fd.rt.Frame(1 / 60.0f);
  game::CarController* car = game::GameController::Instance(fd.rt)->PlayerCar1();
  ASSERT_NE(car, nullptr);
  const engine::Vector3 at = car->transform().position();
  EXPECT_GT(car->SpeedInHour(), 30.0f) << at.x << ", " << at.z;
  // Still on the west straight: x = -60, 12 m wide, from the start at z = -80 to the bend at z = 100.
  EXPECT_LT(std::abs(at.x + 60.0f), 6.0f) << at.x;
  // From the start at z = -80 this asks for at least 40 m of progress; the next bound keeps the
  // car short of the bend.
  EXPECT_GT(at.z, -40.0f);
  EXPECT_LT(at.z, 100.0f);
  EXPECT_LT(at.y, 1.0f) << "on the ground";
  EXPECT_EQ(cap.Count(engine::LogLevel::Error), 0) << Errors(cap);
}


// ---- The world's edges ----

struct EdgeCase {
  const char* name;
  engine::Vector3 thrownTo;  // where the car is flung, m; it keeps flying outward at 20 m/s
  bool pressReset;           // the player presses R while it falls
};

// The fixture holds nothing itself; it only ties the EdgeCase table to the test body, which builds
// a new game for each row.
class FreeDriveEdges : public ::testing::TestWithParam<EdgeCase> {};

// Off the world (past the fence, or below the ground) the car is back on the road it last drove on
// within 3 s, upright and at rest, with or without the reset key.
TEST_P(FreeDriveEdges, ACarThatLeavesTheWorldIsBackOnTheRoadWithinThreeSeconds) {
  engine::LogCapture cap;
  FreeDrive fd;
  ASSERT_TRUE(fd.rt.LoadScene("free-drive"));
  for (int i = 0; i < 120; ++i) fd.rt.Frame(1 / 60.0f);  // settle on the start straight
  game::CarController* car = game::GameController::Instance(fd.rt)->PlayerCar1();
  ASSERT_NE(car, nullptr);
  // Taken after the car has settled, this is both the place it must return to and the height it
  // must rest at.
  const engine::Vector3 road = car->transform().position();
  engine::RigidBody* rb = car->RB();
  ASSERT_NE(rb, nullptr);
  rb->SetPosition(GetParam().thrownTo);
  // The velocity points along +x, so a car beyond the fence keeps moving away and cannot drift
  // back by itself.
  rb->SetVelocity({20, 0, 0});

  bool back = false;
  // 180 frames are the three seconds allowed; the loop ends at the first frame that matches.
  for (int i = 0; i < 180 && !back; ++i) {
    // Ten frames in, the car has flown about 3.3 m further at 20 m/s, so the reset comes while it
    // is still off the world.
    if (GetParam().pressReset && i == 10) car->ResetVehicle();
    fd.rt.Frame(1 / 60.0f);
    const engine::Vector3 p = car->transform().position();
    back = std::abs(p.x - road.x) < 1.0f && std::abs(p.z - road.z) < 1.0f && p.y < road.y + 1.0f;
  }
  ASSERT_TRUE(back) << "at " << car->transform().position().x << ", " << car->transform().position().y << ", "
                    << car->transform().position().z;
  // Another second lets the car drop and stop rocking before its pose and speed are judged.
  for (int i = 0; i < 60; ++i) fd.rt.Frame(1 / 60.0f);
  // The y part of the up vector is the cosine of the tilt, so 0.99 allows about 8 degrees.
  EXPECT_GT(car->transform().up().y, 0.99f) << "upright";
  EXPECT_LT(car->CurrentSpeed(), 0.5f) << "at rest";
  EXPECT_NEAR(car->transform().position().y, road.y, 0.1f) << "on the road, not in the air";
}

// The first two rows share one throw, 17 m beyond the fence at x = 198, and differ only in the
// reset key. The third starts 30 m below the start straight. The names become part of the test
// names, so they must be unique and hold only characters googletest accepts.
INSTANTIATE_TEST_SUITE_P(Table, FreeDriveEdges,
                         ::testing::Values(EdgeCase{"PastTheFence", {215, 2, -80}, false},
                                           EdgeCase{"PastTheFenceWithReset", {215, 2, -80}, true},
                                           EdgeCase{"BelowTheGround", {-60, -30, -80}, false}),
                         [](const ::testing::TestParamInfo<EdgeCase>& info) { return std::string(info.param.name); });

// R in mid-air over the ground puts the car down just above it, not 2 m above where it flew.
TEST(FreeDrive, ResetInTheAirLandsTheCarOnTheGroundBelow) {
  FreeDrive fd;
  ASSERT_TRUE(fd.rt.LoadScene("free-drive"));
  for (int i = 0; i < 120; ++i) fd.rt.Frame(1 / 60.0f);
  game::CarController* car = game::GameController::Instance(fd.rt)->PlayerCar1();
  ASSERT_NE(car, nullptr);
  const float roadY = car->transform().position().y;
  // The point is 40 m above the start straight, so there is road directly below for the reset to
  // find.
  car->RB()->SetPosition({-60, 40, -70});
  // One frame passes first, so the reset starts from a car that is really up in the air and
  // already falling.
  fd.rt.Frame(1 / 60.0f);
  car->ResetVehicle();
  // No frame runs between the reset and this check, so the reset itself must have brought the car
  // down. Falling could not have covered 40 m by then.
  EXPECT_LT(car->transform().position().y, roadY + game::VehicleController::kResetLift + 0.5f);
  for (int i = 0; i < 120; ++i) fd.rt.Frame(1 / 60.0f);
  EXPECT_NEAR(car->transform().position().y, roadY, 0.1f);
  EXPECT_GT(car->transform().up().y, 0.99f);
}

// The fence stands round the whole meadow: a car driven at it stops at it.
TEST(FreeDrive, TheFenceStopsACarDrivenAtTheEdge) {
  FreeDrive fd;
  ASSERT_TRUE(fd.rt.LoadScene("free-drive"));
  fd.rt.Frame(1 / 60.0f);
  game::CarController* car = game::GameController::Instance(fd.rt)->PlayerCar1();
  ASSERT_NE(car, nullptr);
  car->RB()->SetPosition({150, 0.5f, 0});
  // A quarter turn about the up axis points the car's nose from +z to +x, in line with the
  // velocity set next. Without it the car would slide sideways and scrub off its speed.
  car->RB()->SetRotation(engine::Quaternion::AngleAxis(90, engine::Vector3::Up()));
  car->RB()->SetVelocity({25, 0, 0});
  // The fence is 48 m away, about 2 s at an undiminished 25 m/s, so 4 s leave time to reach it and
  // to break through if it did not hold.
  for (int i = 0; i < 240; ++i) fd.rt.Frame(1 / 60.0f);
  EXPECT_LT(car->transform().position().x, 198.0f) << "stopped by the fence at x = 198";
  EXPECT_GT(car->transform().position().x, 190.0f) << "it did reach the fence";
}

// One telemetry file per run: it follows the player into the next car and through a restart.
//   crumple --scene free-drive --telemetry out.jsonl   (then N, then F3)
TEST(FreeDrive, TelemetryFollowsThePlayersCarThroughNextCarAndRestart) {
  // Per process: several checkouts may run the suite at once.
  const std::filesystem::path file =
      std::filesystem::path(::testing::TempDir()) / ("follow-" + std::to_string(::getpid()) + ".jsonl");
  FreeDrive fd;
  DriveSession session;
  // The session's calls have a fixed order: Prepare before the scene loads, Attach once the scene
  // and its player exist, and Finish at the end, before the file is read for the last time.
  ASSERT_TRUE(session.Prepare(fd.rt, {{}, file, 1, {}}));
  ASSERT_TRUE(fd.rt.LoadScene("free-drive"));
  ASSERT_TRUE(session.Attach(fd.rt));
  // The whole file is read anew at each call, so rows still in the writer's buffer are not seen
  // until a flush or Finish.
  auto lines = [&file] {
    std::vector<std::string> out;
    std::istringstream in(Read(file));
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  };
  auto stepFrames = [&fd](int n) {
    for (int i = 0; i < n; ++i) fd.rt.Frame(0.02f);
  };
  stepFrames(10);
  game::GameController* gc = game::GameController::Instance(fd.rt);
  ASSERT_NE(gc, nullptr);
  const engine::Vector3 first = gc->PlayerCar1()->transform().position();
  gc->SetNextCar();
  const engine::Vector3 second = gc->PlayerCar1()->transform().position();
  // The rows are told apart by position, so the two cars must stand well apart; the matches below
  // allow only 0.5 m.
  ASSERT_GT((second - first).magnitude(), 5.0f) << "the next car stands elsewhere";
  stepFrames(10);
  // The session is still writing here, so the buffered rows are pushed out before the file is
  // read.
  if (game::VehicleTelemetry* t = session.telemetry(); t && t->output()) t->output()->flush();
  std::vector<std::string> rows = lines();
  // The 20 frames so far should give about one row each; one may be lost around the start or the
  // change of car.
  ASSERT_GE(rows.size(), 19u);
  // Skips the seven characters of the key and its bracket, then stof reads up to the comma. A row
  // with "pos":[-60.0,0.4,-80.0] gives -60.
  auto x = [](const std::string& row) { return std::stof(row.substr(row.find("\"pos\":[") + 7)); };
  EXPECT_NEAR(x(rows.front()), first.x, 0.5f);
  EXPECT_NEAR(x(rows.back()), second.x, 0.5f) << "the rows now come from the car the player took";
  const size_t beforeRestart = rows.size();
  // gc belongs to the scene being reloaded, so it is not used after this call.
  gc->RestartScene();
  stepFrames(10);
  ASSERT_TRUE(session.Finish());
  rows = lines();
  // The old rows must still be there with new ones after them, so the restart may not begin the
  // file again. Ten more frames must add at least eight rows.
  EXPECT_GE(rows.size(), beforeRestart + 8) << "telemetry goes on after the restart";
  EXPECT_NEAR(x(rows.back()), first.x, 0.5f) << "back in the start car of the reloaded scene";
  std::filesystem::remove(file);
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
  // The games take turns frame by frame, so state shared between them would be disturbed in the
  // middle of a drive. Run one after another, they could each start from a fresh state and hide
  // it.
  for (int i = 0; i < 600; ++i)
    for (FreeDrive* fd : {&driven, &idle, &twin}) fd->rt.Frame(1 / 60.0f);

  std::vector<game::GameController*> controllers;
  for (FreeDrive* fd : {&driven, &idle, &twin}) {
    engine::Runtime& rt = fd->rt;
    game::GameController* gc = game::GameController::Instance(rt);
    ASSERT_NE(gc, nullptr);
    // The order of the loop fixes the indices used below: 0 is driven, 1 is idle, 2 is twin.
    controllers.push_back(gc);
    // Comparing addresses shows which runtime an object belongs to. Equal names or values would
    // prove nothing, as all three games load the same scene.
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
  // Exact equality is meant: the same input and the same steps must lead to the same arithmetic,
  // and a tolerance would let a small leak pass. The engine speed is compared too, because a
  // difference could sit in the drivetrain before it shows in the position.
  EXPECT_EQ(a.x, b.x);
  EXPECT_EQ(a.y, b.y);
  EXPECT_EQ(a.z, b.z);
  EXPECT_EQ(drivenCar->EngineRPM(), twinCar->EngineRPM());
  EXPECT_EQ(cap.Count(engine::LogLevel::Error), 0) << Errors(cap);
}

}  // namespace
}  // namespace content
