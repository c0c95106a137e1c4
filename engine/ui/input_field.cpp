#include "engine/ui/input_field.h"

#include <algorithm>
#include <cmath>

#include "engine/input/input.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/font.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"

namespace engine {

namespace {

// The field that has the keyboard, one per runtime.
struct FocusedField {
  Ref<InputField> field;
};

bool IsContinuation(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

size_t PreviousBoundary(const std::string& s, size_t at) {
  if (at == 0) return 0;
  --at;
  while (at > 0 && IsContinuation(s[at])) --at;
  return at;
}

size_t NextBoundary(const std::string& s, size_t at) {
  if (at >= s.size()) return s.size();
  ++at;
  while (at < s.size() && IsContinuation(s[at])) ++at;
  return at;
}

size_t CountCharacters(const std::string& s) {
  return static_cast<size_t>(std::count_if(s.begin(), s.end(), [](char c) { return !IsContinuation(c); }));
}

// Only valid UTF-8 goes out (level files are JSON): what no code point is becomes U+FFFD.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Pen advance of a run of text on one line, trailing spaces included (the caret goes after them).
float RunWidth(const Font* font, std::string_view utf8, float size) {
  if (!font) return 0;
  float w = 0;
  int previous = -1;
  for (char32_t cp : DecodeUtf8(utf8)) {
    const int glyph = font->GlyphIndex(cp);
    if (previous >= 0) w += font->Kerning(previous, glyph, size);
    w += font->Advance(glyph, size);
    previous = glyph;
  }
  return w;
}

}  // namespace

void InputField::SetTextWithoutNotify(std::string text) {
  std::string kept;
  size_t count = 0;
  // Whole characters only, and never more than the limit.
  for (char32_t cp : DecodeUtf8(text)) {
    if (characterLimit > 0 && count >= static_cast<size_t>(characterLimit)) break;
    AppendUtf8(kept, cp);
    ++count;
  }
  text_ = std::move(kept);
  caret_ = text_.size();
  if (focused_) before_ = text_;
  ShowText();
}

void InputField::Focus() {
  if (focused_ || !IsInteractable()) return;
  FocusedField& focus = runtime().Services().Own<FocusedField>();
  if (InputField* other = focus.field.get(); other && other != this && other->focused_) other->Submit();
  focus.field = this;
  focused_ = true;
  before_ = text_;
  caret_ = text_.size();
  focusedAt_ = time().realtimeSinceStartup();
  focusedFrame_ = time().frameCount();
  Input::Of(runtime()).BeginTextEntry();
  // The focus ring comes along, so that menu submits and moves reach the field that types.
  if (navigation.mode != NavigationMode::kNone)
    if (UiSystem* ui = runtime().GetSystem<UiSystem>()) ui->SetFocus(this);
  ShowText();
}

void InputField::LoseFocus() {
  if (!focused_) return;
  focused_ = false;
  FocusedField& focus = runtime().Services().Own<FocusedField>();
  if (focus.field.get() == this) focus.field = nullptr;
  Input::Of(runtime()).EndTextEntry();
  ShowText();
}

void InputField::Submit() {
  if (!focused_) return;
  LoseFocus();
  onSubmit.SafeInvoke(text_);
}

void InputField::Cancel() {
  if (!focused_) return;
  const bool changed = text_ != before_;
  text_ = before_;
  caret_ = text_.size();
  LoseFocus();
  if (changed) onValueChanged.SafeInvoke(text_);
  onCancel.SafeInvoke(text_);
}

void InputField::OnPointerDown(const PointerEventData& e) {
  Selectable::OnPointerDown(e);
  pressedFrame_ = time().frameCount();
}

void InputField::OnPointerClick(const PointerEventData&) {
  Focus();
}

void InputField::OnStart() {
  if (textComponent) textComponent->wrap = false;
  ShowText();
}

void InputField::OnDisable() {
  Selectable::OnDisable();
  LoseFocus();
}

void InputField::OnFrame() {
  Selectable::OnFrame();
  if (!focused_) return;
  if (!IsInteractable()) {
    LoseFocus();
    return;
  }
  Input& in = Input::Of(runtime());
  // A press that did not land on this field is a press elsewhere: the text is kept. The press
  // that gave the focus (a button that focuses the field, tapped within one frame) is not one.
  bool pressed = in.GetMouseButtonDown(0);
  for (int i = 0; i < in.touchCount() && !pressed; ++i) pressed = in.GetTouch(i).phase == TouchPhase::Began;
  const std::int64_t frame = time().frameCount();
  if (pressed && pressedFrame_ != frame && focusedFrame_ != frame) {
    Submit();
    return;
  }
  if (in.GetKeyDown(KeyCode::Escape)) {
    Cancel();
    return;
  }
  // Typed text first: Enter in the same frame submits what was typed before it.
  if (!in.textInput().empty()) Type(in.textInput());
  if (in.GetKeyRepeat(KeyCode::Backspace) && caret_ > 0) Erase(PreviousBoundary(text_, caret_), caret_);
  if (in.GetKeyRepeat(KeyCode::Delete) && caret_ < text_.size()) Erase(caret_, NextBoundary(text_, caret_));
  if (in.GetKeyRepeat(KeyCode::LeftArrow)) caret_ = PreviousBoundary(text_, caret_);
  if (in.GetKeyRepeat(KeyCode::RightArrow)) caret_ = NextBoundary(text_, caret_);
  if (in.GetKeyDown(KeyCode::Home)) caret_ = 0;
  if (in.GetKeyDown(KeyCode::End)) caret_ = text_.size();
  // The Return that started the typing (a submit on the focus ring) does not end it too.
  if ((in.GetKeyDown(KeyCode::Return) || in.GetKeyDown(KeyCode::KeypadEnter)) && focusedFrame_ != frame) {
    Submit();
    return;
  }
  if (in.GetKeyDown(KeyCode::Tab) && next && next.get() != this) {
    const Ref<InputField> to = next;  // the submit's listeners may take it away
    Submit();
    if (to) to->Focus();
    return;
  }
  ShowText();  // the caret may have moved the shown run
}

void InputField::Type(std::string_view utf8) {
  std::string add;
  size_t room = characterLimit > 0 ? static_cast<size_t>(characterLimit) -
                                         std::min(CountCharacters(text_), static_cast<size_t>(characterLimit))
                                   : SIZE_MAX;
  for (char32_t cp : DecodeUtf8(utf8)) {
    if (cp < 0x20 || cp == 0x7F) continue;  // one line: no newlines, tabs or control codes
    if (room == 0) break;
    AppendUtf8(add, cp);
    --room;
  }
  if (add.empty()) return;
  text_.insert(caret_, add);
  caret_ += add.size();
  Changed();
}

void InputField::Erase(size_t from, size_t to) {
  text_.erase(from, to - from);
  caret_ = from;
  Changed();
}

void InputField::Changed() {
  focusedAt_ = time().realtimeSinceStartup();  // the caret stays lit while typing
  ShowText();
  onValueChanged.SafeInvoke(text_);
}

void InputField::ShowText() {
  if (Text* label = textComponent.get()) {
    FitShownRun(*label);
    label->text = text_.substr(shownFrom_, shownTo_ - shownFrom_);
  }
  if (placeholder) placeholder->SetEnabled(text_.empty() && !focused_);
  if (Image* caret = caretImage_.get()) caret->SetEnabled(focused_);
  if (focused_) PlaceCaret();
}

// Text wider than the box shows the run around the caret that fits (the start while not
// focused), so nothing is drawn outside the box and the caret never leaves it.
void InputField::FitShownRun(const Text& label) {
  const Font* font = label.resolvedFont();
  const RectTransform* box = label.GetComponent<RectTransform>();
  const float width = box ? box->rect().width : 0;
  const auto fits = [&](size_t from, size_t to) {
    return RunWidth(font, std::string_view(text_).substr(from, to - from), label.fontSize) <= width;
  };
  if (width <= 0 || fits(0, text_.size())) {
    shownFrom_ = 0;
    shownTo_ = text_.size();
    return;
  }
  const size_t anchor = focused_ ? caret_ : 0;
  shownFrom_ = std::min(focused_ ? shownFrom_ : 0, anchor);
  while (shownFrom_ < anchor && !fits(shownFrom_, anchor)) shownFrom_ = NextBoundary(text_, shownFrom_);
  shownTo_ = anchor;
  while (shownTo_ < text_.size() && fits(shownFrom_, NextBoundary(text_, shownTo_)))
    shownTo_ = NextBoundary(text_, shownTo_);
}

Image* InputField::Caret() {
  if (Image* caret = caretImage_.get()) return caret;
  if (!textComponent) return nullptr;
  SceneObject& o = scene().CreateObject("Caret", &textComponent->transform());
  o.AddComponent<RectTransform>();
  Image& image = o.AddComponent<Image>();
  image.raycastTarget = false;
  caretImage_ = &image;
  return &image;
}

void InputField::PlaceCaret() {
  Image* caret = Caret();
  if (!caret) return;
  const Text& label = *textComponent;
  const Font* font = label.resolvedFont();
  const Rect box = label.GetComponent<RectTransform>() ? label.GetComponent<RectTransform>()->rect() : Rect();
  const float line = font ? font->LineHeight(label.fontSize) : label.fontSize;
  const std::string_view shown = std::string_view(text_).substr(shownFrom_, shownTo_ - shownFrom_);
  const float before = RunWidth(font, shown.substr(0, caret_ - shownFrom_), label.fontSize);
  const float all = RunWidth(font, shown, label.fontSize);
  float x = before;  // from the rect's left edge
  float anchorY = 0.5f, y = 0;
  switch (label.alignment) {
    case TextAnchor::kUpperCenter:
    case TextAnchor::kMiddleCenter:
    case TextAnchor::kLowerCenter:
      x += (box.width - all) * 0.5f;
      break;
    case TextAnchor::kUpperRight:
    case TextAnchor::kMiddleRight:
    case TextAnchor::kLowerRight:
      x += box.width - all;
      break;
    default:
      break;
  }
  switch (label.alignment) {
    case TextAnchor::kUpperLeft:
    case TextAnchor::kUpperCenter:
    case TextAnchor::kUpperRight:
      anchorY = 1, y = -line * 0.5f;
      break;
    case TextAnchor::kLowerLeft:
    case TextAnchor::kLowerCenter:
    case TextAnchor::kLowerRight:
      anchorY = 0, y = line * 0.5f;
      break;
    default:
      break;
  }
  RectTransform* r = caret->GetComponent<RectTransform>();
  r->SetAnchors({0, anchorY}, {0, anchorY});
  r->pivot = {0.5f, 0.5f};
  r->anchoredPosition = {x, y};
  r->sizeDelta = {caretWidth, line};
  const double since = time().realtimeSinceStartup() - focusedAt_;
  const bool lit = caretBlinkRate <= 0 || std::fmod(since * caretBlinkRate, 1.0) < 0.5;
  caret->color = caretColor.WithAlpha(lit ? caretColor.a : 0);
  caret->SetEnabled(focused_);
}

}  // namespace engine
