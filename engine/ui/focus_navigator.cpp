/*
 * Decides which widget holds the keyboard or game-pad focus and where it goes next. Process
 * collects candidates from the topmost overlay canvas that has any, ignores a holder that is not
 * among them, then applies the move and after it the submit. The holder's OnNavigateMove gets the
 * first chance to use a move; if it declines, Neighbour looks for a target by explicit links or by
 * screen position. Candidates are laid out afresh for each call with input, so the holder is the
 * one thing remembered between frames.
 */
#include "engine/ui/focus_navigator.h"

#include <algorithm>
#include <cmath>

#include "engine/run/runtime.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"

namespace engine {

namespace {

bool Navigable(const Selectable& s) {
  return s.IsInteractable() && s.navigation.mode != NavigationMode::kNone;
}

// `frame` is the object's own frame, already laid out by the caller. A child without a
// RectTransform shares its parent's frame, and an inactive child takes its whole subtree out of
// the list.
void Walk(SceneObject& o, const UiFrame& frame, Canvas* canvas, std::vector<FocusCandidate>& out) {
  for (Selectable* s : o.GetComponents<Selectable>()) {
    if (!Navigable(*s)) continue;
    const auto corners = frame.Corners();
    out.push_back({s, canvas, UiQuad::Bounds(corners)});
  }
  for (Transform* child : o.transform().children()) {
    SceneObject& c = child->object();
    if (!c.IsAlive() || !c.activeInHierarchy()) continue;
    const RectTransform* rt = c.GetComponent<RectTransform>();
    Walk(c, rt ? rt->ChildFrame(frame) : frame, canvas, out);
  }
}

const FocusCandidate* Find(const std::vector<FocusCandidate>& candidates, const Selectable* s) {
  for (const FocusCandidate& c : candidates)
    if (c.selectable == s) return &c;
  return nullptr;
}

// Expects one nonzero axis: x is tested first, and whatever is left over counts as down.
Ref<Selectable> ExplicitNeighbour(const Selectable& s, Vector2Int d) {
  if (d.x > 0) return s.navigation.right;
  if (d.x < 0) return s.navigation.left;
  if (d.y > 0) return s.navigation.up;
  return s.navigation.down;
}

}  // namespace

// Reports none without clearing the stored reference, so a widget that was briefly not
// interactable is the holder again afterwards if its own focus flag is still set.
Selectable* FocusNavigator::focused() const {
  Selectable* s = focused_.get();
  return s && s->hasFocus() && Navigable(*s) ? s : nullptr;
}

void FocusNavigator::SetFocus(Selectable* selectable) {
  Selectable* old = focused_.get();
  if (old && old != selectable) old->SetFocused(false);
  focused_ = selectable;
  if (selectable) selectable->SetFocused(true);
}

std::vector<FocusCandidate> FocusNavigator::Candidates(Runtime& runtime) {
  std::vector<FocusCandidate> scope;
  for (Canvas* c : Canvas::LiveRootCanvases(runtime)) {
    if (c->renderMode == CanvasRenderMode::kWorldSpace) continue;
    std::vector<FocusCandidate> found;
    Walk(c->object(), c->rootFrame(), c, found);
    // Canvases come bottom to top: a later one with candidates takes the focus over.
    if (!found.empty()) scope = std::move(found);
  }
  return scope;
}

Selectable* FocusNavigator::Neighbour(const std::vector<FocusCandidate>& candidates, const Selectable& from,
                                      Vector2Int direction) const {
  const FocusCandidate* origin = Find(candidates, &from);
  if (!origin) return nullptr;
  if (from.navigation.mode == NavigationMode::kExplicit) {
    // A named neighbour that cannot take the focus passes the move on along its own explicit links.
    Ref<Selectable> next = ExplicitNeighbour(from, direction);
    // The hop limit ends loops, such as two disabled buttons that name each other. If the link
    // leads to a disabled B whose own link in that direction is C, the second round returns C.
    for (int hops = 0; hops < 32 && next; ++hops) {
      if (Find(candidates, next.get())) return next.get();
      if (next->navigation.mode != NavigationMode::kExplicit) break;
      next = ExplicitNeighbour(*next, direction);
    }
    return nullptr;
  }
  const Vector2 d(static_cast<float>(direction.x), static_cast<float>(direction.y));
  const Vector2 start = origin->screenRect.center();
  Selectable* best = nullptr;
  float bestScore = 0;
  for (const FocusCandidate& c : candidates) {
    if (c.selectable == &from) continue;
    const Vector2 v = c.screenRect.center() - start;
    const float along = Vector2::Dot(v, d);
    if (along <= 0.5f) continue;  // beside or behind
    // The direction is a unit axis, so this cross product is the sideways distance. Moving right
    // with a weight of 2, a widget at offset (100, 0) scores 100 and one at (40, 50) scores 40 + 2
    // * 50 = 140, so the one in the row wins. On equal scores the earlier candidate stays.
    const float across = std::fabs(v.x * d.y - v.y * d.x);
    const float score = along + crossWeight * across;
    if (!best || score < bestScore) best = c.selectable, bestScore = score;
  }
  return best;
}

void FocusNavigator::Process(Runtime& runtime, const NavigationInput& input) {
  if (input.move == Vector2Int(0, 0) && !input.submit) return;
  const std::vector<FocusCandidate> candidates = Candidates(runtime);
  Selectable* current = focused();
  if (current && !Find(candidates, current)) current = nullptr;  // under a dialog now
  if (input.move != Vector2Int(0, 0)) {
    // Reduces the input to one unit axis, horizontal first: (1, 1) becomes (1, 0).
    const Vector2Int d =
        input.move.x != 0 ? Vector2Int(input.move.x > 0 ? 1 : -1, 0) : Vector2Int(0, input.move.y > 0 ? 1 : -1);
    if (!current) {
      // The first move only shows where the focus is: the widget that asks for it, else the
      // top-left one.
      const FocusCandidate* first = nullptr;
      for (const FocusCandidate& c : candidates) {
        const bool asks = c.selectable->navigation.focusFirst;
        if (first && first->selectable->navigation.focusFirst && !asks) continue;
        // Rounding to whole pixels keeps a row together: tops at 299.8 and 300.2 both give 300, so
        // the left edge decides between them.
        const bool higher = first && std::round(c.screenRect.yMax()) > std::round(first->screenRect.yMax());
        const bool level = first && std::round(c.screenRect.yMax()) == std::round(first->screenRect.yMax());
        const bool overtakes = first && asks && !first->selectable->navigation.focusFirst;
        if (!first || overtakes || higher || (level && c.screenRect.xMin() < first->screenRect.xMin())) first = &c;
      }
      if (first) SetFocus(first->selectable);
    } else if (!current->OnNavigateMove(d)) {
      if (Selectable* next = Neighbour(candidates, *current, d)) SetFocus(next), current = next;
    }
  }
  // A submit in the same frame as a move presses the new holder. After a first move that merely
  // placed the focus, current is still null and nothing is pressed.
  if (input.submit && current) current->OnSubmit();
}

}  // namespace engine
