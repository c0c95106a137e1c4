// The text field played through the real Input service and the UI's pointer pass, headless: focus
// by click, typing at the caret, Enter keeps, Escape restores, a press elsewhere keeps.
#include "engine/ui/input_field.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/input/input.h"
#include "engine/input/pointer_sampling.h"
#include "engine/input/scripted_input_source.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/font.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"

namespace engine {
namespace {

// Runs one callback per frame inside Poll, as a keyboard would report.
struct FeedSource : InputSource {
  // Filled by `FieldWorld::Frame`; empty when a frame brings no events.
  std::function<void(Input&)> next;
  void Poll(Runtime&, Input& input) override {
    if (!next) return;
    // Taken out and cleared before the call, so a callback that sets `next` would keep its new
    // value. The explicit null is needed because a moved-from `std::function` may hold anything.
    auto f = std::move(next);
    next = nullptr;
    f(input);
  }
};

// A UI with one canvas, to which a test adds its fields. Events go from `Frame` through the feed
// into `Input`; the UI takes pointers from there by way of `SamplePointers`, and the fields report
// what happens to the journal. Tests compare that journal and the fields' state after the frames
// they have played.
struct FieldWorld {
  Runtime rt;
  Input& input = rt.AddSystem(std::make_unique<Input>());
  FeedSource& feed = input.AddSource(std::make_unique<FeedSource>());
  UiSystem& ui = rt.AddSystem(std::make_unique<UiSystem>());
  Canvas* canvas = nullptr;
  // Shared by all fields of the world, as "name event text", so it also shows the order of events
  // between two fields.
  std::vector<std::string> journal;

  FieldWorld() {
    ui.screenSize = {800, 600};
    // Only pointers are wired here; the focus-ring test adds its own navigation source.
    ui.SetPointerSource([this] { return SamplePointers(input); });
    canvas = &rt.activeScene().CreateObject("Canvas").AddComponent<Canvas>();
  }

  // A 300 x 40 field with its bottom-left corner at `at` (screen px = canvas units here).
  InputField& Field(const std::string& name, Vector2 at) {
    SceneObject& box = rt.activeScene().CreateObject(name, &canvas->transform());
    RectTransform& r = box.AddComponent<RectTransform>();
    r.ApplyPreset(AnchorPreset::kBottomLeft);
    r.anchoredPosition = at;
    r.sizeDelta = {300, 40};
    box.AddComponent<Image>();
    SceneObject& label = rt.activeScene().CreateObject("Text", &box.transform());
    label.AddComponent<RectTransform>().Stretch();
    Text& text = label.AddComponent<Text>();
    text.fontSize = 20;
    text.alignment = TextAnchor::kMiddleLeft;
    // The label covers the box, so it must not catch the pointer: the click is meant for the field
    // under it.
    text.raycastTarget = false;
    InputField& field = box.AddComponent<InputField>();
    // The field draws its text through this label. The label may hold just a part of it, so tests
    // read the content from `field.text()`.
    field.textComponent = &text;
    // Captures `name` by value, since the parameter ends with this call and the handlers run
    // later.
    field.onValueChanged.Subscribe([this, name](const std::string& t) { journal.push_back(name + " changed " + t); });
    field.onSubmit.Subscribe([this, name](const std::string& t) { journal.push_back(name + " submit " + t); });
    field.onCancel.Subscribe([this, name](const std::string& t) { journal.push_back(name + " cancel " + t); });
    return field;
  }

  void Frame(std::function<void(Input&)> events = {}) {
    feed.next = std::move(events);
    rt.Frame(1 / 60.0f);
  }
  // Press and release fall in separate frames. For a field at (100, 100), which spans 100..400 by
  // 100..140, the usual (150, 120) is inside.
  void Click(Vector2 at) {
    Frame([at](Input& in) {
      in.SetMousePosition(at);
      in.SetMouseButton(0, true);
    });
    Frame([](Input& in) { in.SetMouseButton(0, false); });
  }
  // The whole string arrives in one frame and so counts as one edit, with one "changed" entry.
  void Type(const std::string& utf8) {
    Frame([utf8](Input& in) { in.AddText(utf8); });
  }
  void Press(KeyCode key) {
    Frame([key](Input& in) { in.SetKey(key, true); });
    Frame([key](Input& in) { in.SetKey(key, false); });
  }
};

TEST(InputField, AClickFocusesTypingGoesInAtTheCaretAndEnterKeepsIt) {
  FieldWorld w;
  InputField& field = w.Field("Name", {100, 100});
  w.Frame();
  EXPECT_FALSE(field.isFocused());
  w.Type("lost");
  EXPECT_EQ(field.text(), "") << "typing reaches no field before a click";

  w.Click({150, 120});
  ASSERT_TRUE(field.isFocused());
  EXPECT_TRUE(w.input.textEntry()) << "the field holds the keyboard";
  // The caret stands at 2 after "ab", Left takes it to 1, and the X goes in there and leaves it at
  // 2, before the b.
  w.Type("ab");
  w.Press(KeyCode::LeftArrow);
  w.Type("X");
  EXPECT_EQ(field.text(), "aXb");
  EXPECT_EQ(field.caretPosition(), 2u);
  // Delete takes the character after the caret, the b; Backspace further down takes the one before
  // it, the X.
  w.Press(KeyCode::Delete);
  EXPECT_EQ(field.text(), "aX");
  w.Press(KeyCode::Home);
  w.Type("\xC4\x9F");  // ğ
  EXPECT_EQ(field.text(),
            "\xC4\x9F"
            "aX");
  w.Press(KeyCode::End);
  w.Press(KeyCode::Backspace);
  EXPECT_EQ(field.text(),
            "\xC4\x9F"
            "a");

  // Enter in the same frame as the last letters keeps them; the key itself does nothing else.
  w.Frame([](Input& in) {
    // Text and Return share one frame, so the field has to take in the "!" before Return ends the
    // entry.
    in.AddText("!");
    in.SetKey(KeyCode::Return, true);
  });
  EXPECT_FALSE(field.isFocused());
  EXPECT_TRUE(w.input.textEntry()) << "shortcuts stay quiet for the frame that ended the entry";
  w.Frame([](Input& in) { in.SetKey(KeyCode::Return, false); });
  EXPECT_FALSE(w.input.textEntry());
  EXPECT_EQ(w.journal.back(),
            "Name submit \xC4\x9F"
            "a!");
  // Neither the end of the entry nor the later release of Return may submit a second time.
  EXPECT_EQ(std::count_if(w.journal.begin(), w.journal.end(),
                          [](const std::string& s) { return s.find("submit") != std::string::npos; }),
            1);
  EXPECT_EQ(w.journal.front(), "Name changed ab") << "every edit is told, a frame's typing as one";
}

TEST(InputField, EscapePutsBackTheTextFromWhenFocusCame) {
  FieldWorld w;
  InputField& field = w.Field("Speed", {100, 100});
  // Set without notice, so the journal holds nothing but what the user does.
  field.SetTextWithoutNotify("5");
  w.Click({150, 120});
  // The click puts the caret at the end, so this erases the 5 and is told as a change to empty
  // text.
  w.Press(KeyCode::Backspace);
  w.Type("7.5");
  EXPECT_EQ(field.text(), "7.5");
  w.Press(KeyCode::Escape);
  EXPECT_FALSE(field.isFocused());
  EXPECT_EQ(field.text(), "5");
  // Putting the old text back is itself a change and comes before the cancel, which carries the
  // restored text.
  EXPECT_EQ(w.journal,
            (std::vector<std::string>{"Speed changed ", "Speed changed 7.5", "Speed changed 5", "Speed cancel 5"}));
}

TEST(InputField, APressElsewhereOrAnotherFieldKeepsTheTextAndTakesTheFocus) {
  FieldWorld w;
  InputField& key = w.Field("Key", {100, 100});
  InputField& value = w.Field("Value", {100, 200});
  w.Click({150, 120});
  w.Type("theme");
  // Lands in the Value field, which spans y 200 to 240: the press submits Key and gives the
  // keyboard to Value.
  w.Click({150, 220});
  EXPECT_FALSE(key.isFocused());
  EXPECT_TRUE(value.isFocused());
  EXPECT_TRUE(w.input.textEntry());
  w.Type("2");
  EXPECT_EQ(key.text(), "theme") << "typing goes to the focused field only";
  w.Click({700, 500});  // empty screen
  EXPECT_FALSE(value.isFocused());
  w.Frame();
  EXPECT_FALSE(w.input.textEntry());
  // Both fields submit on losing the focus to a press, though no Return was pressed, and Key's
  // submit precedes Value's first edit.
  EXPECT_EQ(w.journal,
            (std::vector<std::string>{"Key changed theme", "Key submit theme", "Value changed 2", "Value submit 2"}));

  // Tab keeps the text and goes on to the next field.
  key.next = &value;
  // The caret comes in at the end of "theme", so the s makes "themes".
  w.Click({150, 120});
  w.Type("s");
  w.Press(KeyCode::Tab);
  EXPECT_FALSE(key.isFocused());
  EXPECT_TRUE(value.isFocused());
  EXPECT_EQ(w.journal.back(), "Key submit themes");
  w.Press(KeyCode::Tab);
  EXPECT_TRUE(value.isFocused()) << "a field without a next keeps the focus on Tab";
  // Ends Value's entry, so the touch below starts with no field typing.
  w.Press(KeyCode::Escape);

  // A finger works as the mouse does.
  w.Frame([](Input& in) { in.BeginTouch(0, {150, 120}); });
  // The focus must outlast the lift of the finger, not just its landing.
  w.Frame([](Input& in) { in.EndTouch(0, {150, 120}); });
  EXPECT_TRUE(key.isFocused());
}

// "+ pair" focuses the new row's key field from its click: a tap that lands and lifts within one
// frame must not count as a press elsewhere for the field it just focused.
TEST(InputField, APressThatGaveTheFocusDoesNotTakeItAway) {
  FieldWorld w;
  InputField& field = w.Field("Key", {100, 100});
  SceneObject& add = w.rt.activeScene().CreateObject("Add", &w.canvas->transform());
  RectTransform& r = add.AddComponent<RectTransform>();
  r.ApplyPreset(AnchorPreset::kBottomLeft);
  r.anchoredPosition = {100, 300};
  r.sizeDelta = {100, 40};
  add.AddComponent<Image>();
  // `Focus` is called from inside the click, while the same pointer pass is still at work.
  add.AddComponent<Button>().onClick.Subscribe([&] { field.Focus(); });
  // Down and up within one `Poll`: the press edge and the click that focuses the field belong to
  // the same frame.
  w.Frame([](Input& in) {
    in.SetMousePosition({150, 320});
    in.SetMouseButton(0, true);
    in.SetMouseButton(0, false);
  });
  EXPECT_TRUE(field.isFocused());
  w.Type("a b");
  EXPECT_EQ(field.text(), "a b");
}

// Keyboard and pad players reach a field with the focus ring: submit starts the typing, and the
// typing keeps the ring (arrows move the caret, Return ends it without starting it again).
TEST(InputField, TheFocusRingStartsTypingAndStaysWhileItTypes) {
  FieldWorld w;
  InputField& key = w.Field("Key", {100, 100});
  InputField& value = w.Field("Value", {100, 200});
  // What the UI reads as navigation in the next frame; `press` fills it alongside the key itself.
  NavigationInput nav;
  // Each value is handed out once and replaced by an empty one, so the frame that releases the key
  // brings no second submit or move.
  w.ui.SetNavigationSource([&] { return std::exchange(nav, NavigationInput{}); });
  auto press = [&](KeyCode k, NavigationInput asRead) {
    nav = asRead;  // what the menu sampler reads from the same key
    w.Frame([k](Input& in) { in.SetKey(k, true); });
    w.Frame([k](Input& in) { in.SetKey(k, false); });
  };
  NavigationInput submit;
  submit.submit = true;
  NavigationInput up;
  up.move = {0, 1};
  // Puts the ring on the field without starting the typing; that takes the submit below.
  w.ui.SetFocus(&key);

  press(KeyCode::Return, submit);
  ASSERT_TRUE(key.isFocused()) << "the Return that started the typing does not end it";
  w.Type("ab");
  press(KeyCode::LeftArrow, NavigationInput{});
  // Value lies above Key, so this move would carry the ring there if the field were not typing.
  press(KeyCode::UpArrow, up);
  EXPECT_EQ(w.ui.focused(), &key) << "the ring stays on the field that types";
  EXPECT_FALSE(value.isFocused());
  // The same Return reaches the field as a key and the UI as a submit. It has to end the typing
  // without the submit starting it anew.
  press(KeyCode::Return, submit);
  EXPECT_FALSE(key.isFocused());
  EXPECT_EQ(w.journal.back(), "Key submit ab");

  w.Click({150, 220});
  EXPECT_EQ(w.ui.focused(), &value) << "a field clicked into takes the ring along";
}

TEST(InputField, CharactersAreWholeAndTheLimitHolds) {
  struct Case {
    const char* name;
    // 0 stands for no limit.
    int limit;
    const char* start;
    const char* typed;
    int backspaces;
    const char* expected;
  };
  // Strings are UTF-8, and a character is a code point. In the limit case the start text has two
  // characters in four bytes, so a limit of 3 leaves room for the x alone. The four bytes from F5
  // and the three of the surrogate each turn into one replacement character, EF BF BD.
  const Case cases[] = {
      {"two-byte letters erase whole", 0,
       "\xC3\xA7"
       "\xC4\xB1",
       "", 1, "\xC3\xA7"},
      {"a four-byte sign erases whole", 0, "a\xF0\x9F\x9A\x97", "", 1, "a"},
      {"the limit counts characters, not bytes", 3, "\xC3\xA7\xC3\xA7", "xyz", 0, "\xC3\xA7\xC3\xA7x"},
      {"a start text is cut to the limit", 2, "abcd", "", 0, "ab"},
      {"room comes back after a backspace", 2, "ab", "", 1, "a"},
      {"control codes and newlines are not typed", 0, "", "a\nb\tc\x7F", 0, "abc"},
      {"malformed bytes become one replacement", 0, "", "a\xFF", 0, "a\xEF\xBF\xBD"},
      {"beyond the last code point", 0, "", "\xF5\x80\x80\x80", 0, "\xEF\xBF\xBD"},
      {"a lone surrogate", 0, "\xED\xA0\x80", "", 0, "\xEF\xBF\xBD"},
      {"backspace at the start does nothing", 0, "", "", 2, ""},
  };
  for (const Case& c : cases) {
    FieldWorld w;
    InputField& field = w.Field("F", {100, 100});
    // Set before the text, so that the start text is already cut to it.
    field.characterLimit = c.limit;
    field.SetTextWithoutNotify(c.start);
    w.Click({150, 120});
    // An empty string is skipped, so those cases test the start text and Backspace without any
    // typing.
    if (*c.typed) w.Type(c.typed);
    for (int i = 0; i < c.backspaces; ++i) w.Press(KeyCode::Backspace);
    EXPECT_EQ(field.text(), c.expected) << c.name;
    // The caret is counted in bytes: after the limit case it stands at 5, though the field shows
    // three characters.
    EXPECT_EQ(field.caretPosition(), field.text().size()) << c.name;
  }
}

TEST(InputField, HeldEditingKeysRepeat) {
  FieldWorld w;
  InputField& field = w.Field("F", {100, 100});
  field.SetTextWithoutNotify("abcdef");
  w.Click({150, 120});
  // The press erases the f, the two repeats the e and the d.
  w.Frame([](Input& in) { in.SetKey(KeyCode::Backspace, true); });
  w.Frame([](Input& in) { in.RepeatKey(KeyCode::Backspace); });
  w.Frame([](Input& in) { in.RepeatKey(KeyCode::Backspace); });
  w.Frame();  // held, no repeat this frame
  EXPECT_EQ(field.text(), "abc");
}

TEST(InputField, TheCaretStandsAfterTheTextBeforeIt) {
  FieldWorld w;
  InputField& field = w.Field("F", {100, 100});
  w.Click({150, 120});
  w.Frame();
  // The caret is the sole child of the label's object, so its screen position can be read from
  // there.
  auto caretX = [&] {
    Transform& t = field.textComponent->transform();
    EXPECT_EQ(t.childCount(), 1);
    return t.GetChild(0)->object().GetComponent<RectTransform>()->screenCenter().x;
  };
  const float empty = caretX();
  EXPECT_NEAR(empty, 100, 1) << "at the left edge of an empty field";
  w.Type("www ");
  const float typed = caretX();
  // Without a font all widths are zero and the caret could not move, so the rest is skipped.
  const Font* font = field.textComponent->resolvedFont();
  if (!font) GTEST_SKIP() << "no system font: text measures zero";
  EXPECT_GT(typed, empty + 30) << "after four letters of 20-unit text, the space included";
  w.Press(KeyCode::Home);
  EXPECT_NEAR(caretX(), empty, 0.01f);
  w.Press(KeyCode::Return);
  // After Return the caret's object is still there; its image is merely switched off.
  Image* caret = field.textComponent->transform().GetChild(0)->object().GetComponent<Image>();
  EXPECT_FALSE(caret->enabled()) << "no caret without focus";
}

TEST(InputField, TextWiderThanTheBoxShowsTheRunAroundTheCaret) {
  FieldWorld w;
  InputField& field = w.Field("F", {100, 100});
  if (!field.textComponent->resolvedFont()) GTEST_SKIP() << "no system font: text measures zero";
  // Long enough to overflow the 300-unit box, so the field has to choose which run of it to show.
  const std::string full = "playerSpeedOfTheRunnerOnTheLongestStreetOfTheWholeTownAtNight";
  w.Click({150, 120});
  w.Type(full);
  w.Frame();
  const Text& shown = *field.textComponent;
  auto caretX = [&] { return shown.transform().GetChild(0)->object().GetComponent<RectTransform>()->screenCenter().x; };
  // `shown.text` is the visible run, while `field.text()` keeps the whole string.
  ASSERT_LT(shown.text.size(), full.size()) << "the test's text is wider than 300 units";
  // Takes as many characters off the end of the full text as are shown: the visible run has to be
  // its tail.
  EXPECT_EQ(full.substr(full.size() - shown.text.size()), shown.text) << "the end, where the caret is";
  EXPECT_LE(shown.preferredWidth(), 300.0f);
  EXPECT_GE(caretX(), 100.0f);
  // The box ends at 400; the extra unit leaves room for a caret standing right at that edge.
  EXPECT_LE(caretX(), 401.0f);
  w.Press(KeyCode::Home);
  EXPECT_EQ(full.substr(0, shown.text.size()), shown.text) << "Home scrolls back to the start";
  EXPECT_NEAR(caretX(), 100, 1);
  w.Press(KeyCode::End);
  // End scrolls to the tail once more, so the check below proves that losing the focus brings the
  // start back.
  w.Press(KeyCode::Return);
  EXPECT_EQ(full.substr(0, shown.text.size()), shown.text) << "a field at rest shows its start";
  EXPECT_EQ(field.text(), full) << "all of it is kept";
}

TEST(InputField, AFieldThatCannotBeUsedLetsGoWithoutASay) {
  FieldWorld w;
  InputField& field = w.Field("F", {100, 100});
  field.interactable = false;
  w.Click({150, 120});
  EXPECT_FALSE(field.isFocused()) << "a field that is not interactable takes no focus";
  field.interactable = true;
  w.Click({150, 120});
  ASSERT_TRUE(field.isFocused());
  w.Type("x");
  // The focus goes at once, inside this call; the keyboard is checked a frame later.
  field.object().SetActive(false);
  EXPECT_FALSE(field.isFocused());
  w.Frame();
  EXPECT_FALSE(w.input.textEntry()) << "a hidden field gives the keyboard back";
  EXPECT_EQ(field.text(), "x");
  // Just the typing is told: hiding the field brings neither a submit nor a cancel.
  EXPECT_EQ(w.journal, (std::vector<std::string>{"F changed x"}));
}

TEST(InputField, AnInputTimelineTypesIntoIt) {
  FieldWorld w;
  InputField& field = w.Field("F", {100, 100});
  // A second source beside the feed. The frames below pass no callback, so the events come from
  // the script alone.
  auto& script = w.input.AddSource(std::make_unique<ScriptedInputSource>());
  ASSERT_TRUE(script.Load(R"({"events": [
    {"frame": 1, "type": "mouseMove", "position": [150, 120]},
    {"frame": 1, "type": "mouseButton", "button": 0, "down": true},
    {"frame": 2, "type": "mouseButton", "button": 0, "down": false},
    {"frame": 3, "type": "text", "text": "health"},
    {"frame": 4, "type": "key", "key": "backspace", "down": true},
    {"frame": 5, "type": "key", "key": "backspace", "down": false},
    {"frame": 6, "type": "key", "key": "return", "down": true},
    {"frame": 7, "type": "key", "key": "return", "down": false}
  ]})"));
  // Eight frames reach the last scripted event, in frame 7, even if the count starts at 0.
  for (int i = 0; i < 8; ++i) w.Frame();
  // "health" less one Backspace; Return then submits what is left.
  EXPECT_EQ(field.text(), "healt");
  EXPECT_EQ(w.journal.back(), "F submit healt");
}

}  // namespace
}  // namespace engine
