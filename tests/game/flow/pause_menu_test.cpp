/*
 * Drives the pause menu through a real runtime, with scripted key presses in place of a keyboard
 * or pad. Each press goes through the input axes and a frame before the menu reacts, and the tests
 * then look at what the pause touches: time scale, a playing sound, the player's car input, the
 * label colours and the quit request. Button clicks skip the input path and call the entry
 * directly. The menu starts closed in every test, so most begin by pressing Escape.
 */
#include "game/flow/pause_menu.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/input/input_source.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/player/car_controller_input.h"
#include "game/vehicle/car_controller.h"

namespace game {
namespace {

using engine::KeyCode;
using Entry = PauseMenu::Entry;

// An axis listed twice answers to both its key and its pad button. Escape sits on Pause and on
// Cancel, so one key both opens and closes the menu, while pad button 6 is only on Pause and
// button 1 only on Cancel. On DpadY, button 12 is the negative side and moves the selection down;
// button 11 moves it up.
constexpr const char* kAxes = R"({"axes": [
  {"name": "Pause", "positiveButton": "escape"},
  {"name": "Pause", "positiveButton": "joystick button 6"},
  {"name": "Cancel", "positiveButton": "escape"},
  {"name": "Cancel", "positiveButton": "joystick button 1"},
  {"name": "Submit", "positiveButton": "return"},
  {"name": "Submit", "positiveButton": "joystick button 0"},
  {"name": "DpadY", "negativeButton": "joystick button 12", "positiveButton": "joystick button 11", "sensitivity": 0}
]})";

// Presses the keys at the next poll and releases them at the one after.
struct Taps : engine::InputSource {
  // next holds the keys for the coming poll, held those pressed at the last one and due for
  // release.
  std::vector<KeyCode> next, held;
  void Poll(engine::Runtime&, engine::Input& in) override {
    // Releases come before presses, so a key that is in both lists ends the poll held down.
    for (KeyCode k : held) in.SetKey(k, false);
    held = next;
    for (KeyCode k : next) in.SetKey(k, true);
    // Without this the same keys would be pressed again at every later poll.
    next.clear();
  }
};

class PauseMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Input& input = rt.AddSystem(std::make_unique<engine::Input>());
    rt.AddSystem(std::make_unique<engine::AudioSystem>());
    ASSERT_TRUE(input.LoadAxes(kAxes));
    // The input system owns the source; taps is a plain pointer kept to queue keys, valid as long
    // as that system lives.
    taps = &input.AddSource(std::make_unique<Taps>());
    engine::Scene& s = rt.activeScene();
    auto& car = s.CreateObject("Car").AddComponent<CarController>();
    playerInput = &s.CreateObject("CarInput").AddComponent<CarControllerInput>();
    playerInput->Initialize(&car);
    // The menu component sits on the root and not on Panel, so hiding Panel does not switch off
    // the object that has to notice the next press.
    engine::SceneObject& root = s.CreateObject("Ui");
    engine::SceneObject& panel = s.CreateObject("Panel", &root.transform());
    engine::SceneObject& controls = s.CreateObject("Controls", &root.transform());
    engine::SceneObject& sound = s.CreateObject("Engine");
    engine = &sound.AddComponent<engine::AudioSource>();
    engine->clip = engine::AudioClip::FromSamples(std::vector<float>(4800, 0.1f), 1, 48000, "tone");
    // The clip is only 4800 samples at 48000 per second, a tenth of a second. Looping keeps it
    // playing for as long as a test runs.
    engine->loop = true;
    engine->Play();
    menu = &root.AddComponent<PauseMenu>();
    menu->Panel = &panel;
    menu->ControlsPanel = &controls;
    // Buttons and labels are added in the order of Entry, because the tests use an Entry's value
    // as the index into both lists.
    for (int i = 0; i < PauseMenu::kEntryCount; ++i) {
      engine::SceneObject& o = s.CreateObject("Entry", &panel.transform());
      menu->Buttons.push_back(&o.AddComponent<engine::Button>());
      menu->Labels.push_back(&o.AddComponent<engine::Text>());
    }
    // Gives the menu one frame to start before a test presses anything.
    rt.Frame(1 / 60.0f);
  }

  // Keys in one call go down together, so a sequence needs one call per key. The second frame
  // releases them; without it, pressing the same key twice in a row would not count as a new
  // press.
  void Press(std::vector<KeyCode> keys) {
    taps->next = std::move(keys);
    rt.Frame(1 / 60.0f);
    rt.Frame(1 / 60.0f);  // the release
  }

  // Declared before the runtime, so it is built first and destroyed last and covers the runtime's
  // whole life.
  engine::LogCapture log;
  engine::Runtime rt;
  Taps* taps = nullptr;
  CarControllerInput* playerInput = nullptr;
  engine::AudioSource* engine = nullptr;
  PauseMenu* menu = nullptr;
};

TEST_F(PauseMenuTest, PauseStopsTimeSoundAndThePlayersInputAndResumeGivesThemBack) {
  // A scale other than 1 tells restoring the earlier value apart from resetting to normal speed.
  rt.time().setTimeScale(0.5f);
  Press({KeyCode::Escape});
  ASSERT_TRUE(menu->IsOpen());
  EXPECT_TRUE(menu->Panel->activeSelf());
  EXPECT_EQ(rt.time().timeScale(), 0.0f);
  EXPECT_TRUE(engine->isPaused());
  EXPECT_FALSE(playerInput->enabled()) << "keys pressed on the panel must not drive the car";
  EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "pause: opened"));

  Press({KeyCode::Escape});
  EXPECT_FALSE(menu->IsOpen());
  EXPECT_FALSE(menu->Panel->activeSelf());
  EXPECT_EQ(rt.time().timeScale(), 0.5f) << "the time scale from before the pause";
  EXPECT_FALSE(engine->isPaused());
  EXPECT_TRUE(playerInput->enabled());
  EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "pause: resumed"));
}

TEST_F(PauseMenuTest, PadStartOpensAndPadBCloses) {
  Press({KeyCode::JoystickButton6});
  ASSERT_TRUE(menu->IsOpen());
  Press({KeyCode::JoystickButton1});
  EXPECT_FALSE(menu->IsOpen());
}

// Where the keys and the d-pad put the selection, from Resume.
struct NavigationCase {
  const char* name;
  // Each inner list is one Press, that is, keys that go down together.
  std::vector<std::vector<KeyCode>> presses;
  Entry selected;
};

class PauseMenuNavigation : public PauseMenuTest, public ::testing::WithParamInterface<NavigationCase> {};

TEST_P(PauseMenuNavigation, MovesTheSelectionAndWraps) {
  Press({KeyCode::Escape});
  for (const auto& keys : GetParam().presses) Press(keys);
  EXPECT_EQ(menu->Selected(), GetParam().selected);
  EXPECT_TRUE(menu->IsOpen());
  // Checks every label, so the old selection must lose its colour when the new one gains it.
  for (int i = 0; i < PauseMenu::kEntryCount; ++i)
    EXPECT_EQ(menu->Labels[static_cast<size_t>(i)]->color, i == static_cast<int>(GetParam().selected)
                                                                ? menu->SelectedLabelColor
                                                                : menu->NormalLabelColor);
}

// The entries run Resume, Restart, Controls, Quit. Four steps down go 1, 2, 3 and back to 0, and
// one step up from 0 lands on 3. The case names become test names, so they may hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, PauseMenuNavigation,
    ::testing::Values(NavigationCase{"Opens_on_resume", {}, Entry::Resume},
                      NavigationCase{"Down_once", {{KeyCode::DownArrow}}, Entry::Restart},
                      NavigationCase{"S_twice", {{KeyCode::S}, {KeyCode::S}}, Entry::Controls},
                      NavigationCase{"Up_wraps_to_quit", {{KeyCode::UpArrow}}, Entry::Quit},
                      NavigationCase{"Down_four_times_wraps",
                                     {{KeyCode::DownArrow}, {KeyCode::DownArrow}, {KeyCode::DownArrow}, {KeyCode::DownArrow}},
                                     Entry::Resume},
                      NavigationCase{"Dpad_down", {{KeyCode::JoystickButton12}}, Entry::Restart},
                      NavigationCase{"Dpad_up", {{KeyCode::JoystickButton11}}, Entry::Quit}),
    [](const ::testing::TestParamInfo<NavigationCase>& info) { return std::string(info.param.name); });

TEST_F(PauseMenuTest, ReturnOnQuitAsksTheRuntimeToQuit) {
  Press({KeyCode::Escape});
  // One step up from Resume wraps to Quit.
  Press({KeyCode::UpArrow});
  Press({KeyCode::Return});
  EXPECT_TRUE(rt.quitRequested());
  EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "pause: quit"));
}

TEST_F(PauseMenuTest, ControlsShowTheKeyListUntilEscapeWhichDoesNotResume) {
  Press({KeyCode::Escape});
  // Two steps down from Resume reach Controls.
  Press({KeyCode::DownArrow});
  Press({KeyCode::DownArrow});
  Press({KeyCode::Return});
  ASSERT_TRUE(menu->ShowsControls());
  EXPECT_TRUE(menu->ControlsPanel->activeSelf());
  Press({KeyCode::Escape});
  EXPECT_FALSE(menu->ShowsControls());
  EXPECT_FALSE(menu->ControlsPanel->activeSelf());
  EXPECT_TRUE(menu->IsOpen()) << "Escape leaves the key list, not the pause";
}

TEST_F(PauseMenuTest, AClickOnAnEntryActsLikeItsKey) {
  Press({KeyCode::Escape});
  // Acts on the entry itself, whatever the keys have selected.
  menu->Buttons[static_cast<size_t>(Entry::Resume)]->Press();
  EXPECT_FALSE(menu->IsOpen());
  EXPECT_EQ(rt.time().timeScale(), 1.0f);
}

TEST_F(PauseMenuTest, EntriesDoNothingWhileClosed) {
  // The menu has not been opened here, so a press that reaches the button must still have no
  // effect.
  menu->Buttons[static_cast<size_t>(Entry::Quit)]->Press();
  EXPECT_FALSE(rt.quitRequested());
}

}  // namespace
}  // namespace game
