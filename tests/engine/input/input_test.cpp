// The input service: key edges, axis smoothing, pads, touches, the axis table and scripted timelines.
#include "engine/input/input.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "engine/core/log.h"
#include "engine/input/pointer_sampling.h"
#include "engine/input/scripted_input_source.h"
#include "engine/run/runtime.h"

namespace engine {
namespace {

// A power of two, so sums of frame times are exact.
constexpr float kDt = 0.0625f;

// Runs one callback per frame inside Poll, like a device would.
struct FeedSource : InputSource {
  // Holds the callback for the coming frame. It is empty when that frame has no events to deliver.
  std::function<void(Input&)> next;
  void Poll(Runtime&, Input& input) override {
    if (!next) return;
    // The callback is moved out and the slot cleared before the call, because a moved-from
    // std::function is left in an unspecified state. Without the reset, a later frame could run
    // stale events again.
    auto f = std::move(next);
    next = nullptr;
    f(input);
  }
};

// Tests queue events with Frame, which advances the runtime by one fixed step, and then read the
// state the Input service shows for that frame. Nothing reaches the service between frames, so
// checks after a Frame call describe exactly that frame.
class InputTest : public ::testing::Test {
 protected:
  // With no argument the callback is empty and FeedSource::Poll returns early, so time passes
  // without new events. The callback runs before this returns, which is why callers may capture
  // locals by reference.
  void Frame(std::function<void(Input&)> events = {}) {
    feed.next = std::move(events);
    rt.Frame(kDt);
  }
  // The script joins the fixture's feed as a second source and plays in step with Frame. A failed
  // load is recorded here but does not stop the test, so later checks may then fail as a
  // consequence.
  ScriptedInputSource& Script(std::string_view json) {
    auto& s = input.AddSource(std::make_unique<ScriptedInputSource>());
    EXPECT_TRUE(s.Load(json));
    return s;
  }

  // Declaration order matters: the runtime has to exist before the service is added to it, and the
  // service before the feed is added to that. The two references point at objects handed over
  // through unique_ptr.
  Runtime rt;
  Input& input = rt.AddSystem(std::make_unique<Input>());
  FeedSource& feed = input.AddSource(std::make_unique<FeedSource>());
};

InputAxis KeyAxis(float sensitivity, float gravity, bool snap, bool invert = false) {
  InputAxis a;
  a.name = "Steer";
  a.negativeButton = KeyCode::LeftArrow;
  a.positiveButton = KeyCode::RightArrow;
  a.altNegativeButton = KeyCode::A;
  a.altPositiveButton = KeyCode::D;
  a.sensitivity = sensitivity;
  a.gravity = gravity;
  a.snap = snap;
  a.invert = invert;
  return a;
}

// joyNum counts pads from one while pad slots count from zero, so joyNum 2 reads slot 1.
// Sensitivity, gravity and snap stay at their defaults.
InputAxis PadAxis(int axis, float dead, int joyNum = 0) {
  InputAxis a;
  a.name = "Steer";
  a.type = AxisType::JoystickAxis;
  a.axis = axis;
  a.dead = dead;
  a.joyNum = joyNum;
  return a;
}

TEST(KeyNames, EveryKeyReadsBackFromItsName) {
  // Value 0 is left out. An empty name must stop the test at once, since it would read back as
  // None and hide which code lacks a name.
  for (int i = 1; i < kKeyCodeCount; ++i) {
    const KeyCode k = static_cast<KeyCode>(i);
    ASSERT_FALSE(KeyName(k).empty()) << i;
    EXPECT_EQ(KeyFromName(KeyName(k)), k) << KeyName(k);
  }
  // Lookup ignores surrounding spaces and letter case.
  EXPECT_EQ(KeyFromName(" Left Shift "), KeyCode::LeftShift);
  EXPECT_EQ(KeyFromName("joystick button 19"), KeyCode::JoystickButton19);
  EXPECT_EQ(KeyFromName("[8]"), KeyCode::Keypad8);
  // An empty name is a valid answer, None, while an unknown name gives nullopt. Loaders need the
  // difference to tell an unbound key from a misspelled one.
  EXPECT_EQ(KeyFromName(""), KeyCode::None);
  EXPECT_EQ(KeyFromName("joystick button 20"), std::nullopt);
  EXPECT_EQ(KeyFromName("lefft"), std::nullopt);
}

TEST_F(InputTest, KeyDownAndUpLastExactlyOneFrame) {
  Frame([](Input& in) { in.SetKey(KeyCode::Space, true); });
  EXPECT_TRUE(input.GetKeyDown(KeyCode::Space));
  EXPECT_TRUE(input.GetKey(KeyCode::Space));
  EXPECT_TRUE(input.anyKeyDown());
  Frame([](Input& in) { in.SetKey(KeyCode::Space, true); });  // a key repeat is not a new press
  EXPECT_FALSE(input.GetKeyDown(KeyCode::Space));
  EXPECT_TRUE(input.GetKey(KeyCode::Space));
  Frame([](Input& in) { in.SetKey(KeyCode::Space, false); });
  EXPECT_TRUE(input.GetKeyUp(KeyCode::Space));
  EXPECT_FALSE(input.GetKey(KeyCode::Space));
  Frame();
  // Nothing was sent this frame, so the release edge has to expire by itself.
  EXPECT_FALSE(input.GetKeyUp(KeyCode::Space));
  EXPECT_FALSE(input.anyKey());

  // Pressed and released within one frame: both edges show, for that frame only.
  Frame([](Input& in) {
    in.SetKey(KeyCode::Return, true);
    in.SetKey(KeyCode::Return, false);
  });
  EXPECT_TRUE(input.GetKeyDown(KeyCode::Return));
  EXPECT_TRUE(input.GetKeyUp(KeyCode::Return));
  // The edges are recorded apart from the held state: after a press and a release in one frame the
  // key is up, yet both edges are still readable.
  EXPECT_FALSE(input.GetKey(KeyCode::Return));
  Frame();
  EXPECT_FALSE(input.GetKeyDown(KeyCode::Return));
}

TEST_F(InputTest, EdgesHoldForEveryPhysicsStepOfTheFrame) {
  struct Watcher : Component {
    Input* input = nullptr;
    int downSteps = 0;
    // Adds one for a step that sees the edge and zero otherwise, so the total counts physics steps
    // rather than frames.
    void OnStep() override { downSteps += input->GetKeyDown(KeyCode::Space); }
  };
  Watcher& w = rt.activeScene().CreateObject("W").AddComponent<Watcher>();
  w.input = &input;
  Frame([](Input& in) { in.SetKey(KeyCode::Space, true); });  // 0.0625 s: three steps of 0.02
  EXPECT_EQ(w.downSteps, 3);
  // The first frame used 0.06 s of its 0.0625 s and left 0.0025 s over. This one has 0.065 s,
  // enough for three more steps, and none of them may see the old edge.
  Frame();
  EXPECT_EQ(w.downSteps, 3);
}

// R right held, L left held, B both, . neither; one letter per frame.
TEST_F(InputTest, KeyAxisEasesAtSensitivityReturnsAtGravityAndSnaps) {
  struct Case {
    const char* what;
    InputAxis axis;
    // Must be as long as values, because the loop uses one index for both.
    const char* keys;
    std::vector<float> values;  // after each frame
  };
  // A frame eases by 4 x 0.0625 = 0.25 towards a held key and falls back by 2 x 0.0625 = 0.125.
  // Reversing from 1 without snap gives 1 - 0.25 = 0.75; with snap the value first drops to 0 and
  // so reads -0.25. Holding both keys counts as holding neither, so gravity applies: 1 - 0.125 =
  // 0.875. A rate of zero means no easing at all, not no movement.
  const Case cases[] = {
      {"eases in at 4/s", KeyAxis(4, 2, false), "RRRRR", {0.25f, 0.5f, 0.75f, 1, 1}},
      {"returns at 2/s", KeyAxis(4, 2, false), "RRRR...", {0.25f, 0.5f, 0.75f, 1, 0.875f, 0.75f, 0.625f}},
      {"reversal without snap", KeyAxis(4, 2, false), "RRRRL", {0.25f, 0.5f, 0.75f, 1, 0.75f}},
      {"reversal with snap", KeyAxis(4, 2, true), "RRRRLL", {0.25f, 0.5f, 0.75f, 1, -0.25f, -0.5f}},
      {"both directions cancel", KeyAxis(4, 2, true), "RRRRB", {0.25f, 0.5f, 0.75f, 1, 0.875f}},
      {"no gravity drops at once", KeyAxis(4, 0, false), "RR.", {0.25f, 0.5f, 0}},
      {"no sensitivity jumps at once", KeyAxis(0, 2, false), "RL", {1, -1}},
      {"inverted", KeyAxis(4, 2, false, true), "RR", {-0.25f, -0.5f}},
  };
  for (const Case& c : cases) {
    // Setting the table again has to restart the eased value from 0. The idle frame below could
    // not do it alone: at gravity 2 it would only take a leftover 1 down to 0.875, and the next
    // case expects 0.25 after its first press.
    input.SetAxes({c.axis});
    // Lets go of keys the previous case ended on, so its last letter does not leak into this one.
    Frame([](Input& in) { in.ReleaseAll(); });
    const std::string keys = c.keys;
    for (size_t f = 0; f < keys.size(); ++f) {
      const char k = keys[f];
      Frame([k](Input& in) {
        // The right direction uses the main key and the left one the alternative, so both kinds of
        // binding are covered. Both states are set anew in each frame, which turns a change of
        // letter into a press or a release.
        in.SetKey(KeyCode::RightArrow, k == 'R' || k == 'B');
        in.SetKey(KeyCode::A, k == 'L' || k == 'B');  // the alternative negative key
      });
      EXPECT_FLOAT_EQ(input.GetAxis("Steer"), c.values[f]) << c.what << ", frame " << f + 1;
      // The raw value skips easing and is -1, 0 or 1 from the first frame on, but it still honours
      // invert.
      const float raw = (k == 'R' ? 1.0f : k == 'L' ? -1.0f : 0.0f) * (c.axis.invert ? -1 : 1);
      EXPECT_EQ(input.GetAxisRaw("Steer"), raw) << c.what << ", frame " << f + 1;
    }
  }
}

TEST_F(InputTest, PadAxesApplyTheDeadZoneAndRescale) {
  struct Case {
    float stick;
    float expected;
  };
  // Values up to and including the dead zone read 0, and the rest is stretched over the full range
  // so that there is no jump at the edge: (0.6 - 0.2) / (1 - 0.2) = 0.5, and a full stick still
  // gives 1.
  const Case cases[] = {{0.1f, 0}, {0.2f, 0}, {-0.2f, 0}, {0.6f, 0.5f}, {-0.6f, -0.5f}, {1, 1}, {-1, -1}};
  input.SetAxes({PadAxis(0, 0.2f)});
  Frame([](Input& in) { in.ConnectPad(0, "Pad"); });
  for (const Case& c : cases) {
    Frame([&](Input& in) { in.SetPadAxis(0, 0, c.stick); });
    EXPECT_NEAR(input.GetAxis("Steer"), c.expected, 1e-6f) << c.stick;
    // A pad axis is not eased, so the raw and the normal value agree in the same frame, and both
    // have the dead zone applied.
    EXPECT_NEAR(input.GetAxisRaw("Steer"), c.expected, 1e-6f) << c.stick;
    EXPECT_FLOAT_EQ(input.GetPadAxis(0, 0), c.stick) << "the pad itself reads without dead zone";
  }
}

TEST_F(InputTest, EntriesSharingANameReadTheStrongestAndJoyNumPicksThePad) {
  // Three entries share one name: keys, axis 0 of a pad with joyNum left at 0, and axis 1 of the
  // pad in slot 1.
  input.SetAxes({KeyAxis(4, 2, false), PadAxis(0, 0), PadAxis(1, 0, /*joyNum=*/2)});
  Frame([](Input& in) {
    in.ConnectPad(0, "First");
    in.ConnectPad(1, "Second");
    in.SetKey(KeyCode::D, true);
    in.SetPadAxis(0, 0, -0.5f);
    in.SetPadAxis(0, 1, 0.9f);  // pad 0's axis 1 is not bound: the third entry reads pad slot 1 only
    in.SetPadAxis(1, 1, 0.1f);
  });
  // The entry with the largest magnitude wins and keeps its sign. After one frame the candidates
  // are 0.25 from the keys, -0.5 and 0.1; they are not added up.
  EXPECT_FLOAT_EQ(input.GetAxis("Steer"), -0.5f) << "pad -0.5 beats keys at 0.25";
  // Three more frames take the held key from 0.25 through 0.5 and 0.75 to 1, while the pad keeps
  // its last reported -0.5.
  Frame();
  Frame();
  Frame();
  EXPECT_FLOAT_EQ(input.GetAxis("Steer"), 1) << "keys at 1 beat the pad";
  EXPECT_FLOAT_EQ(input.GetAxisRaw("Steer"), 1);
  // Slots do not shift when a pad leaves: the count falls to 1 although the remaining pad is in
  // slot 1. Code that walks pads must therefore test padConnected rather than loop up to padCount.
  Frame([](Input& in) { in.DisconnectPad(0); });
  EXPECT_FALSE(input.padConnected(0));
  EXPECT_EQ(input.padCount(), 1);
  EXPECT_FLOAT_EQ(input.GetPadAxis(0, 0), 0);
}

TEST_F(InputTest, NamedButtonsFollowTheirPositiveButtons) {
  InputAxis fire;
  fire.name = "Fire1";
  fire.positiveButton = KeyCode::LeftControl;
  fire.altPositiveButton = KeyCode::Mouse0;
  InputAxis padFire;
  padFire.name = "Fire1";
  padFire.positiveButton = KeyCode::JoystickButton0;
  padFire.joyNum = 2;  // only the pad in slot 1
  input.SetAxes({fire, padFire});

  // A mouse button is also a key code, so one event shows up through the named button, the key and
  // the mouse button queries alike.
  Frame([](Input& in) { in.SetMouseButton(0, true); });
  EXPECT_TRUE(input.GetButtonDown("Fire1"));
  EXPECT_TRUE(input.GetButton("Fire1"));
  EXPECT_TRUE(input.GetKey(KeyCode::Mouse0));
  EXPECT_TRUE(input.GetMouseButtonDown(0));
  Frame();
  EXPECT_FALSE(input.GetButtonDown("Fire1"));
  Frame([](Input& in) { in.SetMouseButton(0, false); });
  EXPECT_TRUE(input.GetButtonUp("Fire1"));
  EXPECT_FALSE(input.GetButton("Fire1"));

  Frame([](Input& in) {
    in.ConnectPad(0, "First");
    in.ConnectPad(1, "Second");
    in.SetPadButton(0, 0, true);
  });
  EXPECT_FALSE(input.GetButton("Fire1")) << "pad slot 0 is not the one bound";
  EXPECT_TRUE(input.GetKeyDown(KeyCode::JoystickButton0)) << "the key code means any pad";
  // The first pad still holds its button from the frame before. The key code combines all pads and
  // was already down, so it gets no new edge, while slot 1 and the entry bound to it do.
  Frame([](Input& in) { in.SetPadButton(1, 0, true); });
  EXPECT_TRUE(input.GetButtonDown("Fire1"));
  EXPECT_TRUE(input.GetPadButtonDown(1, 0));
  EXPECT_FALSE(input.GetKeyDown(KeyCode::JoystickButton0)) << "already held on another pad";
}

TEST_F(InputTest, UnknownNamesLogOneErrorEachAndReadNothing) {
  input.SetAxes({KeyAxis(4, 2, false)});
  LogCapture cap;
  Frame();
  // Nine lookups through three different methods, spread over several frames, must share a single
  // error. The report is remembered per name, not per call, method or frame.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(input.GetAxis("Nitro"), 0);
    EXPECT_EQ(input.GetAxisRaw("Nitro"), 0);
    EXPECT_FALSE(input.GetButtonDown("Nitro"));
    Frame();
  }
  EXPECT_EQ(cap.Count(LogLevel::Error), 1);
  EXPECT_TRUE(cap.Contains(LogLevel::Error, "'Nitro'"));
  // A second unknown name earns its own error, and the known name below adds none.
  EXPECT_FALSE(input.GetButton("Brake"));
  EXPECT_EQ(cap.Count(LogLevel::Error), 2);
  EXPECT_EQ(input.GetAxis("Steer"), 0);
  EXPECT_EQ(cap.Count(LogLevel::Error), 2);
}

TEST_F(InputTest, MouseMovesScrollsAndCanPoseAsAFinger) {
  InputAxis mouseX;
  mouseX.name = "Mouse X";
  mouseX.type = AxisType::MouseMovement;
  mouseX.sensitivity = 0.1f;
  // Copied from mouseX, so the wheel has the same type and sensitivity. Axis 2 selects the scroll
  // wheel, while the default axis reads sideways movement.
  InputAxis wheel = mouseX;
  wheel.name = "Mouse ScrollWheel";
  wheel.axis = 2;
  input.SetAxes({mouseX, wheel});
  input.simulateTouchWithMouse = true;

  // Without a special case for the first position, the pointer would seem to leap from the origin
  // to (100, 50) and swing any axis bound to it.
  Frame([](Input& in) { in.SetMousePosition({100, 50}); });
  EXPECT_EQ(input.mouseDelta(), Vector2::Zero()) << "the first position is no movement";
  Frame([](Input& in) {
    // Several moves in one frame add up: from (100, 50) to (130, 60) gives (30, 10), not just the
    // last hop of (20, 10).
    in.SetMousePosition({110, 50});
    in.SetMousePosition({130, 60});
    in.AddScroll({0, 1});
  });
  EXPECT_EQ(input.mousePosition(), Vector2(130, 60));
  EXPECT_EQ(input.mouseDelta(), Vector2(30, 10));
  // Movement is multiplied by sensitivity alone, 30 x 0.1 = 3. It is neither scaled by frame time
  // nor clamped to 1.
  EXPECT_FLOAT_EQ(input.GetAxis("Mouse X"), 3);
  EXPECT_FLOAT_EQ(input.GetAxis("Mouse ScrollWheel"), 0.1f);
  EXPECT_EQ(input.touchCount(), 0) << "no finger without the button";

  Frame([](Input& in) { in.SetMouseButton(0, true); });
  ASSERT_EQ(input.touchCount(), 1);
  EXPECT_EQ(input.GetTouch(0).fingerId, Input::kMouseFingerId);
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Began);
  Frame([](Input& in) { in.SetMousePosition({140, 60}); });
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Moved);
  EXPECT_EQ(input.GetTouch(0).deltaPosition, Vector2(10, 0));
  // Scroll belongs to the frame in which it was reported and is cleared afterwards.
  EXPECT_EQ(input.mouseScrollDelta(), Vector2::Zero());
  Frame([](Input& in) { in.SetMouseButton(0, false); });
  // The finger stays listed for the frame in which it ends, so readers can see the release before
  // it goes.
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Ended);
  Frame();
  EXPECT_EQ(input.touchCount(), 0);
}

TEST_F(InputTest, PointersForTheUiListTheMouseOnceAndDropCanceledFingers) {
  input.simulateTouchWithMouse = true;
  // Writes each pointer as its id followed by p for pressed, h for held and r for released, so one
  // string checks membership, order and state together.
  auto ids = [&] {
    std::string out;
    for (const PointerSample& p : SamplePointers(input).pointers)
      out += std::to_string(p.id) + (p.pressed ? "p" : "") + (p.held ? "h" : "") + (p.released ? "r" : "") + " ";
    return out;
  };
  Frame();
  EXPECT_EQ(ids(), "") << "no mouse until it reports a position";
  Frame([](Input& in) {
    in.SetMousePosition({5, 5});
    in.SetMouseButton(0, true);
    in.BeginTouch(0, {1, 1});
    in.BeginTouch(1, {2, 2});
  });
  EXPECT_EQ(ids(), "-1ph 0ph 1ph ") << "the mouse's own finger is not listed twice";
  // An ended finger is listed once more as released, but a canceled one disappears without a
  // release, so the UI cannot mistake the cancel for a completed tap.
  Frame([](Input& in) {
    in.EndTouch(0, {1, 1});
    in.CancelTouch(1);
  });
  EXPECT_EQ(ids(), "-1h 0r ");
}

TEST(InputService, MissingServiceLogsOnceAndReadsNothing) {
  Runtime rt;
  LogCapture cap;
  Input& a = Input::Of(rt);
  Input& b = Input::Of(rt);
  EXPECT_EQ(&a, &b);
  EXPECT_FALSE(a.GetKey(KeyCode::Space));
  // At most one rather than exactly one: another test in the same process may already have used up
  // the single report.
  EXPECT_LE(cap.Count(LogLevel::Error), 1);  // the idle service reports once per process
  // Once a real service is added, Of finds it. References taken earlier still point at the idle
  // one, so they should not be kept from before setup.
  Input& real = rt.AddSystem(std::make_unique<Input>());
  EXPECT_EQ(&Input::Of(rt), &real);
}

// ---- The axis table ----

std::string ReadFile(const std::filesystem::path& p) {
  // Binary mode keeps the bytes as stored, without newline translation. A file that cannot be
  // opened yields an empty string, which the callers assert against.
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST_F(InputTest, TheShippedAxisTableLoadsAndDrives) {
  // The path is built from this source file's own location, so the test needs the source tree to
  // be reachable when it runs.
  const auto file = std::filesystem::path(__FILE__).parent_path() / "../../../content/input/axes.json";
  const std::string text = ReadFile(file);
  ASSERT_FALSE(text.empty()) << file;
  LogCapture cap;
  ASSERT_TRUE(input.LoadAxes(text, file.string()));
  // Checked separately because LoadAxes still returns true when it has dropped single bad entries.
  EXPECT_EQ(cap.Count(LogLevel::Error), 0);
  for (const char* name :
       {"Horizontal", "Vertical", "Fire1", "Jump", "Submit", "Cancel", "Mouse X", "Mouse Y", "Mouse ScrollWheel"})
    EXPECT_TRUE(input.HasAxis(name)) << name;

  Frame([](Input& in) {
    in.SetKey(KeyCode::D, true);
    in.ConnectPad(0, "Pad");
    in.SetPadAxis(0, 1, 1);  // stick up
    in.SetPadButton(0, 3, true);
  });
  // The key is one frame into its ramp, so only the direction is checked. The stick is not eased
  // and can be compared exactly.
  EXPECT_GT(input.GetAxis("Horizontal"), 0);
  EXPECT_FLOAT_EQ(input.GetAxis("Vertical"), 1);
  EXPECT_TRUE(input.GetButtonDown("Jump"));
  Frame([](Input& in) { in.SetKey(KeyCode::Escape, true); });
  EXPECT_TRUE(input.GetButtonDown("Cancel"));
}

TEST(ShippedAxes, KeyboardCarControlsReachFullInATenthToASeventhOfASecondAndLetGoAsFast) {
  // Played through the scripted input at 60 frames a second: press at frame 10, release at frame 60.
  struct Case {
    const char* axis;
    const char* key;
    float full;  // value while held
  };
  const Case cases[] = {{"Steer", "right", 1},    {"Steer", "a", -1},          {"Horizontal", "left", -1},
                        {"Acceleration", "w", 1}, {"BrakeReverse", "down", 1}, {"Vertical", "up", 1},
                        {"Vertical", "s", -1}};
  const auto file = std::filesystem::path(__FILE__).parent_path() / "../../../content/input/axes.json";
  const std::string axes = ReadFile(file);
  ASSERT_FALSE(axes.empty()) << file;
  constexpr float kFrame = 1 / 60.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.axis) + " on " + c.key);
    // A fresh runtime per case restarts the frame count, which the scripted frame numbers depend
    // on.
    Runtime rt;
    Input& input = rt.AddSystem(std::make_unique<Input>());
    ASSERT_TRUE(input.LoadAxes(axes, file.string()));
    const std::string events = std::string(R"({"events": [{"frame": 10, "type": "key", "key": ")") + c.key +
                               R"(", "down": true}, {"frame": 60, "type": "key", "key": ")" + c.key +
                               R"(", "down": false}]})";
    ASSERT_TRUE(input.AddSource(std::make_unique<ScriptedInputSource>()).Load(events));
    // -1 means not seen yet. The indices count from 0 while script frames count from 1, so the
    // press at frame 10 first shows at f = 9.
    int pressed = -1, full = -1, released = -1, zero = -1;
    float afterTap = 0;
    for (int f = 0; f < 100; ++f) {
      rt.Frame(kFrame);
      const float v = input.GetAxis(c.axis);
      // With the first movement at f = 9, pressed becomes 8, the last frame at rest. Full value at
      // f = 14 then gives (14 - 8) / 60 = 0.1 s, which includes the first frame's ramp.
      if (pressed < 0 && v != 0) pressed = f - 1;  // the first frame that moves it is one frame's ramp in
      // Three frames of ramp at 60 a second are the 50 ms tap checked below.
      if (pressed >= 0 && f == pressed + 3) afterTap = v;
      if (full < 0 && v == c.full) full = f;
      // The last frame at full value, so the fall is counted in the same way as the rise.
      if (full >= 0 && released < 0 && v != c.full) released = f - 1;
      if (released >= 0 && zero < 0 && v == 0) zero = f;
    }
    // These have to stop the test: a leftover -1 would make the durations below meaningless.
    ASSERT_GE(full, 0) << "never reached full";
    ASSERT_GE(zero, 0) << "never let go";
    const float rise = static_cast<float>(full - pressed) * kFrame;
    const float fall = static_cast<float>(zero - released) * kFrame;
    // The bounds allow six to nine frames, and the small margin absorbs rounding in the
    // multiplication by 1/60.
    EXPECT_GE(rise, 0.1f - 1e-4f);
    EXPECT_LE(rise, 0.15f + 1e-4f);
    EXPECT_LE(fall, 0.15f + 1e-4f);
    EXPECT_GE(std::abs(afterTap), 0.3f) << "a 50 ms tap already steers a third of the way";
  }
}

TEST_F(InputTest, BadAxisEntriesAreLoggedWithTheirLineAndLeftOut) {
  struct Case {
    const char* entry;
    const char* fragment;
  };
  const Case cases[] = {
      {R"({"name": "Steer", "positiveButton": "lefft"})", "'axes[1].positiveButton' names no key: 'lefft'"},
      {R"({"name": "Steer", "type": "wheel"})", "'axes[1].type' = 'wheel' is not key, mouse or joystick"},
      {R"({"name": "Steer", "sensitivty": 3})", "'axes[1].sensitivty' is not a known field"},
      {R"({"name": "Steer", "gravity": "fast"})", "'axes[1].gravity' should be a number, found a string"},
      {R"({"name": "Steer", "type": "joystick", "axis": 9})", "'axes[1].axis' = 9 is outside 0..5"},
      {R"({"name": "Steer", "dead": 1})", "'axes[1].dead' = 1 is outside 0..0.99"},
      {R"({"positiveButton": "a"})", "'axes[1].name' is missing"},
      {R"(7)", "'axes[1]' should be an object"},
  };
  for (const Case& c : cases) {
    const std::string text = std::string("{\"axes\": [\n  {\"name\": \"Jump\", \"positiveButton\": \"space\"},\n  ") +
                             c.entry + ",\n  {\"name\": \"Cancel\", \"positiveButton\": \"escape\"}\n]}";
    LogCapture cap;
    ASSERT_TRUE(input.LoadAxes(text, "axes.json")) << c.entry;
    EXPECT_EQ(cap.Count(LogLevel::Error), 1) << c.entry;
    EXPECT_TRUE(cap.Contains(LogLevel::Error, "axes.json: line 3")) << c.entry;
    EXPECT_TRUE(cap.Contains(LogLevel::Error, c.fragment)) << c.entry << "\n" << cap.Texts(LogLevel::Error)[0];
    // Just the two good neighbours remain. Each load replaces the table, otherwise the size would
    // grow from case to case.
    EXPECT_EQ(input.axes().size(), 2u) << c.entry;
  }

  LogCapture cap;
  // The second comma is the fault: the first line takes 11 bytes with its newline, and column 19
  // of the next makes byte 30, counted from 1.
  EXPECT_FALSE(input.LoadAxes("{\"axes\": [\n  {\"name\": \"Jump\",, }\n]}", "broken.json"));
  EXPECT_TRUE(cap.Contains(LogLevel::Error, "broken.json: malformed at byte 30 (line 2, column 19)"))
      << cap.Texts(LogLevel::Error)[0];
  // Valid JSON, but a list instead of an object with "axes", so it is refused as a whole like the
  // malformed text.
  EXPECT_FALSE(input.LoadAxes("[]", "list.json"));
  EXPECT_EQ(cap.Count(LogLevel::Error), 2);
  EXPECT_EQ(input.axes().size(), 2u) << "a table that does not parse keeps the current one";
}

// ---- Typed text ----

TEST_F(InputTest, TypedTextLastsOneFrameInTheOrderTyped) {
  Frame([](Input& in) {
    in.AddText("a");
    in.AddText("\xC4\x9F");  // ğ: one code point, two bytes
    in.AddText("1.5");
  });
  // The literal is split because a hex escape takes in all hex digits that follow it, so the 1
  // would otherwise become part of \x9F.
  EXPECT_EQ(input.textInput(),
            "a\xC4\x9F"
            "1.5");
  EXPECT_FALSE(input.anyKey()) << "text presses no keys";
  Frame();
  EXPECT_EQ(input.textInput(), "");
}

TEST_F(InputTest, OnlyHeldKeysRepeatAndARepeatIsNoNewPress) {
  Frame([](Input& in) { in.RepeatKey(KeyCode::Backspace); });
  EXPECT_FALSE(input.GetKeyRepeat(KeyCode::Backspace)) << "a key that is not held does not repeat";
  Frame([](Input& in) { in.SetKey(KeyCode::Backspace, true); });
  EXPECT_TRUE(input.GetKeyRepeat(KeyCode::Backspace)) << "the press itself counts once";
  // The key is still held, but no repeat event came in, so holding alone does not count as
  // repeating.
  Frame();
  EXPECT_FALSE(input.GetKeyRepeat(KeyCode::Backspace));
  Frame([](Input& in) { in.RepeatKey(KeyCode::Backspace); });
  EXPECT_TRUE(input.GetKeyRepeat(KeyCode::Backspace));
  EXPECT_FALSE(input.GetKeyDown(KeyCode::Backspace));
  EXPECT_TRUE(input.GetKey(KeyCode::Backspace));
  Frame([](Input& in) {
    in.SetKey(KeyCode::JoystickButton0, true);
    in.RepeatKey(KeyCode::JoystickButton0);
  });
  // Sent in a frame of its own, so the press of the frame before cannot affect the answer.
  Frame([](Input& in) { in.RepeatKey(KeyCode::JoystickButton0); });
  EXPECT_FALSE(input.GetKeyRepeat(KeyCode::JoystickButton0)) << "pad buttons never repeat";
}

// ---- Scripted timelines ----

TEST_F(InputTest, ScriptPlaysKeysByFrameAndByTime) {
  // The timed event comes first in the file but is due last. Events are played when due, not in
  // file order, and one timeline may mix frames and times.
  ScriptedInputSource& s = Script(R"({"events": [
    {"time": 0.25, "type": "key", "key": "space", "down": false},
    {"frame": 2, "type": "key", "key": "Space", "down": true},
    {"frame": 2, "type": "mouseMove", "position": [10, 20]},
    {"frame": 3, "type": "mouseButton", "button": 1, "down": true},
    {"frame": 3, "type": "scroll", "delta": [0, -2]}
  ]})");
  EXPECT_EQ(s.eventCount(), 5u);
  Frame();
  EXPECT_FALSE(input.GetKey(KeyCode::Space));
  Frame();
  EXPECT_TRUE(input.GetKeyDown(KeyCode::Space));
  EXPECT_EQ(input.mousePosition(), Vector2(10, 20));
  Frame();
  EXPECT_TRUE(input.GetMouseButtonDown(1));
  EXPECT_EQ(input.mouseScrollDelta(), Vector2(0, -2));
  // The timed release is still waiting, so the source is not finished although all frame events
  // have played.
  EXPECT_FALSE(s.finished());
  Frame();  // 4 x 0.0625 s = 0.25 s
  EXPECT_TRUE(input.GetKeyUp(KeyCode::Space));
  EXPECT_TRUE(s.finished());
}

TEST_F(InputTest, ScriptTypesTextWithoutPressingKeys) {
  Script(R"({"events": [
    {"frame": 2, "type": "text", "text": "h\u00e2"},
    {"frame": 2, "type": "text", "text": "l"},
    {"frame": 3, "type": "key", "key": "backspace", "down": true}
  ]})");
  Frame();
  EXPECT_EQ(input.textInput(), "");
  Frame();
  EXPECT_EQ(input.textInput(), "h\xC3\xA2l") << "same-frame text in file order, as UTF-8";
  EXPECT_FALSE(input.anyKeyDown());
  Frame();
  EXPECT_EQ(input.textInput(), "");
  EXPECT_TRUE(input.GetKeyDown(KeyCode::Backspace));
}

TEST_F(InputTest, ScriptDrivesGamePads) {
  // joyNum 2 matches "pad": 1 in the script, since scripts name slots from zero. The scripted -0.6
  // passes the 0.2 dead zone as -0.5.
  input.SetAxes({PadAxis(0, 0.2f, /*joyNum=*/2)});
  Script(R"({"events": [
    {"frame": 1, "type": "padConnect", "pad": 1, "name": "Wheel"},
    {"frame": 2, "type": "padAxis", "pad": 1, "axis": 0, "value": -0.6},
    {"frame": 2, "type": "padButton", "pad": 1, "button": 9, "down": true},
    {"frame": 3, "type": "padAxis", "pad": 3, "axis": 5, "value": 0.5},
    {"frame": 4, "type": "padDisconnect", "pad": 1}
  ]})");
  Frame();
  EXPECT_TRUE(input.padConnected(1));
  EXPECT_EQ(input.padName(1), "Wheel");
  Frame();
  EXPECT_FLOAT_EQ(input.GetAxis("Steer"), -0.5f);
  EXPECT_TRUE(input.GetPadButtonDown(1, 9));
  EXPECT_TRUE(input.GetKeyDown(KeyCode::JoystickButton9));
  Frame();
  EXPECT_TRUE(input.padConnected(3)) << "a pad event connects its pad";
  EXPECT_FLOAT_EQ(input.GetPadAxis(3, 5), 0.5f);
  EXPECT_TRUE(input.GetKey(KeyCode::JoystickButton9));
  Frame();
  EXPECT_FALSE(input.padConnected(1));
  EXPECT_TRUE(input.GetKeyUp(KeyCode::JoystickButton9)) << "unplugging releases its buttons";
  EXPECT_EQ(input.GetAxis("Steer"), 0);
}

TEST_F(InputTest, ScriptedTouchesPassThroughTheirPhasesOneFrameAtATime) {
  Script(R"({"events": [
    {"frame": 1, "type": "touch", "finger": 0, "phase": "began", "position": [100, 50]},
    {"frame": 3, "type": "touch", "finger": 0, "phase": "moved", "position": [120, 40]},
    {"frame": 3, "type": "touch", "finger": 1, "phase": "began", "position": [300, 300]},
    {"frame": 5, "type": "touch", "finger": 0, "phase": "ended", "position": [120, 40]},
    {"frame": 5, "type": "touch", "finger": 1, "phase": "canceled"},
    {"frame": 7, "type": "touch", "finger": 2, "phase": "began", "position": [5, 5]},
    {"frame": 7, "type": "touch", "finger": 2, "phase": "ended", "position": [5, 5]}
  ]})");
  auto phases = [&] {
    std::string out;
    for (int i = 0; i < input.touchCount(); ++i) {
      const Touch t = input.GetTouch(i);
      out += std::to_string(t.fingerId) + ToText(t.phase) + " ";
    }
    return out;
  };
  // The tap in frame 7 has both its events in one frame. A touch carries one phase at a time, so
  // the end is held back a frame; otherwise readers would miss the beginning.
  const char* expected[] = {
      "0Began ",                   // 1
      "0Stationary ",              // 2
      "0Moved 1Began ",            // 3
      "0Stationary 1Stationary ",  // 4
      "0Ended 1Canceled ",         // 5
      "",                          // 6
      "2Began ",                   // 7: a tap inside one frame still begins...
      "2Ended ",                   // 8: ...and ends the frame after
      "",                          // 9
  };
  for (int f = 0; f < 9; ++f) {
    Frame();
    EXPECT_EQ(phases(), expected[f]) << "frame " << f + 1;
    // Frame 3, where finger 0 moves from (100, 50) to (120, 40), a delta of (20, -10).
    if (f == 2) {
      EXPECT_EQ(input.GetTouch(0).position, Vector2(120, 40));
      EXPECT_EQ(input.GetTouch(0).deltaPosition, Vector2(20, -10));
    }
  }
}

TEST_F(InputTest, ScriptTiltsAndTakesFocus) {
  struct FocusProbe : Component {
    std::vector<bool> seen;
    void OnFocus(bool focused) override { seen.push_back(focused); }
  };
  FocusProbe& probe = rt.activeScene().CreateObject("P").AddComponent<FocusProbe>();
  Script(R"({"events": [
    {"frame": 1, "type": "tilt", "acceleration": [0.25, -0.5, -0.75]},
    {"frame": 1, "type": "key", "key": "w", "down": true},
    {"frame": 2, "type": "focus", "focused": false},
    {"frame": 3, "type": "focus", "focused": true}
  ]})");
  // The accelerometer counts as available only after the first tilt has been reported.
  EXPECT_FALSE(input.accelerometerAvailable());
  Frame();
  EXPECT_TRUE(input.accelerometerAvailable());
  EXPECT_EQ(input.acceleration(), Vector3(0.25f, -0.5f, -0.75f));
  Frame();
  // The script never releases W, so this edge can come only from the loss of focus.
  EXPECT_TRUE(input.GetKeyUp(KeyCode::W)) << "losing focus lets go of held keys";
  Frame();
  // Exactly two calls, one per change: components are not told about the focus they start with.
  EXPECT_EQ(probe.seen, (std::vector<bool>{false, true}));
}

TEST_F(InputTest, BadTimelinesNameTheLineAndFieldAndStayInactive) {
  struct Case {
    const char* event;
    const char* fragment;
  };
  const Case cases[] = {
      {R"({"frame": 2, "type": "key", "key": "lefft", "down": true})", "'events[1].key' names no key: 'lefft'"},
      {R"({"frame": 2, "type": "jump"})", "'events[1].type' names no event type: 'jump'"},
      {R"({"frame": 2, "type": "key", "key": "a"})", "'events[1].down' is missing"},
      {R"({"type": "key", "key": "a", "down": true})", "'events[1]' needs a \"frame\" or a \"time\""},
      {R"({"frame": 2, "time": 1, "type": "focus", "focused": true})",
       "'events[1].time' is given with a frame: give either"},
      {R"({"frame": 0, "type": "focus", "focused": true})", "'events[1].frame' = 0 is outside 1.."},
      {R"({"frame": 1.5, "type": "focus", "focused": true})", "'events[1].frame' should be an integer"},
      {R"({"frame": 2, "type": "padAxis", "pad": 9, "axis": 0, "value": 0})", "'events[1].pad' = 9 is outside 0..7"},
      {R"({"frame": 2, "type": "touch", "finger": 0, "phase": "began", "position": [1]})",
       "'events[1].position' should be 2 numbers"},
      {R"({"frame": 2, "type": "tilt", "acceleration": [0, 0, -1], "down": true})",
       "'events[1].down' is not a field of a tilt event"},
      {R"({"frame": 2, "type": "text"})", "'events[1].text' is missing"},
      {R"({"frame": 2, "type": "text", "text": 5})", "'events[1].text'"},
      {R"({"frame": 2, "type": "key", "key": "a", "down": true, "text": "a"})",
       "'events[1].text' is not a field of a key event"},
  };
  for (const Case& c : cases) {
    const std::string text = std::string(
                                 "{\"events\": [\n  {\"frame\": 1, \"type\": \"key\", \"key\": \"a\", "
                                 "\"down\": true},\n\n  ") +
                             c.event + "\n]}";
    ScriptedInputSource s;
    LogCapture cap;
    // One bad event rejects the whole timeline, unlike the axis table, which drops the entry and
    // keeps the rest.
    EXPECT_FALSE(s.Load(text, "run.json")) << c.event;
    EXPECT_FALSE(s.active());
    EXPECT_EQ(cap.Count(LogLevel::Error), 1) << c.event;
    EXPECT_TRUE(cap.Contains(LogLevel::Error, "run.json: line 4, ")) << cap.Texts(LogLevel::Error)[0];
    EXPECT_TRUE(cap.Contains(LogLevel::Error, c.fragment)) << cap.Texts(LogLevel::Error)[0];
  }

  // Not JSON, not a timeline, not a file: the game runs on without the source.
  ScriptedInputSource& s = input.AddSource(std::make_unique<ScriptedInputSource>());
  LogCapture cap;
  // A comma is missing after the 1. The position is the end of the unexpected "type": 13 bytes for
  // the first line plus column 20 make 33.
  EXPECT_FALSE(s.Load("{\"events\": [\n  {\"frame\": 1 \"type\": \"key\"}\n]}", "run.json"));
  EXPECT_TRUE(cap.Contains(LogLevel::Error, "input timeline run.json: malformed at byte 33 (line 2, column 20)"))
      << cap.Texts(LogLevel::Error)[0];
  EXPECT_FALSE(s.Load(R"({"frames": []})", "run.json"));
  EXPECT_TRUE(cap.Contains(LogLevel::Error, "\"events\" array"));
  EXPECT_FALSE(s.LoadFile("/nonexistent/run.json"));
  EXPECT_TRUE(cap.Contains(LogLevel::Error, "/nonexistent/run.json"));
  EXPECT_EQ(cap.Count(LogLevel::Error), 3);
  // A source without a timeline counts as finished, so a loop that waits for the script to end
  // does not wait forever.
  EXPECT_TRUE(s.finished());
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_EQ(rt.time().frameCount(), 3);
  EXPECT_FALSE(input.anyKey());
}

}  // namespace
}  // namespace engine
