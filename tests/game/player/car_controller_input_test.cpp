/*
 * Feeds keys, pad, mouse and touches to a CarControllerInput and checks the driving values, camera
 * input and commands that come out. The fixture binds it to a car through a PlayerController,
 * which makes it that car's CarControl. A test hands a function to Frame; the Feed source runs it
 * during the frame's poll, so the new state is there when the component reads it in that frame.
 * What was pressed stays pressed over later frames until a test releases it. The last tests add a
 * GameController and reload a scene.
 */
#include "game/player/car_controller_input.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/input/input_source.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "game/ai/positioning_ai_control.h"
#include "game/player/game_controller.h"
#include "game/player/player_controller.h"
#include "game/vehicle/car_controller.h"
#include "game/vehicle/scripted_car_control.h"

namespace game {
namespace {

using engine::KeyCode;
using engine::SceneObject;

// Keys jump to their values at once here, so each table row reads in one frame.
constexpr const char* kAxes = R"({"axes": [
  {"name": "Horizontal", "negativeButton": "left", "positiveButton": "right", "sensitivity": 0},
  {"name": "Vertical", "negativeButton": "down", "positiveButton": "up", "sensitivity": 0},
  {"name": "Mouse X", "type": "mouse", "axis": 0, "sensitivity": 0.1},
  {"name": "Mouse Y", "type": "mouse", "axis": 1, "sensitivity": 0.1},
  {"name": "Steer", "type": "joystick", "axis": 0},
  {"name": "Acceleration", "type": "joystick", "axis": 5},
  {"name": "BrakeReverse", "type": "joystick", "axis": 4},
  {"name": "Pitch", "type": "joystick", "axis": 3},
  {"name": "DpadX", "negativeButton": "joystick button 13", "positiveButton": "joystick button 14", "sensitivity": 0},
  {"name": "DpadY", "negativeButton": "joystick button 12", "positiveButton": "joystick button 11", "sensitivity": 0},
  {"name": "HandBrake", "positiveButton": "joystick button 0"},
  {"name": "Boost", "positiveButton": "joystick button 2"},
  {"name": "EnterExit", "positiveButton": "joystick button 1"},
  {"name": "ResetCar", "positiveButton": "joystick button 3"},
  {"name": "RestoreCar", "positiveButton": "joystick button 4"},
  {"name": "ChangeView", "positiveButton": "joystick button 8"},
  {"name": "NextGear", "positiveButton": "joystick button 10"},
  {"name": "PrevGear", "positiveButton": "joystick button 9"},
  {"name": "SwitchLights", "positiveButton": "joystick button 7"},
  {"name": "SwitchLeftTurnLights", "positiveButton": "q"},
  {"name": "SwitchRightTurnLights", "positiveButton": "e"},
  {"name": "SwitchAlarm", "positiveButton": "x"},
  {"name": "ConnectTrailer", "positiveButton": "t"}
]})";

// Runs the test's feed at the next poll, then nothing until given another.
struct Feed : engine::InputSource {
  // Holds at most one function; setting it again before a poll replaces the one waiting.
  std::function<void(engine::Input&)> next;
  void Poll(engine::Runtime&, engine::Input& in) override {
    if (next) next(in);
    // Dropping the function keeps it from running twice, while the keys it pressed stay down in
    // the input.
    next = nullptr;
  }
};

class CarControllerInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    input = &rt.AddSystem(std::make_unique<engine::Input>());
    // The table must be in place before the bindings are looked up by name; a table that does not
    // parse ends the setup here.
    ASSERT_TRUE(input->LoadAxes(kAxes));
    feed = &input->AddSource(std::make_unique<Feed>());
    car = &rt.activeScene().CreateObject("Car").AddComponent<CarController>();
    SceneObject& root = rt.activeScene().CreateObject("Player");
    player = &root.AddComponent<PlayerController>();
    aggregator = &rt.activeScene().CreateObject("CarInput", &root.transform()).AddComponent<CarControllerInput>();
    // Listed before EnterInCar, because entering the car is what binds the objects in this list to
    // it.
    player->InitializeObjects.push_back(aggregator);
    player->EnterInCar(car);
    // Drops what the setup logged, so that a test counting errors sees only its own.
    cap.Clear();
  }

  // One frame with `f` fed at its start.
  void Frame(std::function<void(engine::Input&)> f = nullptr) {
    feed->next = std::move(f);
    rt.Frame(1 / 60.0f);
  }
  void ReleaseAll() {
    Frame([](engine::Input& in) { in.ReleaseAll(); });
  }

  // Declared before the runtime, so it is built first and destroyed after it, and messages from
  // the runtime's own teardown still fall in its lifetime.
  engine::LogCapture cap;
  engine::Runtime rt;
  // This and the pointers below are not owned here: the runtime's systems and scene hold the
  // objects.
  engine::Input* input = nullptr;
  Feed* feed = nullptr;
  CarController* car = nullptr;
  PlayerController* player = nullptr;
  CarControllerInput* aggregator = nullptr;
};

// The tables fill this by position, so the order of the fields must not change without them.
struct Values {
  float acceleration, brakeReverse, targetHorizontal, pitch;
  bool handBrake, boost;
};

void ExpectValues(const CarControllerInput& in, const Values& v) {
  EXPECT_FLOAT_EQ(in.Acceleration(), v.acceleration);
  EXPECT_FLOAT_EQ(in.BrakeReverse(), v.brakeReverse);
  // Compares the steering target, not Horizontal, which moves towards it over several frames and
  // would not be there after one.
  EXPECT_FLOAT_EQ(in.TargetHorizontal(), v.targetHorizontal);
  EXPECT_FLOAT_EQ(in.Pitch(), v.pitch);
  EXPECT_EQ(in.HandBrake(), v.handBrake);
  EXPECT_EQ(in.Boost(), v.boost);
}

TEST_F(CarControllerInputTest, BindingMakesItTheCarsDriverAndUnbindingHandsBack) {
  // The cast matters: the control is stored as its ICarControl part, so both sides are compared as
  // that type.
  EXPECT_EQ(car->CarControl.get(), static_cast<ICarControl*>(aggregator));
  player->Uninitialize();
  EXPECT_EQ(car->CarControl.get(), nullptr);
}

TEST_F(CarControllerInputTest, OnlyARouteDriverOrADriveFileKeepsItsCar) {
  // Chaser and Racer add nothing of their own; only their base class differs, and that decides who
  // keeps the car.
  struct Chaser : BaseAIControl {};  // an AI that follows no route
  struct Racer : PositioningAIControl {};
  // A driver that is neither an AI nor a ScriptedCarControl, so the player may take its car
  // although it is in charge.
  struct Scripted : engine::Component, ICarControl {
    float Acceleration() const override { return 1; }
    float BrakeReverse() const override { return 0; }
    float Horizontal() const override { return 0; }
    float Pitch() const override { return 0; }
    bool HandBrake() const override { return false; }
    bool Boost() const override { return false; }
  };
  enum class Driver { kNone, kScripted, kChaser, kRacer, kDriveFile };
  struct Case {
    const char* name;
    Driver driver;
    bool inCharge;  // the driver is the car's CarControl before the player binds
    bool keeps;     // and the car stays with it (or with none, for a driver yet to take over)
  };
  // The fifth row is the subtle one: the route driver is on the car but CarControl is still empty,
  // and the player must leave it empty instead of stepping in.
  for (const Case c : {Case{"no driver", Driver::kNone, false, false},
                       Case{"a scripted drive", Driver::kScripted, true, false},
                       Case{"an AI off any route", Driver::kChaser, true, false},
                       Case{"a route driver", Driver::kRacer, true, true},
                       Case{"a route driver before it first takes control", Driver::kRacer, false, true},
                       Case{"a drive file (--drive)", Driver::kDriveFile, true, true}}) {
    SCOPED_TRACE(c.name);
    SceneObject& o = rt.activeScene().CreateObject("OtherCar");
    CarController& other = o.AddComponent<CarController>();
    engine::Ref<ICarControl> driver;
    switch (c.driver) {
      case Driver::kNone: break;
      case Driver::kScripted: driver = engine::Ref<ICarControl>(&o.AddComponent<Scripted>()); break;
      case Driver::kChaser: driver = engine::Ref<ICarControl>(&o.AddComponent<Chaser>()); break;
      case Driver::kRacer: driver = engine::Ref<ICarControl>(&o.AddComponent<Racer>()); break;
      case Driver::kDriveFile: driver = engine::Ref<ICarControl>(&o.AddComponent<ScriptedCarControl>()); break;
    }
    // The component is on the car either way; this line alone decides whether it is already in
    // charge when the player binds.
    other.CarControl = c.inCharge ? driver : engine::Ref<ICarControl>();
    player->Initialize(&other);
    // Three outcomes: a kept driver stays, a route driver not yet in charge leaves null, and
    // otherwise the player's input takes over.
    ICarControl* expected = c.keeps ? (c.inCharge ? driver.get() : nullptr) : static_cast<ICarControl*>(aggregator);
    EXPECT_EQ(other.CarControl.get(), expected);
  }
}

TEST_F(CarControllerInputTest, KeyboardGivesTheSixValues) {
  struct Case {
    std::vector<KeyCode> held;
    Values expected;
  };
  // The fourth and fifth rows press two keys that must act side by side. The eighth presses both
  // pitch keys, where up wins and they do not cancel out.
  const Case cases[] = {
      {{KeyCode::UpArrow}, {1, 0, 0, 0, false, false}},
      {{KeyCode::DownArrow}, {0, 1, 0, 0, false, false}},
      {{}, {0, 0, 0, 0, false, false}},
      {{KeyCode::RightArrow, KeyCode::UpArrow}, {1, 0, 1, 0, false, false}},
      {{KeyCode::LeftArrow, KeyCode::Space}, {0, 0, -1, 0, true, false}},
      {{KeyCode::Keypad8}, {0, 0, 0, 1, false, false}},
      {{KeyCode::Keypad2}, {0, 0, 0, -1, false, false}},
      {{KeyCode::Keypad8, KeyCode::Keypad2}, {0, 0, 0, 1, false, false}},
      {{KeyCode::LeftAlt}, {0, 0, 0, 0, false, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.held.size()) + " keys, first " +
                 (c.held.empty() ? std::string("none") : engine::ToText(c.held[0])));
    // Keys of the row before are still down, as the feed only presses; without this frame they
    // would leak into the next row.
    ReleaseAll();
    Frame([&](engine::Input& in) {
      for (KeyCode k : c.held) in.SetKey(k, true);
    });
    ExpectValues(*aggregator, c.expected);
  }
}

TEST_F(CarControllerInputTest, GamePadAxesAndButtonsGiveTheSixValuesUnclamped) {
  // From here the values come from the named entries of the axis table, no longer from the fixed
  // keyboard keys.
  aggregator->UseBindingsFromInputManager = true;
  struct Case {
    int axis;  // -1: none
    float value;
    int button;  // -1: none
    Values expected;
  };
  // Each row moves one control, by the numbers in the table: axis 5 is Acceleration, 4
  // BrakeReverse, 0 Steer and 3 Pitch; button 0 is HandBrake and 2 Boost. Partial values such as
  // 0.7 must come through as they are.
  const Case cases[] = {
      {5, 0.7f, -1, {0.7f, 0, 0, 0, false, false}},   {4, 0.4f, -1, {0, 0.4f, 0, 0, false, false}},
      {0, -0.5f, -1, {0, 0, -0.5f, 0, false, false}}, {3, -1.0f, -1, {0, 0, 0, -1, false, false}},
      {-1, 0, 0, {0, 0, 0, 0, true, false}},          {-1, 0, 2, {0, 0, 0, 0, false, true}},
  };
  for (const Case& c : cases) {
    // Gives each row a number of its own in a failure message: axis 5 without a button is 499,
    // button 2 without an axis is -98.
    SCOPED_TRACE(c.axis * 100 + c.button);
    Frame([](engine::Input& in) {
      // Unplugging the pad and plugging it in again clears the axis or button set by the row
      // before.
      in.DisconnectPad(0);
      in.ConnectPad(0, "pad");
    });
    Frame([&](engine::Input& in) {
      if (c.axis >= 0) in.SetPadAxis(0, c.axis, c.value);
      if (c.button >= 0) in.SetPadButton(0, c.button, true);
    });
    ExpectValues(*aggregator, c.expected);
  }
}

TEST_F(CarControllerInputTest, SteeringFollowsItsTargetAtTheSlewRate) {
  // This sets only the target; Horizontal follows it as frames pass.
  aggregator->SetSteer(1.0f);
  Frame([](engine::Input& in) { in.BeginTouch(0, {10, 10}); });  // a finger keeps the keys from resetting it
  // One frame at 10 per second gives 10 / 60 = 0.167.
  EXPECT_NEAR(aggregator->Horizontal(), 10.0f / 60.0f, 1e-4f);
  // Five more frames make six, which is 0.1 s and just enough to go from 0 to 1.
  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_NEAR(aggregator->Horizontal(), 1.0f, 1e-4f) << "0 to full in 0.1 s at 10 per second";
}

TEST_F(CarControllerInputTest, WhileAFingerIsDownTheOnScreenValuesHoldAndKeysAreIgnored) {
  // The finger goes down in a frame before the values are set; otherwise the keyboard, with no key
  // held, would put them back to zero.
  Frame([](engine::Input& in) { in.BeginTouch(3, {50, 50}); });
  aggregator->SetAcceleration(0.6f);
  aggregator->SetBrakeReverse(0.2f);
  aggregator->SetPitch(-0.5f);
  aggregator->SetHandBrake(true);
  aggregator->SetBoost(true);
  // Without the finger this key would give acceleration 0 and brake 1, so the unchanged 0.6 and
  // 0.2 show that it is ignored.
  Frame([](engine::Input& in) { in.SetKey(KeyCode::DownArrow, true); });
  ExpectValues(*aggregator, {0.6f, 0.2f, 0, -0.5f, true, true});
}

TEST_F(CarControllerInputTest, HoldingTheMouseOnADesktopDoesNotFreezeTheThrottle) {
  Frame([](engine::Input& in) {
    // On a desktop a held mouse button must not count as a finger, which would freeze the values
    // as in the test above.
    in.SetMouseButton(0, true);
    in.SetKey(KeyCode::UpArrow, true);
  });
  EXPECT_FLOAT_EQ(aggregator->Acceleration(), 1.0f);
  Frame([](engine::Input& in) { in.SetKey(KeyCode::UpArrow, false); });
  EXPECT_FLOAT_EQ(aggregator->Acceleration(), 0.0f) << "released while the mouse button is still held";
}

TEST_F(CarControllerInputTest, MouseLookAndManualRotation) {
  aggregator->RotateCameraWithMousePressed = true;
  // The first position only gives the next one something to be measured from.
  Frame([](engine::Input& in) { in.SetMousePosition({100, 100}); });
  Frame([](engine::Input& in) {
    in.SetMouseButton(0, true);
    in.SetMousePosition({120, 90});
  });
  EXPECT_TRUE(aggregator->ManualCameraRotation());
  // The mouse moved by 20 and -10, and the table's sensitivity of 0.1 turns that into 2 and -1.
  EXPECT_NEAR(aggregator->ViewDelta().x, 2.0f, 1e-4f);
  EXPECT_NEAR(aggregator->ViewDelta().y, -1.0f, 1e-4f);
}

TEST_F(CarControllerInputTest, TheCameraFingerIsFollowedByItsIdNotItsIndex) {
  input->mobilePlatform = true;
  // The id is 7 although this is the only touch, so code that used the id as an index would read
  // the wrong touch.
  Frame([](engine::Input& in) { in.BeginTouch(7, {100, 100}); });
  EXPECT_EQ(aggregator->RotateTouchId(), 7);
  EXPECT_TRUE(aggregator->ManualCameraRotation());
  Frame([](engine::Input& in) { in.MoveTouch(7, {130, 95}); });
  // Finger movement comes through unscaled: 130 - 100 = 30 and 95 - 100 = -5.
  EXPECT_FLOAT_EQ(aggregator->ViewDelta().x, 30.0f) << "finger 7 is touch 0: an id is no index";
  EXPECT_FLOAT_EQ(aggregator->ViewDelta().y, -5.0f);

  // A second finger comes and the first one lifts: the second takes the camera over.
  Frame([](engine::Input& in) { in.BeginTouch(2, {300, 100}); });
  // A second finger does not take the camera while the first is still down.
  EXPECT_EQ(aggregator->RotateTouchId(), 7);
  Frame([](engine::Input& in) { in.EndTouch(7, {130, 95}); });
  // One more frame is given after the lift before the camera is expected to have changed fingers.
  Frame();
  EXPECT_EQ(aggregator->RotateTouchId(), 2);
  Frame([](engine::Input& in) { in.MoveTouch(2, {290, 100}); });
  // Measured from the second finger's own last place, 290 - 300 = -10; a distance between the two
  // fingers would make the view jump.
  EXPECT_FLOAT_EQ(aggregator->ViewDelta().x, -10.0f);

  Frame([](engine::Input& in) { in.EndTouch(2, {290, 100}); });
  Frame();
  // -1 stands for no finger, and manual rotation ends with it.
  EXPECT_EQ(aggregator->RotateTouchId(), -1);
  EXPECT_FALSE(aggregator->ManualCameraRotation());
}

TEST_F(CarControllerInputTest, CommandKeysRunTheirCommands) {
  int views = 0, lights = 0, resets = 0, exits = 0;
  std::vector<TurnsStates> signals;
  aggregator->OnChangeViewAction.Subscribe([&] { ++views; });
  aggregator->OnSwitchLightsAction.Subscribe([&] { ++lights; });
  aggregator->OnTurnSignalAction.Subscribe([&](TurnsStates s) { signals.push_back(s); });
  // The reset is counted at the car and the exit at the player, so those two commands are followed
  // to their effect and not just to the input component.
  car->BeforeResetVehicleAction.Subscribe([&] { ++resets; });
  player->OnExitAction.Subscribe([&](CarController*) { ++exits; });
  struct Case {
    KeyCode key;
    const int* counter;
  };
  // The rows carry pointers to the counters, so the value before and after the key press can be
  // read inside the loop.
  for (const Case& c : {Case{KeyCode::C, &views}, Case{KeyCode::L, &lights}, Case{KeyCode::R, &resets}}) {
    SCOPED_TRACE(engine::ToText(c.key));
    const int before = *c.counter;
    Frame([&](engine::Input& in) { in.SetKey(c.key, true); });
    Frame();  // held, not pressed again
    Frame([&](engine::Input& in) { in.SetKey(c.key, false); });
    EXPECT_EQ(*c.counter, before + 1);
  }
  for (KeyCode k : {KeyCode::Q, KeyCode::E, KeyCode::X}) {
    Frame([&](engine::Input& in) { in.SetKey(k, true); });
    Frame([&](engine::Input& in) { in.SetKey(k, false); });
  }
  EXPECT_EQ(signals, (std::vector<TurnsStates>{TurnsStates::Left, TurnsStates::Right, TurnsStates::Alarm}));

  // Comes last because leaving the car also ends the player's binding, and the other commands need
  // that binding.
  Frame([](engine::Input& in) { in.SetKey(KeyCode::F, true); });
  EXPECT_EQ(exits, 1) << "F leaves the car";
  EXPECT_FALSE(player->IsInitialized());
}

TEST_F(CarControllerInputTest, ADpadHeldRightSignalsRightOnce) {
  aggregator->UseBindingsFromInputManager = true;
  // Signals are collected in a list, so both a repeat and a wrong order would show.
  std::vector<TurnsStates> signals;
  aggregator->OnTurnSignalAction.Subscribe([&](TurnsStates s) { signals.push_back(s); });
  Frame([](engine::Input& in) { in.ConnectPad(0, "pad"); });
  // Buttons 14 and 13 are the positive and negative ends of DpadX in the table, so a press moves
  // the axis at once to 1 or -1.
  Frame([](engine::Input& in) { in.SetPadButton(0, 14, true); });
  // The axis stays at 1 through these frames and must not signal again.
  for (int i = 0; i < 10; ++i) Frame();
  // Returning to the middle must not signal either: the list below has just one entry for each
  // press.
  Frame([](engine::Input& in) { in.SetPadButton(0, 14, false); });
  Frame([](engine::Input& in) { in.SetPadButton(0, 13, true); });
  EXPECT_EQ(signals, (std::vector<TurnsStates>{TurnsStates::Right, TurnsStates::Left}));
  EXPECT_EQ(cap.Count(engine::LogLevel::Error), 0) << "every binding name is in the table";
}

// The development shortcuts act only while a GameController exists.
TEST_F(CarControllerInputTest, ShortcutsDriveTheGameController) {
  // Each press takes two frames, so that pressing the same key twice gives two separate key-downs.
  auto press = [&](KeyCode k) {
    Frame([&](engine::Input& in) { in.SetKey(k, true); });
    Frame([&](engine::Input& in) { in.SetKey(k, false); });
  };
  press(KeyCode::Equals);
  EXPECT_FLOAT_EQ(rt.time().timeScale(), 1.0f) << "no GameController: nothing";

  CarController& second = rt.activeScene().CreateObject("Car2").AddComponent<CarController>();
  GameController& gc = rt.activeScene().CreateObject("GC").AddComponent<GameController>();
  gc.SetPlayerCar1(car);
  // The controller needs a frame to take up the car it was given and find its player, on which the
  // shortcuts below depend.
  Frame();
  ASSERT_EQ(gc.Player1(), player);
  press(KeyCode::Equals);
  // One press adds 0.1. Two presses of Minus then take off 0.2, from 1.1 to 0.9.
  EXPECT_NEAR(rt.time().timeScale(), 1.1f, 1e-5f);
  press(KeyCode::Minus);
  press(KeyCode::Minus);
  EXPECT_NEAR(rt.time().timeScale(), 0.9f, 1e-5f);
  // Back to normal speed before the car is switched.
  rt.time().setTimeScale(1.0f);

  press(KeyCode::N);
  // The switch must reach three places: the controller's current car, the vehicle the input is
  // bound to, and the new car's CarControl.
  EXPECT_EQ(gc.PlayerCar1(), &second);
  EXPECT_EQ(aggregator->Vehicle(), &second);
  EXPECT_EQ(second.CarControl.get(), static_cast<ICarControl*>(aggregator));
}

TEST_F(CarControllerInputTest, RestartKeyReloadsTheScene) {
  int builds = 0;
  // The builder runs again for each load of the scene, so its counter tells a reload from a scene
  // that merely stayed.
  rt.scenes().Add(5, "level", [&builds](engine::Scene& s) {
    ++builds;
    s.CreateObject("GC").AddComponent<GameController>();
    s.CreateObject("Car").AddComponent<CarController>();
  });
  ASSERT_TRUE(rt.LoadScene(5));
  Frame();
  ASSERT_EQ(builds, 1);
  // The player object is the scene's one now; give it keys of its own.
  SceneObject& root = rt.activeScene().CreateObject("Player");
  auto& p = root.AddComponent<PlayerController>();
  auto& in = root.AddComponent<CarControllerInput>();
  p.InitializeObjects.push_back(&in);
  // Binds by hand to the car that the builder made, since nothing in the new scene has bound this
  // player yet.
  p.Initialize(rt.activeScene().FindFirst<CarController>());
  Frame([](engine::Input& i) { i.SetKey(KeyCode::F3, true); });
  // The key only asks for the reload; a further frame is given for it to be carried out.
  Frame();
  // One build for the first load and one for the restart; a third would mean that the held key
  // reloaded again.
  EXPECT_EQ(builds, 2);
}

}  // namespace
}  // namespace game
