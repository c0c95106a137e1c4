// Pointer events and widgets, all headless: hits, clicks, drags, several fingers, releases.
#include <gtest/gtest.h>

#include <string>
#include <vector>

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

using Journal = std::vector<std::string>;

// The three flags say that the pointer is held, went down in this frame and went up in this frame.
// These helpers make the samples that UiWorld::Frame hands to the UI system, one list per frame. A
// finger must be listed in each frame while it is down, as one missing from the list counts as
// cancelled.
PointerSample Down(int id, Vector2 p) {
  return {id, p, true, true, false};
}
PointerSample Move(int id, Vector2 p) {
  return {id, p, true, false, false};
}
PointerSample Up(int id, Vector2 p) {
  return {id, p, false, false, true};
}
// Went down and up between two frames: no longer held, yet both edges are reported, so the whole
// press has to be handled in one go.
PointerSample Tap(int id, Vector2 p) {
  return {id, p, false, true, true};
}
// Carries the mouse's id and no flags, since a finger that is not touching has no position to
// report.
PointerSample Hover(Vector2 p) {
  return {kMousePointerId, p, false, false, false};
}

// A canvas on an 800 x 600 screen at scale 1, so canvas units are pixels.
struct UiWorld {
  Runtime rt;
  UiSystem& ui;
  Canvas* canvas;

  // `rt` is declared before `ui` and so exists when the system is added to it.
  UiWorld() : ui(rt.AddSystem(std::make_unique<UiSystem>())) {
    ui.screenSize = {800, 600};
    canvas = &rt.activeScene().CreateObject("Canvas").AddComponent<Canvas>();
  }
  // `r` is relative to the parent's bottom-left corner (the screen's for canvas children).
  RectTransform& Node(const std::string& name, const Rect& r, Transform* parent = nullptr) {
    SceneObject& o = rt.activeScene().CreateObject(name, parent ? parent : &canvas->transform());
    RectTransform& t = o.AddComponent<RectTransform>();
    t.ApplyPreset(AnchorPreset::kBottomLeft);
    t.anchoredPosition = r.position();
    t.sizeDelta = r.size();
    return t;
  }
  // The image makes the object hittable: rays find graphics, not bare rects.
  Image& Box(const std::string& name, const Rect& r, Transform* parent = nullptr) {
    return Node(name, r, parent).object().AddComponent<Image>();
  }
  // Image and widget share one object, so a hit on the image reaches the widget, and a button
  // finds the image there to tint.
  template <typename W>
  W& Widget(const std::string& name, const Rect& r, Transform* parent = nullptr) {
    Image& img = Box(name, r, parent);
    return img.object().AddComponent<W>();
  }
  // Handles pointers alone. Component updates and fades do not advance here; they need `rt.Frame`.
  void Frame(std::vector<PointerSample> samples) { ui.ProcessPointers(rt, PointerInput{std::move(samples)}); }
};

// Records every pointer event it receives as "<object>:<event>".
struct Probe : Component,
               IPointerEnterHandler,
               IPointerExitHandler,
               IPointerDownHandler,
               IPointerUpHandler,
               IPointerClickHandler,
               IBeginDragHandler,
               IDragHandler,
               IEndDragHandler {
  // Must be set before the first event, as Note uses it unchecked. Several probes may share one
  // journal, which then shows the order between them.
  Journal* journal = nullptr;
  // One entry per drag event, in the order of the "drag" notes.
  std::vector<Vector2> deltas;
  void Note(const char* what) { journal->push_back(object().name() + ":" + what); }
  void OnPointerEnter(const PointerEventData&) override { Note("enter"); }
  void OnPointerExit(const PointerEventData&) override { Note("exit"); }
  void OnPointerDown(const PointerEventData&) override { Note("down"); }
  void OnPointerUp(const PointerEventData&) override { Note("up"); }
  void OnPointerClick(const PointerEventData&) override { Note("click"); }
  void OnBeginDrag(const PointerEventData&) override { Note("begin"); }
  void OnDrag(const PointerEventData& e) override {
    Note("drag");
    deltas.push_back(e.delta);
  }
  void OnEndDrag(const PointerEventData&) override { Note("end"); }
};

// The name is copied into each handler because callers pass temporary strings. The journal is
// taken by reference, so it has to be alive whenever an event fires.
void Listen(Selectable& s, Journal& j, const std::string& name) {
  s.onPointerEnter.Subscribe([&j, name](const PointerEventData&) { j.push_back(name + " enter"); });
  s.onPointerExit.Subscribe([&j, name](const PointerEventData&) { j.push_back(name + " exit"); });
  s.onPointerDown.Subscribe([&j, name](const PointerEventData&) { j.push_back(name + " down"); });
  s.onPointerUp.Subscribe([&j, name](const PointerEventData&) { j.push_back(name + " up"); });
}

TEST(UiPointer, HitTestingRespectsDrawOrderAndRaycastTargets) {
  struct Case {
    const char* name;
    Vector2 point;
    bool frontTakesHits, frontActive, frontImageEnabled;
    int overlaySortOrder;  // a third canvas covering the overlap; < 0 below the main one
    const char* expected;  // object name, or "" for nothing
  };
  const Case cases[] = {
      {"overlap: the later sibling is on top", {150, 150}, true, true, true, -1, "Front"},
      {"front ignores rays", {150, 150}, false, true, true, -1, "Back"},
      {"front inactive", {150, 150}, true, false, true, -1, "Back"},
      {"front image disabled", {150, 150}, true, true, false, -1, "Back"},
      {"back only", {50, 50}, true, true, true, -1, "Back"},
      {"front only", {250, 250}, true, true, true, -1, "Front"},
      {"nothing", {500, 500}, true, true, true, -1, ""},
      {"a canvas sorted above wins", {150, 150}, true, true, true, 1, "Cover"},
  };
  for (const Case& c : cases) {
    // A new world for each row, so that no flags or hover state carry over.
    UiWorld w;
    w.Box("Back", {0, 0, 200, 200});
    Image& front = w.Box("Front", {100, 100, 200, 200});
    SceneObject& other = w.rt.activeScene().CreateObject("Other");
    // At -1 the cover lies under both boxes and never wins, although it spans 140 to 160 and holds
    // the tested point. At 1 it lies over both.
    other.AddComponent<Canvas>().sortOrder = c.overlaySortOrder;
    w.Box("Cover", {140, 140, 20, 20}, &other.transform());
    front.raycastTarget = c.frontTakesHits;
    front.object().SetActive(c.frontActive);
    front.SetEnabled(c.frontImageEnabled);

    Graphic* hit = w.ui.Raycast(w.rt, c.point);
    EXPECT_EQ(hit ? hit->object().name() : "", c.expected) << c.name;
    // Whether a pointer is over the UI is known from the last processed samples, so a frame has to
    // pass before the question; Raycast above needs none.
    w.Frame({Hover(c.point)});
    EXPECT_EQ(w.ui.IsPointerOverUI(), *c.expected != '\0') << c.name;
    EXPECT_FALSE(w.ui.IsPointerOverUI(3)) << "no such finger";
  }
}

TEST(UiPointer, RaycastAllListsTopmostFirst) {
  UiWorld w;
  w.Box("Back", {0, 0, 200, 200});
  w.Box("Front", {100, 100, 200, 200});
  // The reverse of the draw order: what is painted last is hit first.
  const auto hits = w.ui.RaycastAll(w.rt, {150, 150});
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0]->object().name(), "Front");
  EXPECT_EQ(hits[1]->object().name(), "Back");
}

TEST(UiPointer, ScriptedClicksFireOnceOnlyForAPressReleasedOverTheButton) {
  // The button spans 100 to 300 by 100 to 200. Its label starts 140 in from the left, so it covers
  // x from 240 to 290 and the second point lies on it.
  const Vector2 in{150, 150}, label{260, 150}, out{500, 500};
  struct Case {
    const char* name;
    std::vector<std::vector<PointerSample>> frames;
    bool interactable;
    int clicks;
    int downs;
  };
  // A click needs the press and the release on the same button; what happens in between does not
  // matter. In the vanishing row the second frame has no sample for the finger, so the button gets
  // its up but no click.
  const Case cases[] = {
      {"down and up inside", {{Down(0, in)}, {Up(0, in)}}, true, 1, 1},
      {"a tap within one frame", {{Tap(0, in)}}, true, 1, 1},
      {"held over several frames",
       {{Down(0, in)}, {Move(0, in)}, {Move(0, in + Vector2(3, 0))}, {Up(0, in)}},
       true,
       1,
       1},
      {"released outside", {{Down(0, in)}, {Move(0, out)}, {Up(0, out)}}, true, 0, 1},
      {"pressed outside, released inside", {{Down(0, out)}, {Move(0, in)}, {Up(0, in)}}, true, 0, 0},
      {"out and back in", {{Down(0, in)}, {Move(0, out)}, {Move(0, in)}, {Up(0, in)}}, true, 1, 1},
      {"on the label: bubbles up to the button", {{Down(0, label)}, {Up(0, label)}}, true, 1, 1},
      {"the mouse", {{Hover(in)}, {Down(kMousePointerId, in)}, {Up(kMousePointerId, in)}}, true, 1, 1},
      {"a finger that vanishes is cancelled", {{Down(0, in)}, {}}, true, 0, 1},
      {"not interactable", {{Down(0, in)}, {Up(0, in)}}, false, 0, 0},
  };
  for (const Case& c : cases) {
    UiWorld w;
    Button& b = w.Widget<Button>("Button", {100, 100, 200, 100});
    // Its image takes the hit but it has no handler, so the press has to travel up to the button.
    w.Box("Label", {140, 20, 50, 50}, &b.transform());
    b.interactable = c.interactable;
    int clicks = 0, downs = 0, ups = 0;
    b.onClick.Subscribe([&] { ++clicks; });
    b.onPointerDown.Subscribe([&](const PointerEventData&) { ++downs; });
    b.onPointerUp.Subscribe([&](const PointerEventData&) { ++ups; });
    for (const auto& f : c.frames) w.Frame(f);
    EXPECT_EQ(clicks, c.clicks) << c.name;
    EXPECT_EQ(downs, ups) << c.name << ": every down is matched by an up";
    EXPECT_EQ(downs, c.downs) << c.name;
  }
}

TEST(UiPointer, ButtonColoursFollowTheState) {
  UiWorld w;
  Button& b = w.Widget<Button>("Button", {100, 100, 200, 100});
  Image& img = *b.GetComponent<Image>();
  b.colors.fadeDuration = 0.1f;
  const Vector2 in{150, 150};
  struct Step {
    std::vector<PointerSample> frame;
    bool interactable;
    SelectionState state;
    Color tint;
  };
  // The states follow each other, so the order counts: the release leaves the mouse over the
  // button and gives highlighted, not normal. The colours are copied into the steps here, before
  // any state changes.
  const Step steps[] = {
      {{Hover({500, 500})}, true, SelectionState::kNormal, b.colors.normalColor},
      {{Hover(in)}, true, SelectionState::kHighlighted, b.colors.highlightedColor},
      {{Down(kMousePointerId, in)}, true, SelectionState::kPressed, b.colors.pressedColor},
      {{Up(kMousePointerId, in)}, true, SelectionState::kHighlighted, b.colors.highlightedColor},
      {{Hover(in)}, false, SelectionState::kDisabled, b.colors.disabledColor},
      {{Hover({500, 500})}, true, SelectionState::kNormal, b.colors.normalColor},
  };
  for (const Step& s : steps) {
    b.interactable = s.interactable;
    w.Frame(s.frame);
    EXPECT_EQ(b.state(), s.state);
    // 0.3 s in all against a fade of 0.1 s, so the tint has arrived exactly and can be compared
    // without a tolerance.
    for (int i = 0; i < 3; ++i) w.rt.Frame(0.1f);  // past the fade (real time)
    EXPECT_EQ(img.tint(), s.tint) << static_cast<int>(s.state);
  }
}

TEST(UiPointer, EnterAndExitFollowTheHierarchyDeepestFirst) {
  UiWorld w;
  Journal j;
  Probe& panel = w.Box("Panel", {100, 100, 300, 300}).object().AddComponent<Probe>();
  // Placed relative to the panel, so it covers 110 to 160 on the screen and the first hover is
  // inside both.
  Probe& knob = w.Box("Knob", {10, 10, 50, 50}, &panel.transform()).object().AddComponent<Probe>();
  panel.journal = knob.journal = &j;
  w.Frame({Hover({120, 120})});
  w.Frame({Hover({300, 300})});
  w.Frame({Hover({700, 500})});
  // Entering the knob enters the panel as well. Moving from the knob to bare panel sends the panel
  // nothing, since it was already inside; it exits when the pointer leaves both.
  EXPECT_EQ(j, (Journal{"Knob:enter", "Panel:enter", "Knob:exit", "Panel:exit"}));
}

TEST(UiPointer, DragBeginsPastTheThresholdAndStaysWithThePressedObject) {
  UiWorld w;
  Journal j;
  Probe& stick = w.Box("Stick", {100, 100, 100, 100}).object().AddComponent<Probe>();
  stick.journal = &j;
  // Set here so that the distances below do not depend on the default: 5 pixels from the press is
  // no drag, 15 is.
  w.ui.SetDragThreshold(10);
  w.Frame({Down(0, {150, 150})});
  w.Frame({Move(0, {155, 150})});  // under the threshold
  w.Frame({Move(0, {165, 150})});
  w.Frame({Move(0, {400, 153})});  // far outside: captured
  w.Frame({Up(0, {400, 153})});
  // Begin and the first drag come in the same frame. Later the pointer leaves the stick, which
  // still exits but keeps receiving drags, and at the release the up comes before the end.
  EXPECT_EQ(j, (Journal{"Stick:enter", "Stick:down", "Stick:begin", "Stick:drag", "Stick:exit", "Stick:drag",
                        "Stick:up", "Stick:end"}));
  ASSERT_EQ(stick.deltas.size(), 2u);
  // Deltas are measured from the previous frame, not from the press: 165 - 155 = 10, and then 400
  // - 165 = 235.
  EXPECT_EQ(stick.deltas[0], Vector2(10, 0));
  EXPECT_EQ(stick.deltas[1], Vector2(235, 3));
}

// Hover and press are tracked apart. The right button is entered by a finger already down and gets
// neither a down nor an up.
TEST(UiPointer, FingerSlidingFromOneButtonOntoAnotherExitsAndEnters) {
  UiWorld w;
  Journal j;
  Button& left = w.Widget<Button>("Left", {0, 0, 100, 100});
  Button& right = w.Widget<Button>("Right", {120, 0, 100, 100});
  Listen(left, j, "L");
  Listen(right, j, "R");
  w.Frame({Down(0, {50, 50})});
  w.Frame({Move(0, {110, 50})});  // the gap between them
  w.Frame({Move(0, {170, 50})});
  w.Frame({Up(0, {170, 50})});
  // The press stays with the left button; hover moves on (the steering pedals rely on it).
  EXPECT_EQ(j, (Journal{"L enter", "L down", "L exit", "R enter", "L up", "R exit"}));
}

TEST(UiPointer, DisablingAHeldButtonReleasesItOnce) {
  UiWorld w;
  Journal j;
  Button& pedal = w.Widget<Button>("Pedal", {0, 0, 100, 100});
  Listen(pedal, j, "P");
  w.Frame({Down(0, {50, 50})});
  EXPECT_TRUE(pedal.isPointerDown());
  pedal.object().SetActive(false);  // the control scheme is switched
  // Checked with no frame in between: the up and the exit are sent from within SetActive. That way
  // a held pedal cannot stay pressed once it is hidden.
  EXPECT_EQ(j, (Journal{"P enter", "P down", "P up", "P exit"}));
  EXPECT_FALSE(pedal.isPointerDown());
  EXPECT_FALSE(pedal.isPointerInside());
  // The finger is still on the screen, but its press is over and must not come back to life.
  w.Frame({Move(0, {60, 50})});
  w.Frame({Up(0, {60, 50})});
  EXPECT_EQ(j.size(), 4u) << "nothing more for the hidden button";

  pedal.object().SetActive(true);
  // Another finger makes a full round of enter, down, up and exit, four entries more.
  w.Frame({Down(1, {50, 50})});
  w.Frame({Up(1, {50, 50})});
  EXPECT_EQ(j.size(), 8u) << "works again once shown";
}

// A slider 200 px wide at (100, 100) with fill and handle, built like the menu's volume sliders.
struct SliderRig {
  explicit SliderRig(UiWorld& w) {
    slider = &w.Widget<Slider>("Volume", {100, 100, 200, 20});
    RectTransform& fillArea = w.Node("Fill Area", {}, &slider->transform());
    fillArea.Stretch();
    RectTransform& fill = w.Node("Fill", {}, &fillArea.transform());
    fill.Stretch();
    // Lets presses on the fill through to the slider's own image behind it. The handle keeps
    // taking hits.
    fill.object().AddComponent<Image>().raycastTarget = false;
    RectTransform& slide = w.Node("Handle Slide Area", {}, &slider->transform());
    slide.Stretch();
    RectTransform& handle = w.Node("Handle", {}, &slide.transform());
    handle.anchoredPosition = {0, 0};
    handle.sizeDelta = {20, 0};
    // With the pivot in the middle and no offset, the handle's centre lies right on its anchor,
    // which the slider moves along the track.
    handle.pivot = {0.5f, 0.5f};
    handle.object().AddComponent<Image>();
    slider->fillRect = &fill;
    slider->handleRect = &handle;
    // Comes after the rects are wired, so that fill and handle start in step with the value, and
    // before the subscription.
    slider->SetValueWithoutNotify(0);
    // The handler holds `this`, so the rig must stay where it was built.
    slider->onValueChanged.Subscribe([this](float v) { values.push_back(v); });
  }
  Slider* slider = nullptr;
  std::vector<float> values;
};

// The value is the pointer's place along the track: (150 - 100) / 200 = 0.25. Past the end it is
// clamped to 1, and once the press is captured the height of the pointer plays no part.
TEST(UiPointer, DraggingASliderSetsItsValue) {
  UiWorld w;
  SliderRig rig(w);
  Slider& s = *rig.slider;
  // The handle is centred at 100 and reaches to 110, so this press lands on the track and the
  // value jumps to it.
  w.Frame({Down(0, {150, 110})});  // a quarter along, off the handle
  w.Frame({Move(0, {250, 110})});
  w.Frame({Move(0, {400, 110})});  // past the end
  w.Frame({Move(0, {200, 500})});  // far above: still dragging
  w.Frame({Up(0, {200, 500})});
  w.Frame({Hover({300, 110})});  // a hovering mouse changes nothing
  ASSERT_EQ(rig.values.size(), 4u);
  EXPECT_FLOAT_EQ(rig.values[0], 0.25f);
  EXPECT_FLOAT_EQ(rig.values[1], 0.75f);
  EXPECT_FLOAT_EQ(rig.values[2], 1.0f);
  EXPECT_FLOAT_EQ(rig.values[3], 0.5f);
  // Fill and handle follow by their anchors and not by pixels, so they stay right when the slider
  // is resized.
  EXPECT_FLOAT_EQ(s.fillRect->anchorMax.x, 0.5f);
  EXPECT_FLOAT_EQ(s.handleRect->anchorMin.x, 0.5f);
  EXPECT_NEAR(s.handleRect->screenCenter().x, 200, 1e-3f);
}

TEST(UiPointer, GrabbingTheHandleKeepsItsOffset) {
  UiWorld w;
  SliderRig rig(w);
  rig.slider->SetValueWithoutNotify(0.5f);  // handle centred at x = 200
  // 6 pixels right of the centre and within the handle's half width of 10. That offset is kept: a
  // pointer at 256 puts the centre at 250, which is 0.75, where a plain jump would give 0.78.
  w.Frame({Down(0, {206, 110})});
  EXPECT_TRUE(rig.values.empty()) << "grabbing does not jump";
  w.Frame({Move(0, {256, 110})});
  ASSERT_EQ(rig.values.size(), 1u);
  EXPECT_NEAR(rig.values[0], 0.75f, 1e-5f);
}

TEST(UiPointer, SliderRangeWholeNumbersAndClamping) {
  UiWorld w;
  SliderRig rig(w);
  Slider& s = *rig.slider;
  s.SetMaxValue(10);
  s.SetWholeNumbers(true);
  struct Case {
    float set, value, normalized;
  };
  // The normalized value comes from the rounded one: 3.4 gives 3 and so 0.3, not 0.34. Values
  // outside 0 to 10 are clamped.
  for (const Case c : {Case{3.4f, 3, 0.3f}, Case{3.6f, 4, 0.4f}, Case{12, 10, 1}, Case{-5, 0, 0}}) {
    s.SetValue(c.set);
    EXPECT_FLOAT_EQ(s.value(), c.value) << c.set;
    EXPECT_FLOAT_EQ(s.normalizedValue(), c.normalized) << c.set;
  }
  // The SetValue calls above notified too.
  rig.values.clear();
  // 1.65 rounds to 2 and the next sample's 3.55 to 4. The release changes nothing and so reports
  // nothing.
  w.Frame({Down(0, {133, 110})});  // 0.165 of 10
  w.Frame({Move(0, {171, 110})});  // 0.355
  w.Frame({Up(0, {171, 110})});
  EXPECT_EQ(rig.values, (std::vector<float>{2, 4}));
  rig.values.clear();
  s.SetMaxValue(3);  // shrinking the range moves the value and says so
  EXPECT_EQ(rig.values, (std::vector<float>{3}));
  s.SetValueWithoutNotify(1);
  EXPECT_EQ(rig.values.size(), 1u);
}

TEST(UiPointer, TwoFingersDragAndPressAtOnce) {
  UiWorld w;
  SliderRig rig(w);  // stands in for the steering wheel: dragged by finger 0
  Button& gas = w.Widget<Button>("Gas", {600, 50, 100, 100});
  int clicks = 0;
  gas.onClick.Subscribe([&] { ++clicks; });
  const Vector2 pedal{650, 100};

  w.Frame({Down(0, {150, 110})});
  // Both fingers are in one frame, and each must keep a press of its own: the new one on the pedal
  // may not end the drag on the slider.
  w.Frame({Move(0, {200, 110}), Down(1, pedal)});
  EXPECT_TRUE(gas.isPointerDown());
  EXPECT_TRUE(w.ui.IsPointerOverUI(1));
  w.Frame({Move(0, {250, 110}), Move(1, pedal)});
  // Lifting the second finger clicks the pedal while the first goes on dragging.
  w.Frame({Move(0, {300, 110}), Up(1, pedal)});
  w.Frame({Up(0, {300, 110})});
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(gas.isPointerDown());
  EXPECT_EQ(rig.values, (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f}));
  EXPECT_FALSE(rig.slider->isPointerDown());
}

TEST(UiPointer, ToggleFlipsOnClick) {
  UiWorld w;
  Toggle& t = w.Widget<Toggle>("Music", {0, 0, 50, 50});
  Image& check = w.Box("Checkmark", {10, 10, 30, 30}, &t.transform());
  t.graphic = &check;
  std::vector<bool> changes;
  t.onValueChanged.Subscribe([&](bool on) { changes.push_back(on); });
  EXPECT_TRUE(t.isOn());
  // This tap lands on the checkmark and bubbles up to the toggle. The mark is then disabled, so
  // the second tap at the same point hits the toggle's own image.
  w.Frame({Tap(0, {25, 25})});
  EXPECT_FALSE(t.isOn());
  EXPECT_FALSE(check.enabled());
  w.Frame({Tap(0, {25, 25})});
  EXPECT_TRUE(check.enabled());
  t.SetIsOnWithoutNotify(false);
  // Two entries for two taps; the silent setter added none.
  EXPECT_EQ(changes, (std::vector<bool>{false, true}));
}

TEST(UiPointer, PointerSourceRunsAtTheStartOfTheFrame) {
  UiWorld w;
  Button& b = w.Widget<Button>("Start", {0, 0, 100, 100});
  struct Watcher : Component {
    int seenInFrame = -1;
    int* clicks = nullptr;
    void OnFrame() override {
      // Keeps the first frame in which a click has been counted and ignores later ones.
      if (*clicks > 0 && seenInFrame < 0) seenInFrame = static_cast<int>(time().frameCount());
    }
  };
  int clicks = 0;
  b.onClick.Subscribe([&] { ++clicks; });
  Watcher& watcher = w.rt.activeScene().CreateObject("Watcher").AddComponent<Watcher>();
  watcher.clicks = &clicks;
  int frame = 0;
  // The runtime asks the source once per frame, so `frame` runs along with the frame count and the
  // third call delivers the tap.
  w.ui.SetPointerSource([&] {
    ++frame;
    return PointerInput{{frame == 3 ? Tap(0, {50, 50}) : Hover({500, 500})}};
  });
  for (int i = 0; i < 5; ++i) w.rt.Frame(1 / 60.0f);
  EXPECT_EQ(clicks, 1);
  // Had the pointers been handled after the components' OnFrame, the watcher would have seen the
  // click in frame 4.
  EXPECT_EQ(watcher.seenInFrame, 3) << "the click is visible to components in the same frame";
}

}  // namespace
}  // namespace engine
