#pragma once
// A one-line text field. A click (or tap) focuses it; typing inserts at the caret; Left / Right,
// Home / End move it; Backspace and Delete remove a character (held keys repeat). Enter keeps the
// text, Escape puts back what the field held when focus came, Tab keeps it and moves to `next`. A
// press anywhere else, or focusing another field, keeps the text too: one field of a runtime is
// focused at a time. While focused the field holds the keyboard (Input::BeginTextEntry, which also
// raises a phone's keyboard) and shows a blinking caret, a child of its Text. Text wider than the
// box scrolls to keep the caret in view.
//
//   InputField& field = box.object().AddComponent<InputField>();  // over an Image, its box
//   field.textComponent = &label;                                  // a child Text that shows the value
//   field.onSubmit.Subscribe(this, [this](const std::string& text) { ... });
//
// Hiding or disabling a focused field ends editing quietly: the text stays as typed and nobody is
// told, since whoever listens may be going away with it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/color.h"
#include "engine/run/event.h"
#include "engine/scene/ref.h"
#include "engine/ui/selectable.h"

namespace engine {

class Image;
class Text;

class InputField : public Selectable, public IPointerClickHandler {
 public:
  Ref<Text> textComponent;  // shows the text (kept to one line); its alignment is the field's
  Ref<Text> placeholder;    // shown while the text is empty and the field not focused; optional
  Ref<InputField> next;     // Tab keeps the text and focuses this one; optional
  int characterLimit = 0;   // most characters (code points) the text holds; 0: no limit
  Color caretColor{1, 1, 1, 1};
  float caretWidth = 2;          // canvas units
  float caretBlinkRate = 0.85f;  // on-off cycles per second of real time; 0: steady

  Event<const std::string&> onValueChanged;  // after every change made by typing
  Event<const std::string&> onSubmit;        // editing ended keeping the text
  Event<const std::string&> onCancel;        // Escape: the text is back to what it was; called with it

  const std::string& text() const { return text_; }
  // Replaces the text from code (cut to characterLimit) and tells nobody. While focused the caret
  // goes to the end and Escape returns to this text.
  void SetTextWithoutNotify(std::string text);
  bool isFocused() const { return focused_; }
  size_t caretPosition() const { return caret_; }  // bytes into text(), on a character boundary

  // Focuses the field as a click would (another focused field keeps its text and lets go); the
  // caret goes to the end. Does nothing when not interactable.
  void Focus();
  void Submit();  // ends editing, keeping the text
  void Cancel();  // ends editing, restoring the text

  void OnPointerDown(const PointerEventData& e) override;
  void OnPointerClick(const PointerEventData& e) override;
  // Keyboard and pad players: submit on the focus ring starts typing, and while typing the arrows
  // move the caret, not the ring.
  void OnSubmit() override { Focus(); }
  bool OnNavigateMove(Vector2Int) override { return focused_; }
  void OnStart() override;
  void OnFrame() override;
  void OnDisable() override;

 private:
  void Type(std::string_view utf8);
  void Erase(size_t from, size_t to);
  void Changed();
  void LoseFocus();
  void ShowText();
  void FitShownRun(const Text& label);
  void PlaceCaret();
  Image* Caret();

  std::string text_;
  std::string before_;  // the text when focus came
  size_t caret_ = 0;
  size_t shownFrom_ = 0, shownTo_ = 0;  // the run of text_ the box shows
  bool focused_ = false;
  std::int64_t pressedFrame_ = -1;  // a press on this field; a press in any other frame is elsewhere
  std::int64_t focusedFrame_ = -1;
  double focusedAt_ = 0;  // real time, for the blink
  Ref<Image> caretImage_;
};

}  // namespace engine
