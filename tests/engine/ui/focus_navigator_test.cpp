// Keyboard and game-pad focus through the real Input service: moves on a grid of buttons, skipping
// what cannot take the focus, explicit neighbours, submit and cancel, dialogs, sliders and toggles.
#include "engine/ui/focus_navigator.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/input/input.h"
#include "engine/input/navigation_sampling.h"
#include "engine/run/runtime.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/toggle.h"
#include "engine/ui/ui_system.h"

namespace engine {
namespace {

// Plays a menu frame by frame and checks where the focus lands. A callback given to `Frame` waits
// in the feed, runs inside `Poll` against `Input`, and the sampler then turns the key and pad
// state into navigation, which the UI system pulls through its source. The tests read the outcome
// back from `ui.focused()`, the click list and the widgets' own state. Focus, held keys and repeat
// timing carry over from frame to frame, so the order of taps within a world matters and separate
// cases build separate worlds.
constexpr float kDt = 0.1f;  // s per frame; the sampler's repeat runs on this real time

// Hands over one frame's events: `MenuWorld::Frame` fills `next` just before the runtime polls its
// input sources.
struct FeedSource : InputSource {
  std::function<void(Input&)> next;
  void Poll(Runtime&, Input& input) override {
    // `next` is emptied before the callback runs, so the events reach a single frame. A frame
    // without a callback changes no key or axis, which is how the tests hold one down.
    if (next) std::exchange(next, nullptr)(input);
  }
};

// A 3 x 3 grid of buttons "r<row>c<col>", row 0 at the top, 200 px apart on an 800 x 800 screen.
struct MenuWorld {
  // Has to be the first member: the references below are initialised in declaration order and
  // point to systems and objects made through it.
  Runtime rt;
  Input& input = rt.AddSystem(std::make_unique<Input>());
  FeedSource& feed = input.AddSource(std::make_unique<FeedSource>());
  UiSystem& ui = rt.AddSystem(std::make_unique<UiSystem>());
  // Lives as long as the world, so a key held over several frames meets the same sampler and can
  // repeat.
  NavigationSampler sampler;
  Canvas& canvas = rt.activeScene().CreateObject("Canvas").AddComponent<Canvas>();
  std::map<std::string, Button*> buttons;
  std::vector<std::string> clicks;

  MenuWorld() {
    ui.screenSize = {800, 800};
    // The lambda keeps `this`, so the world has to stay at its address while the UI system can
    // still call it.
    ui.SetNavigationSource([this] { return sampler.Sample(input, rt.time().realtimeSinceStartup()); });
    for (int row = 0; row < 3; ++row)
      for (int col = 0; col < 3; ++col) {
        // A template whose characters 1 and 3 are overwritten, which works for one-digit rows and
        // columns.
        std::string name = "r0c0";
        name[1] = static_cast<char>('0' + row);
        name[3] = static_cast<char>('0' + col);
        // y grows upwards, so row 0 gets the largest y: r0c0 has its corner at (100, 600) and r2c2
        // at (500, 200).
        Button& b = Widget<Button>(canvas, name, {100.0f + 200 * col, 600.0f - 200 * row});
        // `name` is captured by value because the loop's string is gone by the time a click comes.
        b.onClick.Subscribe([this, name] { clicks.push_back(name); });
        buttons[name] = &b;
      }
  }
  // Pins the rect to the canvas's bottom-left, so position and size read as plain canvas units.
  // The `Image` goes on the same object; its tint is what the colour test looks at.
  template <typename W>
  W& Widget(Canvas& on, const std::string& name, Vector2 bottomLeft, Vector2 size = {120, 80}) {
    SceneObject& o = rt.activeScene().CreateObject(name, &on.transform());
    auto& rect = o.AddComponent<RectTransform>();
    rect.ApplyPreset(AnchorPreset::kBottomLeft);
    rect.anchoredPosition = bottomLeft;
    rect.sizeDelta = size;
    o.AddComponent<Image>();
    return o.AddComponent<W>();
  }
  // The events must be in the feed before `rt.Frame`, which polls it. Called with nothing, it is
  // an idle frame of 0.1 s.
  void Frame(std::function<void(Input&)> events = {}) {
    feed.next = std::move(events);
    rt.Frame(kDt);
  }
  // A key pressed in one frame and released in the next.
  void Tap(KeyCode key) {
    // Press and release take 0.2 s together, less than the 0.45 s to the first repeat, so a tap
    // makes one move at most.
    Frame([key](Input& in) { in.SetKey(key, true); });
    Frame([key](Input& in) { in.SetKey(key, false); });
  }
  // An empty string stands for no focus, which lets the tables expect it like any other name.
  std::string Focused() const {
    Selectable* s = ui.focused();
    return s ? s->object().name() : "";
  }
};

TEST(FocusNavigator, ArrowsMoveToTheNearestNavigableButton) {
  using K = KeyCode;
  struct Case {
    const char* name;
    // Three separate ways to take a button out of the running, set by name before the first key.
    std::set<std::string> disabled, inactive, unnavigable;
    std::vector<KeyCode> keys;
    const char* expected;
    // Null means that no button asks for the first focus.
    const char* focusFirst = nullptr;
  };
  // The first key is spent on showing the focus, so lists are one longer than the moves they make.
  // "Across then down": Down shows r0c0, Right goes to r0c1, Down to r1c1. With column 1 disabled,
  // Right passes over it to r0c2, in the same row.
  const Case cases[] = {
      {"the first move only shows the focus, top left", {}, {}, {}, {K::RightArrow}, "r0c0"},
      {"right", {}, {}, {}, {K::RightArrow, K::RightArrow}, "r0c1"},
      {"down twice", {}, {}, {}, {K::DownArrow, K::DownArrow, K::DownArrow}, "r2c0"},
      {"stops at the edge", {}, {}, {}, {K::DownArrow, K::LeftArrow, K::UpArrow}, "r0c0"},
      {"stays in its row to the far end",
       {},
       {},
       {},
       {K::RightArrow, K::RightArrow, K::RightArrow, K::RightArrow},
       "r0c2"},
      {"across then down", {}, {}, {}, {K::DownArrow, K::RightArrow, K::DownArrow}, "r1c1"},
      {"a disabled button is skipped", {"r0c1"}, {}, {}, {K::RightArrow, K::RightArrow}, "r0c2"},
      {"a hidden button is skipped", {}, {"r1c0"}, {}, {K::RightArrow, K::DownArrow}, "r2c0"},
      {"a button that opts out is skipped", {}, {}, {"r0c1"}, {K::RightArrow, K::RightArrow}, "r0c2"},
      {"a whole disabled column: the nearest beyond it",
       {"r0c1", "r1c1", "r2c1"},
       {},
       {},
       {K::RightArrow, K::RightArrow},
       "r0c2"},
      {"the top-left one disabled: focus starts beside it", {"r0c0"}, {}, {}, {K::DownArrow}, "r0c1"},
      {"keypad arrows are not menu keys", {}, {}, {}, {K::Keypad6}, ""},
      {"a widget that asks for the first focus gets it", {}, {}, {}, {K::UpArrow}, "r1c1", "r1c1"},
      {"and the moves go on from there", {}, {}, {}, {K::UpArrow, K::RightArrow}, "r1c2", "r1c1"},
      {"unless it cannot take the focus", {"r1c1"}, {}, {}, {K::UpArrow}, "r0c0", "r1c1"},
  };
  for (const Case& c : cases) {
    MenuWorld w;
    // All settings precede the taps, because the first tap already chooses where the focus starts.
    for (const auto& n : c.disabled) w.buttons[n]->interactable = false;
    for (const auto& n : c.inactive) w.buttons[n]->object().SetActive(false);
    for (const auto& n : c.unnavigable) w.buttons[n]->navigation.mode = NavigationMode::kNone;
    if (c.focusFirst) w.buttons[c.focusFirst]->navigation.focusFirst = true;
    for (KeyCode k : c.keys) w.Tap(k);
    EXPECT_EQ(w.Focused(), c.expected) << c.name;
    // Moving the focus must not press anything on its way.
    EXPECT_TRUE(w.clicks.empty()) << c.name;
  }
}

TEST(FocusNavigator, SubmitPressesTheFocusedButtonOnly) {
  struct Case {
    const char* name;
    std::vector<KeyCode> keys;
    std::vector<std::string> clicks;
  };
  // In "twice" the two clicks come from two separate presses, with a release between them.
  const Case cases[] = {
      {"nothing focused: nothing pressed", {KeyCode::Return}, {}},
      {"return", {KeyCode::RightArrow, KeyCode::RightArrow, KeyCode::Return}, {"r0c1"}},
      {"keypad enter", {KeyCode::DownArrow, KeyCode::DownArrow, KeyCode::KeypadEnter}, {"r1c0"}},
      {"the pad's A", {KeyCode::RightArrow, JoystickButtonKey(0)}, {"r0c0"}},
      {"twice", {KeyCode::RightArrow, KeyCode::Return, KeyCode::Return}, {"r0c0", "r0c0"}},
      {"space is the handbrake, not submit", {KeyCode::RightArrow, KeyCode::Space}, {}},
  };
  for (const Case& c : cases) {
    MenuWorld w;
    // The pad is connected in all the cases, so the keyboard ones also show that an idle pad does
    // not disturb them.
    w.Frame([](Input& in) { in.ConnectPad(0, "pad"); });
    for (KeyCode k : c.keys) {
      // Negative for a key that is no pad button; those go through `Tap`, the others press the
      // same button number on pad 0.
      const int pad = JoystickButtonOf(k);
      if (pad < 0) {
        w.Tap(k);
      } else {
        w.Frame([pad](Input& in) { in.SetPadButton(0, pad, true); });
        w.Frame([pad](Input& in) { in.SetPadButton(0, pad, false); });
      }
    }
    EXPECT_EQ(w.clicks, c.clicks) << c.name;
  }

  MenuWorld w;
  w.Tap(KeyCode::RightArrow);
  // Disabled after it got the focus: Return must neither click it nor leave the focus on it.
  w.buttons["r0c0"]->interactable = false;
  w.Tap(KeyCode::Return);
  EXPECT_TRUE(w.clicks.empty()) << "a button disabled under the focus is not pressed";
  EXPECT_EQ(w.Focused(), "");
}

TEST(FocusNavigator, GamePadDpadAndStickMoveTheFocusAndRepeatWhenHeld) {
  MenuWorld w;
  w.Frame([](Input& in) { in.ConnectPad(0, "pad"); });
  // D-pad down (button 12): shows the focus, then moves.
  for (int i = 0; i < 2; ++i) {
    w.Frame([](Input& in) { in.SetPadButton(0, 12, true); });
    w.Frame([](Input& in) { in.SetPadButton(0, 12, false); });
  }
  EXPECT_EQ(w.Focused(), "r1c0");
  // The stick past half its travel moves once; a little more does nothing new.
  w.Frame([](Input& in) { in.SetPadAxis(0, 0, 0.8f); });
  w.Frame([](Input& in) { in.SetPadAxis(0, 0, 0.9f); });
  EXPECT_EQ(w.Focused(), "r1c1");
  // Held on (0.45 s to the first repeat, then every 0.12 s): one more step by 0.5 s.
  for (int i = 0; i < 4; ++i) w.Frame();
  // The push counts as 0 s and the 0.9 reading as 0.1 s, so four idle frames end at 0.5 s: past
  // the repeat at 0.45 s, before the next at 0.57 s.
  EXPECT_EQ(w.Focused(), "r1c2");
  // Back to the centre and up: stick y is +1 up.
  w.Frame([](Input& in) { in.SetPadAxis(0, 0, 0.1f); });
  // Axis 0 rests at 0.1, under the half-travel threshold, so only the upward push counts: r1c2 to
  // r0c2.
  w.Frame([](Input& in) { in.SetPadAxis(0, 1, 0.7f); });
  EXPECT_EQ(w.Focused(), "r0c2");
  // Keys repeat the same way: held down for 0.6 s from r0c2 reaches r2c2 and stops there.
  w.Frame([](Input& in) { in.SetKey(KeyCode::DownArrow, true); });
  // The press moves to r1c2, and the repeat seen at 0.5 s to r2c2. The one due at 0.57 s falls in
  // the last frame and finds nothing lower.
  for (int i = 0; i < 6; ++i) w.Frame();
  EXPECT_EQ(w.Focused(), "r2c2");
}

TEST(FocusNavigator, CancelRaisesBackWithOrWithoutAFocus) {
  MenuWorld w;
  int backs = 0;
  w.ui.onBack.Subscribe([&] { ++backs; });
  w.Tap(KeyCode::Escape);
  EXPECT_EQ(backs, 1);
  w.Tap(KeyCode::RightArrow);
  w.Frame([](Input& in) { in.ConnectPad(0, "pad"); });
  // Counted on the press; the button is not released before the checks.
  w.Frame([](Input& in) { in.SetPadButton(0, 1, true); });  // B
  EXPECT_EQ(backs, 2);
  EXPECT_TRUE(w.clicks.empty());
  EXPECT_EQ(w.Focused(), "r0c0") << "going back leaves the focus to the menu";
}

TEST(FocusNavigator, ExplicitNeighboursOverrideTheNearest) {
  MenuWorld w;
  Button& from = *w.buttons["r0c0"];
  // Only `right` gets a target below, so the other three directions lead nowhere.
  from.navigation.mode = NavigationMode::kExplicit;
  from.navigation.right = w.buttons["r2c2"];
  // Down is not named: explicit mode does not move there.
  w.Tap(KeyCode::RightArrow);
  w.Tap(KeyCode::DownArrow);
  EXPECT_EQ(w.Focused(), "r0c0");
  // r0c1 is nearer, yet the named r2c2 wins.
  w.Tap(KeyCode::RightArrow);
  EXPECT_EQ(w.Focused(), "r2c2");

  // A named neighbour that cannot take the focus hands the move on along its own link.
  MenuWorld v;
  Button& a = *v.buttons["r0c0"];
  Button& b = *v.buttons["r1c1"];
  // The last of the four links is `right`. Right from r0c0 names r1c1, which is disabled, so the
  // move follows r1c1's own right link to r2c0.
  a.navigation = {NavigationMode::kExplicit, {}, {}, {}, v.buttons["r1c1"]};
  b.navigation = {NavigationMode::kExplicit, {}, {}, {}, v.buttons["r2c0"]};
  b.interactable = false;
  v.Tap(KeyCode::RightArrow);
  v.Tap(KeyCode::RightArrow);
  EXPECT_EQ(v.Focused(), "r2c0");
}

TEST(FocusNavigator, FocusShowsItsColourAndRingAndAPointerPressDropsIt) {
  MenuWorld w;
  Button& b = *w.buttons["r0c0"];
  b.colors.focusedColor = {0, 1, 0, 1};
  Image& ring = w.Widget<Button>(w.canvas, "Ring", {0, 0}).object().template AddComponent<Image>();
  b.focusIndicator = &ring;
  // Starts disabled, so finding it enabled later proves that the focus turned it on.
  ring.SetEnabled(false);
  w.Frame();
  w.Tap(KeyCode::DownArrow);
  EXPECT_EQ(b.state(), SelectionState::kFocused);
  EXPECT_EQ(b.GetComponent<Image>()->tint(), Color(0, 1, 0, 1)) << "fade settles within the frames";
  EXPECT_TRUE(ring.enabled());
  // Moves on to r0c1, which must take both colour and ring off r0c0.
  w.Tap(KeyCode::RightArrow);
  EXPECT_FALSE(b.hasFocus());
  EXPECT_FALSE(ring.enabled());
  EXPECT_EQ(b.state(), SelectionState::kNormal);

  // A click elsewhere: the focus ring goes; the next arrow brings it back where it starts.
  w.ui.ProcessPointers(w.rt, PointerInput{{{kMousePointerId, {790, 10}, true, true, false}}});
  // The press at (790, 10) lies right of the grid, whose last column ends at x = 620, so it hits
  // no button.
  EXPECT_EQ(w.Focused(), "");
  EXPECT_FALSE(w.buttons["r0c1"]->hasFocus());
}

TEST(FocusNavigator, ADialogOnAHigherCanvasKeepsTheFocus) {
  MenuWorld w;
  w.Tap(KeyCode::RightArrow);
  w.Tap(KeyCode::RightArrow);
  ASSERT_EQ(w.Focused(), "r0c1");
  SceneObject& dialogRoot = w.rt.activeScene().CreateObject("Dialog");
  Canvas& dialog = dialogRoot.AddComponent<Canvas>();
  dialog.sortOrder = 5;
  // Yes and No stand at the same height, so Right leads from one to the other and Down finds
  // nothing.
  Button& yes = w.Widget<Button>(dialog, "Yes", {250, 350});
  w.Widget<Button>(dialog, "No", {450, 350});
  yes.onClick.Subscribe([&] { w.clicks.push_back("Yes"); });
  // The focus is still on r0c1 when the dialog opens; this Return may press neither that button
  // nor Yes.
  w.Tap(KeyCode::Return);
  EXPECT_TRUE(w.clicks.empty()) << "the grid under the dialog is out of reach";
  w.Tap(KeyCode::DownArrow);
  EXPECT_EQ(w.Focused(), "Yes");
  w.Tap(KeyCode::RightArrow);
  w.Tap(KeyCode::DownArrow);  // nothing below in the dialog: stays
  EXPECT_EQ(w.Focused(), "No");
  // Hiding the root takes the dialog's canvas and both buttons with it, the focused No included.
  dialogRoot.SetActive(false);
  w.Tap(KeyCode::UpArrow);
  EXPECT_EQ(w.Focused(), "r0c0") << "back on the grid, the focus starts again";
}

TEST(FocusNavigator, SlidersTakeTheirAxisAndTogglesFlip) {
  MenuWorld w;
  // With the grid hidden, the three widgets below are all that the focus can reach.
  for (auto& [name, b] : w.buttons) b->object().SetActive(false);
  Slider& volume = w.Widget<Slider>(w.canvas, "Volume", {100, 600}, {400, 40});
  // The maximum goes up before the value is set, so that 5 lies within the range.
  volume.SetMaxValue(10);
  volume.SetWholeNumbers(true);
  volume.SetValue(5);
  Slider& pitch = w.Widget<Slider>(w.canvas, "Pitch", {100, 400}, {400, 40});
  pitch.SetValue(0.5f);
  Toggle& vibrate = w.Widget<Toggle>(w.canvas, "Vibrate", {100, 200}, {80, 80});
  w.Tap(KeyCode::DownArrow);
  ASSERT_EQ(w.Focused(), "Volume");
  // Right, Right, Left from 5 gives 6, 7, 6. The slider uses these keys itself, so the focus
  // stays, while Down still moves on.
  w.Tap(KeyCode::RightArrow);
  w.Tap(KeyCode::RightArrow);
  w.Tap(KeyCode::LeftArrow);
  EXPECT_FLOAT_EQ(volume.value(), 6) << "whole numbers step by one";
  EXPECT_EQ(w.Focused(), "Volume");
  w.Tap(KeyCode::DownArrow);
  w.Tap(KeyCode::LeftArrow);
  EXPECT_NEAR(pitch.value(), 0.4f, 1e-5f) << "a tenth of the range";
  w.Tap(KeyCode::DownArrow);
  ASSERT_EQ(w.Focused(), "Vibrate");
  // The toggle starts on, so the first submit turns it off and the pad's button 0 turns it on
  // again.
  w.Tap(KeyCode::Return);
  EXPECT_FALSE(vibrate.isOn());
  w.Frame([](Input& in) { in.ConnectPad(0, "pad"); });
  w.Frame([](Input& in) { in.SetPadButton(0, 0, true); });
  EXPECT_TRUE(vibrate.isOn());
}

}  // namespace
}  // namespace engine
