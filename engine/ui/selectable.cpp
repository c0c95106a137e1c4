/*
 * Tracks which pointers are over and pressing a widget, derives one state from that plus focus and
 * interactability, and fades the graphics to match. The pointer handlers change the id lists, then
 * call ApplyTransition, then raise the event, so listeners already see the new state. OnFrame
 * polls for changes that arrive without an event, and OnDisable unwinds everything still held.
 */
#include "engine/ui/selectable.h"

#include <algorithm>

#include "engine/scene/scene_object.h"

namespace engine {

namespace {
bool Has(const std::vector<int>& ids, int id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}
}  // namespace

bool Selectable::IsInteractable() const {
  return interactable && IsLive();
}

// The order of the tests is the priority. A press dragged off the widget stops counting as pressed
// and falls through to focused or normal, though the pointer id stays in down_.
SelectionState Selectable::state() const {
  if (!IsInteractable()) return SelectionState::kDisabled;
  if (isPointerDown() && isPointerInside()) return SelectionState::kPressed;
  if (focused_) return SelectionState::kFocused;
  if (isPointerInside()) return SelectionState::kHighlighted;
  return SelectionState::kNormal;
}

Graphic* Selectable::transitionGraphic() const {
  if (Graphic* g = targetGraphic.get()) return g;
  return GetComponent<Graphic>();
}

void Selectable::ApplyTransition(bool instant) {
  const SelectionState s = state();
  // Lets OnFrame call this every frame without restarting a running fade. An instant call passes
  // even when the state is unchanged.
  if (shownValid_ && s == shown_ && !instant) return;
  shown_ = s;
  shownValid_ = true;
  // Content keeps its own hue and only loses alpha, and it follows the state even when
  // colorTransition is off.
  const Color content(1, 1, 1, s == SelectionState::kDisabled ? colors.disabledColor.a : 1);
  for (const Ref<Graphic>& c : contentGraphics)
    if (Graphic* cg = c.get()) cg->CrossFadeTint(content, instant ? 0 : colors.fadeDuration);
  Graphic* g = transitionGraphic();
  if (!g || !colorTransition) return;
  Color c = colors.normalColor;
  switch (s) {
    case SelectionState::kNormal:
      c = colors.normalColor;
      break;
    case SelectionState::kHighlighted:
      c = colors.highlightedColor;
      break;
    case SelectionState::kFocused:
      c = colors.focusedColor;
      break;
    case SelectionState::kPressed:
      c = colors.pressedColor;
      break;
    case SelectionState::kDisabled:
      c = colors.disabledColor;
      break;
  }
  g->CrossFadeTint(c * colors.colorMultiplier, instant ? 0 : colors.fadeDuration);
}

void Selectable::OnPointerEnter(const PointerEventData& e) {
  if (!IsInteractable() || Has(inside_, e.pointerId)) return;
  inside_.push_back(e.pointerId);
  ApplyTransition(false);
  onPointerEnter.SafeInvoke(e);
}

void Selectable::OnPointerExit(const PointerEventData& e) {
  // Interactability is not tested here, unlike on enter: a pointer that was let in must be let out
  // even if the widget was switched off meanwhile. An id that was refused on entry gets no exit.
  if (!Has(inside_, e.pointerId)) return;
  std::erase(inside_, e.pointerId);
  ApplyTransition(false);
  onPointerExit.SafeInvoke(e);
}

void Selectable::OnPointerDown(const PointerEventData& e) {
  if (!IsInteractable() || Has(down_, e.pointerId)) return;
  down_.push_back(e.pointerId);
  ApplyTransition(false);
  onPointerDown.SafeInvoke(e);
}

void Selectable::OnPointerUp(const PointerEventData& e) {
  if (!Has(down_, e.pointerId)) return;
  std::erase(down_, e.pointerId);
  ApplyTransition(false);
  onPointerUp.SafeInvoke(e);
}

void Selectable::SetFocused(bool focused) {
  if (focused_ == focused) return;
  focused_ = focused;
  // Reads focused_, so it has to run after the assignment.
  ShowFocusIndicator();
  ApplyTransition(false);
}

void Selectable::ShowFocusIndicator() {
  if (Graphic* ring = focusIndicator.get()) ring->SetEnabled(focused_ && IsInteractable());
}

void Selectable::OnEnable() {
  ShowFocusIndicator();
  ApplyTransition(true);
}

void Selectable::OnDisable() {
  // Release what this widget held so nothing stays pressed while it is hidden.
  PointerEventData e;
  // Each id is removed before its event fires, so a listener asking isPointerDown sees only the
  // pointers still held. These events carry just the pointer id; the rest of the data keeps its
  // defaults.
  while (!down_.empty()) {
    e.pointerId = down_.back();
    down_.pop_back();
    onPointerUp.SafeInvoke(e);
  }
  while (!inside_.empty()) {
    e.pointerId = inside_.back();
    inside_.pop_back();
    onPointerExit.SafeInvoke(e);
  }
  // What was last shown no longer counts, so the next ApplyTransition repaints whatever the state.
  shownValid_ = false;
  focused_ = false;
  ShowFocusIndicator();
  if (Graphic* g = transitionGraphic())
    g->CrossFadeTint(colorTransition ? colors.normalColor * colors.colorMultiplier : Color::White(), 0);
  for (const Ref<Graphic>& c : contentGraphics)
    if (Graphic* cg = c.get()) cg->CrossFadeTint(Color::White(), 0);
}

void Selectable::OnFrame() {
  // Non-interactable widgets keep the pointers they had but show disabled; an "in" that arrived
  // meanwhile was refused, so only the tint needs to follow.
  const SelectionState before = shown_;
  ApplyTransition(false);
  // The indicator also depends on interactability, so a focused widget that gets disabled loses
  // its ring here and regains it when enabled again.
  if (shown_ != before) ShowFocusIndicator();
}

}  // namespace engine
