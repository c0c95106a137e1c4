/*
 * Turns each frame's pointer samples into enter, exit, down, up, click and drag calls on scene
 * objects. Process pairs each sample with the State kept for its id, then settles hover, an old
 * press, a new press, dragging and release in that order, and finally drops the states whose
 * pointers are gone. A press fixes its targets in the state's data, and Drag and Release read them
 * from there rather than from what lies under the pointer later. Objects are held across frames as
 * Refs and tested for null on use.
 */
#include "engine/ui/pointer_dispatcher.h"

#include <algorithm>

#include "engine/scene/scene_object.h"

namespace engine {

namespace {

SceneObject* Parent(SceneObject* o) {
  Transform* p = o->transform().parent();
  return p ? &p->object() : nullptr;
}

template <typename I>
std::vector<I*> LiveHandlers(SceneObject* o) {
  // The result is a separate list, so a handler that adds or removes components does not disturb
  // the loop in Send. The interfaces do not derive from Component, hence the cross-cast to ask
  // whether the component is live.
  std::vector<I*> out;
  if (!o || !o->IsAlive() || !o->activeInHierarchy()) return out;
  for (I* h : o->GetComponents<I>())
    if (auto* c = dynamic_cast<Component*>(h); c && c->IsLive()) out.push_back(h);
  return out;
}

// Nearest object from `o` upward with a live handler of I.
template <typename I>
SceneObject* HandlerObject(SceneObject* o) {
  for (; o; o = Parent(o))
    if (!LiveHandlers<I>(o).empty()) return o;
  return nullptr;
}

template <typename I, typename Call>
void Send(SceneObject* o, Call&& call) {
  for (I* h : LiveHandlers<I>(o))
    if (dynamic_cast<Component*>(h)->IsLive()) call(*h);  // an earlier handler may have switched it off
}

}  // namespace

void PointerDispatcher::Process(const PointerInput& input, const Raycast& raycast) {
  for (State& s : states_) s.seen = false;
  for (const PointerSample& sample : input.pointers) {
    auto it = std::find_if(states_.begin(), states_.end(), [&](const State& s) { return s.id == sample.id; });
    if (it == states_.end()) {
      State fresh;
      fresh.id = sample.id;
      fresh.data.pointerId = sample.id;
      // Starting from the sample's own position makes the first delta zero instead of a jump from
      // the origin.
      fresh.lastPosition = sample.position;
      states_.push_back(std::move(fresh));
      it = states_.end() - 1;
    }
    State& st = *it;  // handlers cannot add pointers, so the reference holds through the calls
    st.seen = true;
    st.data.delta = sample.position - st.lastPosition;
    st.data.position = sample.position;
    st.lastPosition = sample.position;
    SceneObject* hit = raycast ? raycast(sample.position) : nullptr;
    st.data.pointerEnter = hit;

    UpdateHover(st, hit);
    // This ends a press from an earlier frame before a new one starts, so release and press again
    // within one frame gives two separate presses. A tap inside one frame (pressed and released,
    // not held) skips this line, is pressed below and released by the last check.
    if (sample.released && st.down) Release(st, hit, true);
    if (sample.pressed || (sample.held && !st.down)) Press(st, hit);
    if (st.down && sample.held) Drag(st);
    if (st.down && !sample.held) Release(st, hit, true);
    // A lifted finger leaves whatever it was over.
    if (sample.id != kMousePointerId && !sample.held) {
      // Hover is cleared while pointerEnter still names the old target, so exit handlers can read
      // it. With the press over and the chain empty, the loop below sends nothing more for this
      // finger, and its state is erased.
      UpdateHover(st, nullptr);
      st.data.pointerEnter = nullptr;
      st.seen = false;
    }
  }
  // Pointers gone without a release (a cancelled touch, a lost mouse): no click.
  for (State& s : states_) {
    if (s.seen) continue;
    if (s.down) Release(s, nullptr, false);
    UpdateHover(s, nullptr);
  }
  std::erase_if(states_, [](const State& s) { return !s.seen; });
}

void PointerDispatcher::UpdateHover(State& s, SceneObject* hit) {
  std::vector<Ref<SceneObject>> chain;
  for (SceneObject* o = hit; o; o = Parent(o)) chain.emplace_back(o);
  auto contains = [](const std::vector<Ref<SceneObject>>& v, SceneObject* o) {
    return std::any_of(v.begin(), v.end(), [o](const Ref<SceneObject>& r) { return r.get() == o; });
  };
  // Only the difference between the chains is reported, exits before enters. Moving from a label
  // to the button around it turns {label, button, canvas} into {button, canvas}, so the label
  // alone hears an exit.
  const std::vector<Ref<SceneObject>> old = std::move(s.hover);
  s.hover = chain;
  for (const Ref<SceneObject>& r : old)
    if (SceneObject* o = r.get(); o && !contains(chain, o))
      Send<IPointerExitHandler>(o, [&](IPointerExitHandler& h) { h.OnPointerExit(s.data); });
  for (const Ref<SceneObject>& r : chain)
    if (SceneObject* o = r.get(); o && !contains(old, o))
      Send<IPointerEnterHandler>(o, [&](IPointerEnterHandler& h) { h.OnPointerEnter(s.data); });
}

void PointerDispatcher::Press(State& s, SceneObject* hit) {
  // Set even when nothing was hit: otherwise a pointer held over empty space would count as a new
  // press on the first object it moved over.
  s.down = true;
  s.eligibleForClick = true;
  s.dragLast = s.data.position;
  s.data.pressPosition = s.data.position;
  s.data.dragging = false;
  SceneObject* pressed = HandlerObject<IPointerDownHandler>(hit);
  s.data.pointerPress = pressed;
  // Looked up apart from the press, so a button can take the down while an ancestor takes the
  // drags.
  s.data.pointerDrag = HandlerObject<IDragHandler>(hit);
  // Without a down handler, the nearest click handler becomes the pressed object, so it can still
  // be clicked.
  if (pressed)
    Send<IPointerDownHandler>(pressed, [&](IPointerDownHandler& h) { h.OnPointerDown(s.data); });
  else
    s.data.pointerPress = HandlerObject<IPointerClickHandler>(hit);
}

void PointerDispatcher::Drag(State& s) {
  SceneObject* target = s.data.pointerDrag.get();
  const Vector2 moved = s.data.position - s.dragLast;
  s.dragLast = s.data.position;
  if (!target || (moved.x == 0 && moved.y == 0)) return;
  s.data.delta = moved;
  if (!s.data.dragging) {
    const auto handlers = LiveHandlers<IDragHandler>(target);
    const bool atOnce =
        std::any_of(handlers.begin(), handlers.end(), [](IDragHandler* h) { return h->dragStartsAtOnce(); });
    // Distance is measured from where the press began, so slow movement adds up: with a threshold
    // of 10, steps of 4 px start the drag on the third (12 px), and that first drag reports a
    // delta of 4.
    if (!atOnce && (s.data.position - s.data.pressPosition).magnitude() < dragThreshold) return;
    // A drag taken by another object than the pressed one ends that press without a click.
    if (SceneObject* pressed = s.data.pointerPress.get(); pressed && pressed != target) {
      Send<IPointerUpHandler>(pressed, [&](IPointerUpHandler& h) { h.OnPointerUp(s.data); });
      // Clearing the press keeps Release from sending a second up. When one object takes both
      // press and drag, its press stays and a release over it still clicks.
      s.data.pointerPress = nullptr;
      s.eligibleForClick = false;
    }
    s.data.dragging = true;
    Send<IBeginDragHandler>(target, [&](IBeginDragHandler& h) { h.OnBeginDrag(s.data); });
  }
  Send<IDragHandler>(target, [&](IDragHandler& h) { h.OnDrag(s.data); });
}

void PointerDispatcher::Release(State& s, SceneObject* hit, bool click) {
  SceneObject* pressed = s.data.pointerPress.get();
  if (pressed) Send<IPointerUpHandler>(pressed, [&](IPointerUpHandler& h) { h.OnPointerUp(s.data); });
  // The nearest click handler is searched again from the release point and must be the pressed
  // object itself, not an ancestor of it.
  if (click && pressed && s.eligibleForClick && HandlerObject<IPointerClickHandler>(hit) == pressed)
    Send<IPointerClickHandler>(pressed, [&](IPointerClickHandler& h) { h.OnPointerClick(s.data); });
  if (s.data.dragging)
    if (SceneObject* target = s.data.pointerDrag.get())
      Send<IEndDragHandler>(target, [&](IEndDragHandler& h) { h.OnEndDrag(s.data); });
  // The press is cleared only after the calls, so up, click and end-drag handlers still see its
  // objects and the dragging flag.
  s.down = false;
  s.eligibleForClick = false;
  s.data.dragging = false;
  s.data.pointerPress = nullptr;
  s.data.pointerDrag = nullptr;
}

bool PointerDispatcher::IsOver(int pointerId) const {
  for (const State& s : states_)
    if (s.id == pointerId) return static_cast<bool>(s.data.pointerEnter);
  return false;
}

// A tap that began and ended within one pass is already released and not counted.
int PointerDispatcher::pressedCount() const {
  return static_cast<int>(std::count_if(states_.begin(), states_.end(), [](const State& s) { return s.down; }));
}

}  // namespace engine
