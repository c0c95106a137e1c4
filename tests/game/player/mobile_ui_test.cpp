// The on-screen controls driven headless: scripted pointers go through the UiSystem's event pass and
// the values land in a real CarControllerInput.
#include "game/player/mobile_ui.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/render/render_system.h"
#include "engine/run/runtime.h"
#include "engine/storage/key_value_store.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "game/player/car_controller_input.h"
#include "game/player/mobile_button_custom.h"
#include "game/player/mobile_buttons_panel.h"
#include "game/player/mobile_controls.h"
#include "game/player/mobile_steer_wheel_ui.h"
#include "game/player/mobile_stick_ui.h"
#include "game/player/target_frame_switch.h"

namespace game {
namespace {

using engine::PointerSample;
using engine::Rect;
using engine::Vector2;

// The three flags after the position mean held, pressed in this sample and released in this
// sample.
PointerSample Down(int id, Vector2 p) {
  return {id, p, true, true, false};
}
PointerSample Move(int id, Vector2 p) {
  return {id, p, true, false, false};
}
PointerSample Up(int id, Vector2 p) {
  return {id, p, false, false, true};
}
// Press and release in one sample, with the pointer no longer held, so a single event pass makes a
// complete click.
PointerSample Tap(int id, Vector2 p) {
  return {id, p, false, true, true};
}

// One frame is 0.02 s, so a wheel returning at 360 deg/s turns 7.2 degrees and a panel sliding at
// 1000 units/s moves 20 units.
constexpr float kDt = 0.02f;

// An 800 x 600 screen at scale 1 (canvas units are pixels) with the three schemes laid out apart.
struct MobileWorld {
  explicit MobileWorld(bool mobile = true, const std::vector<std::pair<const char*, int>>& saved = {}) {
    input = &rt.AddSystem(std::make_unique<engine::Input>());
    input->mobilePlatform = mobile;
    ui = &rt.AddSystem(std::make_unique<engine::UiSystem>());
    ui->screenSize = {800, 600};
    // Written before any component exists, so the saved choice is already there whenever a
    // component reads it.
    for (const auto& [key, value] : saved) rt.store().SetInt(key, value);

    engine::Scene& s = rt.activeScene();
    // A named local, so it lasts until the constructor returns and spans the creation of all
    // objects as well as the wiring between them.
    engine::Scene::CreationBatch batch(s);
    userInput = &s.CreateObject("PlayerInput").AddComponent<CarControllerInput>();
    canvas = &s.CreateObject("Canvas").AddComponent<engine::Canvas>();
    engine::SceneObject& root = Node("MobileUI", {0, 0, 800, 600}).object();
    mobileUi = &root.AddComponent<MobileUI>();
    mobileUi->UserInput = userInput;
    mobileUi->CurrentControlText =
        &Node("SchemeName", {0, 560, 200, 40}, &root.transform()).object().AddComponent<engine::Text>();

    engine::SceneObject& buttonsObject = Node("Buttons", {0, 0, 800, 600}, &root.transform()).object();
    buttons = &buttonsObject.AddComponent<ButtonControls>();
    buttons->AccelerationBtn = &Widget<ButtonCustom>("Gas", kGas, &buttonsObject.transform());
    buttons->BrakeReverseBtn = &Widget<ButtonCustom>("Brake", kBrake, &buttonsObject.transform());
    buttons->LeftSteerBtn = &Widget<ButtonCustom>("Left", kLeft, &buttonsObject.transform());
    buttons->RightSteerBtn = &Widget<ButtonCustom>("Right", kRight, &buttonsObject.transform());
    buttons->HandBrakeBtn = &Widget<ButtonCustom>("HandBrake", kHandBrake, &buttonsObject.transform());
    buttons->BoostBtn = &Widget<ButtonCustom>("Boost", kBoost, &buttonsObject.transform());

    engine::SceneObject& wheelObject = Node("Wheel", {0, 0, 800, 600}, &root.transform()).object();
    wheelControls = &wheelObject.AddComponent<SteerWheelControls>();
    wheel = &Widget<SteerWheelUI>("SteeringWheel", kWheel, &wheelObject.transform());
    auto* wheelRect = wheel->GetComponent<engine::RectTransform>();
    wheelRect->pivot = {0.5f, 0.5f};  // turns about its centre
    // Widget put the pivot in the lower left corner. With the pivot moved to the middle, the
    // anchored position must move as well, from (50, 50) to (150, 150), or the wheel would sit 100
    // units too far left and down.
    wheelRect->anchoredPosition = Centre(kWheel);
    wheelControls->SteerWheel = wheel;
    wheelControls->AccelerationBtn = &Widget<ButtonCustom>("Gas", kGas, &wheelObject.transform());

    engine::SceneObject& tiltObject = Node("Tilt", {0, 0, 800, 600}, &root.transform()).object();
    tilt = &tiltObject.AddComponent<AccelerometerControls>();
    tilt->AccelerationBtn = &Widget<ButtonCustom>("Gas", kGas, &tiltObject.transform());

    // The order matters: the saved MobileControlsIndex is a position in this list, so 0 is the
    // buttons, 1 the wheel and 2 the tilt. The tests pass these numbers.
    mobileUi->AllControls = {buttons, wheelControls, tilt};
    mobileUi->SelectNextControl = &Widget<engine::Button>("NextScheme", kNext, &root.transform());

    engine::SceneObject& panelObject = Node("Panel", {600, 0, 200, 100}, &root.transform()).object();
    panel = &panelObject.AddComponent<MobileButtonsPanel>();
    panel->CloseY = -80;
    panel->OpenY = 20;
    panel->OpenButton = &Widget<engine::Button>("Open", {0, 0, 40, 40}, &panelObject.transform());
    panel->CloseButton = &Widget<engine::Button>("Close", {0, 0, 40, 40}, &panelObject.transform());
  }

  // Rectangles are measured from the lower left corner of the parent, or of the canvas when no
  // parent is given. The scheme objects start at (0, 0) and fill the screen, so the rectangles of
  // their widgets are screen rectangles too, and Centre() of one can be used as a pointer
  // position.
  engine::RectTransform& Node(const std::string& name, const Rect& r, engine::Transform* parent = nullptr) {
    engine::SceneObject& o = rt.activeScene().CreateObject(name, parent ? parent : &canvas->transform());
    auto& t = o.AddComponent<engine::RectTransform>();
    t.ApplyPreset(engine::AnchorPreset::kBottomLeft);
    t.anchoredPosition = r.position();
    t.sizeDelta = r.size();
    return t;
  }
  template <typename W>
  W& Widget(const std::string& name, const Rect& r, engine::Transform* parent) {
    // The image gives the widget a graphic for pointers to hit. The plain objects made by Node
    // have none, though some of them cover the whole screen.
    engine::RectTransform& t = Node(name, r, parent);
    t.pivot = {0, 0};
    t.object().AddComponent<engine::Image>();
    return t.object().AddComponent<W>();
  }

  // Runs one event pass at once, without a frame. The list is the full set of fingers on the
  // screen, and a finger left out counts as lifted, so a test that holds one finger while moving
  // another must repeat the held one in each call.
  void Pointers(std::vector<PointerSample> samples) {
    ui->ProcessPointers(rt, engine::PointerInput{std::move(samples)});
  }
  void Frame() { rt.Frame(kDt); }
  // Looks at each scheme's own active flag and returns the first that is on, or null. It does not
  // show whether others are on too, so the scheme test counts them separately.
  BaseControls* Visible() const {
    for (const auto& c : mobileUi->AllControls)
      if (c->object().activeSelf()) return c.get();
    return nullptr;
  }

  // Left and right steering leave a gap from x = 140 to 150, which the sliding test aims for. The
  // gas rectangle is used by all three schemes, which is possible because one scheme is shown at a
  // time.
  static constexpr Rect kGas{700, 20, 80, 160}, kBrake{600, 20, 80, 160}, kLeft{20, 20, 120, 120},
      kRight{150, 20, 120, 120}, kHandBrake{500, 20, 80, 80}, kBoost{500, 120, 80, 80}, kWheel{50, 50, 200, 200},
      kNext{360, 540, 80, 40};
  static Vector2 Centre(const Rect& r) { return {r.x + r.width / 2, r.y + r.height / 2}; }

  engine::Runtime rt;
  engine::Input* input = nullptr;
  engine::UiSystem* ui = nullptr;
  engine::Canvas* canvas = nullptr;
  CarControllerInput* userInput = nullptr;
  MobileUI* mobileUi = nullptr;
  ButtonControls* buttons = nullptr;
  SteerWheelControls* wheelControls = nullptr;
  SteerWheelUI* wheel = nullptr;
  AccelerometerControls* tilt = nullptr;
  MobileButtonsPanel* panel = nullptr;
};

// From index 2 the next is (2 + 1) % 3 = 0. An index of 7 is beyond the list and reads as 0, so
// the button then saves 1.
TEST(MobileUI, SchemeChoiceIsRestoredAndTheSwitchButtonSavesTheNext) {
  const struct {
    const char* name;
    std::vector<std::pair<const char*, int>> saved;
    const char* shown;
    const char* next;
    int savedNext;
  } cases[] = {{"nothing saved", {}, "Buttons", "Wheel", 1},
               {"third saved, wraps to first", {{"MobileControlsIndex", 2}}, "Tilt", "Buttons", 0},
               {"out of range falls back", {{"MobileControlsIndex", 7}}, "Buttons", "Wheel", 1}};
  for (const auto& c : cases) {
    engine::LogCapture cap;
    MobileWorld w(true, c.saved);
    w.Frame();
    ASSERT_NE(w.Visible(), nullptr) << c.name;
    EXPECT_EQ(w.Visible()->object().name(), c.shown) << c.name;
    EXPECT_EQ(w.mobileUi->CurrentControlText->text, c.shown) << c.name;
    // Adds up the active flags, since Visible() would miss a second scheme left on.
    int visible = 0;
    for (const auto& s : w.mobileUi->AllControls) visible += s->object().activeSelf();
    EXPECT_EQ(visible, 1) << c.name;

    w.Pointers({Tap(0, MobileWorld::Centre(MobileWorld::kNext))});  // a real tap on the switch button
    EXPECT_EQ(w.Visible()->object().name(), c.next) << c.name;
    EXPECT_EQ(w.rt.store().GetInt("MobileControlsIndex", -1), c.savedNext) << c.name;
  }
}

TEST(MobileUI, HiddenOnDesktop) {
  MobileWorld w(false);
  w.Frame();
  EXPECT_FALSE(w.mobileUi->object().activeSelf());
}

TEST(MobileUI, ThrottleButtonPressAndRelease) {
  MobileWorld w;
  w.Frame();
  const Vector2 gas = MobileWorld::Centre(MobileWorld::kGas);
  w.Pointers({Down(0, gas)});
  EXPECT_EQ(w.userInput->Acceleration(), 1.0f);
  w.Pointers({Move(0, gas + Vector2(3, 3))});
  EXPECT_EQ(w.userInput->Acceleration(), 1.0f) << "held";
  w.Pointers({Up(0, gas + Vector2(3, 3))});
  EXPECT_EQ(w.userInput->Acceleration(), 0.0f);

  // Hiding the scheme releases the held pedal.
  w.Pointers({Down(0, gas)});
  ASSERT_EQ(w.userInput->Acceleration(), 1.0f);
  // Called directly while the finger is still down, so no pointer release reaches the pedal and
  // only the hiding can let it go.
  w.mobileUi->OnSelectNextControl();
  EXPECT_EQ(w.userInput->Acceleration(), 0.0f);
}

TEST(MobileUI, OtherButtonsOfTheButtonScheme) {
  MobileWorld w;
  w.Frame();
  // Three fingers with different ids in the same pass, so each button has to follow its own
  // pointer.
  w.Pointers({Down(0, MobileWorld::Centre(MobileWorld::kBrake)), Down(1, MobileWorld::Centre(MobileWorld::kHandBrake)),
              Down(2, MobileWorld::Centre(MobileWorld::kBoost))});
  EXPECT_EQ(w.userInput->BrakeReverse(), 1.0f);
  EXPECT_TRUE(w.userInput->HandBrake());
  EXPECT_TRUE(w.userInput->Boost());
  w.Pointers({});  // every finger lifts
  EXPECT_EQ(w.userInput->BrakeReverse(), 0.0f);
  EXPECT_FALSE(w.userInput->HandBrake());
  EXPECT_FALSE(w.userInput->Boost());
}

TEST(MobileUI, SlidingFromLeftSteerOntoRightSteer) {
  MobileWorld w;
  w.Frame();
  // The finger goes down once and never lifts between the buttons. Leaving the left one must
  // release it, and entering the right one must press it without a new press event.
  const struct {
    PointerSample sample;
    float target;
  } steps[] = {{Down(0, MobileWorld::Centre(MobileWorld::kLeft)), -1},
               {Move(0, {145, 80}), 0},  // in the gap between the two
               {Move(0, MobileWorld::Centre(MobileWorld::kRight)), 1},
               {Up(0, MobileWorld::Centre(MobileWorld::kRight)), 0}};  // a lifted finger leaves the button
  for (const auto& s : steps) {
    w.Pointers({s.sample});
    EXPECT_EQ(w.userInput->TargetHorizontal(), s.target) << s.sample.position.x;
  }
}

TEST(MobileUI, DraggingTheSteeringWheel) {
  MobileWorld w(true, {{"MobileControlsIndex", 1}});
  w.Frame();
  const Vector2 c = MobileWorld::Centre(MobileWorld::kWheel);
  // The grab point sets the reference: the wheel turns by the change of the finger's angle around
  // the centre, so touching the rim does not turn it yet.
  w.Pointers({Down(0, c + Vector2(80, 0))});  // grab the right rim
  w.Frame();
  EXPECT_TRUE(w.wheel->WheelIsPressed());
  w.Pointers({Move(0, c + Vector2(0, 80))});  // a quarter turn counter-clockwise, to the top
  // Two frames leave room for the angle to reach userInput, whichever of the two components runs
  // first. Counter-clockwise is positive for the wheel but means steering left, so 90 of 180
  // degrees gives -0.5.
  w.Frame();
  w.Frame();
  EXPECT_NEAR(w.wheel->CurrentSteerAngle(), 90.0f, 1e-3f);
  EXPECT_NEAR(w.wheel->HorizontalControl(), -0.5f, 1e-5f);
  EXPECT_NEAR(w.userInput->TargetHorizontal(), -0.5f, 1e-5f);
  EXPECT_NEAR(w.wheel->GetComponent<engine::RectTransform>()->localRotation, 90.0f, 1e-3f);

  w.Pointers({Move(0, c + Vector2(-80, 0)), Move(1, c)});  // a second finger on the centre changes nothing
  w.Frame();
  EXPECT_NEAR(w.wheel->CurrentSteerAngle(), 180.0f, 1e-3f);
  // Another quarter turn would make 270 degrees, but the wheel stops at 180, which is full left,
  // -1.
  w.Pointers({Move(0, c + Vector2(0, -80)), Move(1, c)});
  w.Frame();
  EXPECT_NEAR(w.wheel->CurrentSteerAngle(), 180.0f, 1e-3f) << "clamped at full lock";
  EXPECT_NEAR(w.userInput->TargetHorizontal(), -1.0f, 1e-5f);

  w.Pointers({Up(0, c + Vector2(0, -80))});
  w.Frame();  // 360 deg/s back to the centre with the car at rest
  EXPECT_NEAR(w.wheel->CurrentSteerAngle(), 180.0f - 360.0f * kDt, 1e-3f);
  // From 172.8 degrees at 7.2 a frame the centre is 24 frames away, so 40 are plenty. The exact
  // zero shows that the return stops at the centre and does not swing past it.
  for (int i = 0; i < 40; ++i) w.Frame();
  EXPECT_EQ(w.wheel->CurrentSteerAngle(), 0.0f);
  EXPECT_EQ(w.userInput->TargetHorizontal(), 0.0f);
}

TEST(MobileUI, TiltSteering) {
  MobileWorld w(true, {{"MobileControlsIndex", 2}});
  // The first 5 degrees either way are ignored and 50 degrees is full lock, with a straight line
  // between: (20 - 5) / (50 - 5) = 1/3 of 90 gives 30. A tilt of 80 is held at 90.
  const struct { float tilt, steer; } cases[] = {{20, 30}, {-20, -30}, {4, 0}, {-5, 0}, {50, 90}, {80, 90}};
  for (const auto& c : cases) EXPECT_NEAR(w.tilt->TiltSteer(c.tilt), c.steer, 1e-4f) << c.tilt;
  w.Frame();
  // An acceleration of 1 stands for 90 degrees, so this is a tilt of 20. It steers 30 of 90
  // degrees, which the input reads as 1/3.
  w.input->SetAcceleration({20.0f / 90.0f, 0, 0});
  w.Frame();
  EXPECT_NEAR(w.userInput->TargetHorizontal(), 1.0f / 3.0f, 1e-4f);
}

TEST(MobileUI, HidingASchemeReleasesTheSteeringAndPedalsItHeld) {
  // A thumb holds the gas and the scheme steers; the player switches to the buttons. With the finger
  // still down the keyboard is not read, so whatever the hidden scheme left would stay.
  struct Case {
    const char* scheme;
    int index;
  };
  for (const Case c : {Case{"steering wheel", 1}, Case{"tilt", 2}}) {
    SCOPED_TRACE(c.scheme);
    MobileWorld w(true, {{"MobileControlsIndex", c.index}});
    w.Frame();
    const Vector2 gas = MobileWorld::Centre(MobileWorld::kGas);
    // The finger is reported twice: to the input system, where a touch keeps the keyboard from
    // being read, and to the UI, where it presses the pedal. Neither report is ended later.
    w.input->BeginTouch(0, gas);
    w.Pointers({Down(0, gas)});
    if (c.index == 1) {
      const Vector2 hub = MobileWorld::Centre(MobileWorld::kWheel);
      w.Pointers({Move(0, gas), Down(1, hub + Vector2(80, 0))});
      w.Frame();
      w.Pointers({Move(0, gas), Move(1, hub + Vector2(0, 80))});  // a quarter turn: -0.5
    } else {
      w.input->SetAcceleration({20.0f / 90.0f, 0, 0});  // 20 deg right: 1/3
    }
    w.Frame();
    w.Frame();
    ASSERT_EQ(w.userInput->Acceleration(), 1.0f);
    // Makes sure there is something to release. The limit lies below both values, 0.5 for the
    // wheel and 1/3 for the tilt, and fabs is needed because the wheel steers left.
    ASSERT_GT(std::fabs(w.userInput->TargetHorizontal()), 0.3f);

    // Swaps the schemes directly, not through the switch button, so the release must come from the
    // scheme being deactivated.
    w.Visible()->object().SetActive(false);
    w.buttons->object().SetActive(true);
    // No pointer pass runs here. The ten frames, 0.2 s, give Horizontal(), which is read apart
    // from the target, time to come back to zero too.
    for (int i = 0; i < 10; ++i) w.Frame();
    EXPECT_EQ(w.userInput->TargetHorizontal(), 0.0f);
    EXPECT_EQ(w.userInput->Horizontal(), 0.0f);
    EXPECT_EQ(w.userInput->Acceleration(), 0.0f);
  }
}

TEST(TargetFrameSwitch, AsksForSixtyOnItsFirstFrameAndOnEveryClick) {
  engine::Runtime rt;
  auto& render = rt.AddSystem(std::make_unique<engine::RenderSystem>());
  engine::SceneObject& o = rt.activeScene().CreateObject("Fps");
  auto& button = o.AddComponent<engine::Button>();
  auto& text = rt.activeScene().CreateObject("Label", &o.transform()).AddComponent<engine::Text>();
  // The switch is given the label but not the button, which it has to find on its own object.
  auto& frameSwitch = o.AddComponent<TargetFrameSwitch>();
  frameSwitch.CurrentFpsText = &text;
  rt.Frame(kDt);
  EXPECT_EQ(render.quality.targetFrameRate, 60);
  EXPECT_EQ(text.text, "Max FPS: 60");
  render.quality.targetFrameRate = 30;  // a quality change in between
  // The switch already shows 60, so it must write the rate again on a click even though its own
  // setting is the same.
  button.Press();
  EXPECT_EQ(render.quality.targetFrameRate, 60);
  EXPECT_EQ(text.text, "Max FPS: 60");
}

// Each axis is mapped by itself: the first 30 units give 0 and 200 gives 1, so 115 reads (115 -
// 30) / 170 = 0.5. On the diagonal at full reach each axis is at 141.42 and reads 111.42 / 170 =
// 0.6554.
TEST(MobileStickUI, FullDeflectionReadsOne) {
  MobileStickUI stick;  // the mapping only
  const struct {
    Vector2 pos, value;
  } cases[] = {{{200, 0}, {1, 0}},  {{-200, 0}, {-1, 0}},  {{0, 200}, {0, 1}},
               {{30, -30}, {0, 0}}, {{115, 0}, {0.5f, 0}}, {{141.42f, 141.42f}, {0.6554f, 0.6554f}}};
  for (const auto& c : cases) {
    const Vector2 v = stick.ValueAt(c.pos);
    EXPECT_NEAR(v.x, c.value.x, 1e-3f) << c.pos.x << "," << c.pos.y;
    EXPECT_NEAR(v.y, c.value.y, 1e-3f) << c.pos.x << "," << c.pos.y;
  }
  // The travel is now 200 - 200 = 0, and dividing by it would give no usable number. The result
  // must be a plain 0.
  stick.DeadZone = 200;  // no travel left outside the dead zone
  EXPECT_EQ(stick.ValueAt({200, 0}).x, 0.0f);
}

TEST(MobileStickUI, DraggedPastTheRimAndReleased) {
  MobileWorld w;
  MobileStickUI& stick = w.Widget<MobileStickUI>("Stick", {300, 200, 200, 200}, &w.canvas->transform());
  stick.StickIcon = &w.Widget<engine::Image>("Knob", {0, 0, 50, 50}, &stick.transform());
  // The knob lies over a corner of the stick, and with this off it does not take presses meant for
  // the stick.
  stick.StickIcon->raycastTarget = false;
  w.Frame();
  const Vector2 c{400, 300};
  w.Pointers({Down(0, c)});
  w.Pointers({Move(0, c + Vector2(150, 0))});
  // The stick's rectangle ends 100 units from its centre, so the finger is far outside, yet the
  // drag goes on. The position is held at 200, while the knob follows the held position and not
  // the finger.
  w.Pointers({Move(0, c + Vector2(300, 0))});
  EXPECT_TRUE(stick.IsPressed());
  EXPECT_NEAR(stick.InputValue().x, 1.0f, 1e-5f);
  EXPECT_NEAR(stick.StickPos().x, 200.0f, 1e-3f);
  EXPECT_NEAR(stick.StickIcon->GetComponent<engine::RectTransform>()->anchoredPosition.x, 200.0f, 1e-3f);
  w.Pointers({Up(0, c + Vector2(300, 0))});
  EXPECT_FALSE(stick.IsPressed());
  EXPECT_EQ(stick.InputValue().x, 0.0f);
  EXPECT_EQ(stick.StickPos().x, 0.0f);
}

TEST(MobileButtonsPanel, OpenStateIsSavedAndRestored) {
  const struct {
    const char* name;
    std::vector<std::pair<const char*, int>> saved;
    bool open;
  } cases[] = {{"nothing saved", {}, false},
               {"saved open", {{"ButtonsPanelIsOpen", 1}}, true},
               {"saved closed", {{"ButtonsPanelIsOpen", 0}}, false}};
  for (const auto& c : cases) {
    MobileWorld w(true, c.saved);
    w.Frame();
    auto* rect = w.panel->GetComponent<engine::RectTransform>();
    // Read after a single frame, in which a slide would cover just 20 of the 100 units, so a
    // restored panel must be placed without sliding.
    EXPECT_EQ(rect->anchoredPosition.y, c.open ? 20.0f : -80.0f) << c.name << ": placed at once";
    EXPECT_EQ(w.panel->OpenButton->object().activeSelf(), !c.open) << c.name;
    EXPECT_EQ(w.panel->CloseButton->object().activeSelf(), c.open) << c.name;
  }
  MobileWorld w(true, {{"ButtonsPanelIsOpen", 1}});
  w.Frame();
  w.panel->CloseButton->Press();
  // Saved at the press, before the panel has moved, so the choice is kept even if the slide never
  // ends.
  EXPECT_EQ(w.rt.store().GetInt("ButtonsPanelIsOpen", -1), 0);
  EXPECT_TRUE(w.panel->OpenButton->object().activeSelf());
  auto* rect = w.panel->GetComponent<engine::RectTransform>();
  for (int i = 0; i < 5; ++i) w.Frame();
  // Five frames of 20 units cover the whole way from 20 to -80, but added-up floats may miss the
  // end by a little. The next frame must land on -80 exactly and not run on below it.
  EXPECT_NEAR(rect->anchoredPosition.y, 20.0f - 1000.0f * 5 * kDt, 1e-3f) << "slides at 1000 units/s";
  w.Frame();
  EXPECT_EQ(rect->anchoredPosition.y, -80.0f);
  w.panel->OpenButton->Press();
  EXPECT_EQ(w.rt.store().GetInt("ButtonsPanelIsOpen", -1), 1);
}

}  // namespace
}  // namespace game
