/*
 * Keeps a value within a range and mirrors it in the anchors of the fill and handle rects.
 * Pointer, keyboard and code changes all end in Set, which clamps, stores, redraws and then
 * notifies. Pointer positions are first turned into a 0 to 1 fraction of the track, less the
 * offset at which the handle was grabbed.
 */
#include "engine/ui/slider.h"

#include <cmath>

#include "engine/scene/scene_object.h"

namespace engine {

namespace {
bool Horizontal(SliderDirection d) {
  return d == SliderDirection::kLeftToRight || d == SliderDirection::kRightToLeft;
}
bool Reversed(SliderDirection d) {
  return d == SliderDirection::kRightToLeft || d == SliderDirection::kTopToBottom;
}
// Null when the rect itself is unset, has no parent, or its parent carries no RectTransform; Track
// relies on this to try its next choice.
RectTransform* ParentRect(RectTransform* rt) {
  if (!rt) return nullptr;
  Transform* p = rt->transform().parent();
  return p ? p->object().GetComponent<RectTransform>() : nullptr;
}
}  // namespace

void Slider::SetMinValue(float v) {
  min_ = v;
  Set(value_, true);
}

void Slider::SetMaxValue(float v) {
  max_ = v;
  Set(value_, true);
}

void Slider::SetWholeNumbers(bool whole) {
  whole_ = whole;
  Set(value_, true);
}

float Slider::Clamped(float v) const {
  // Sorting the bounds accepts a minimum above the maximum, which also happens briefly while both
  // are being changed one after the other.
  float r = math::Clamp(v, std::min(min_, max_), std::max(min_, max_));
  if (whole_) r = std::round(r);
  return r;
}

void Slider::SetValue(float v) {
  Set(v, true);
}
void Slider::SetValueWithoutNotify(float v) {
  Set(v, false);
}

void Slider::Set(float v, bool notify) {
  const float c = Clamped(v);
  const bool changed = c != value_;
  value_ = c;
  // Runs even when the value stays put, because a new range moves its fraction: 5 sits halfway in
  // 0 to 10 but at a quarter in 0 to 20.
  UpdateVisuals();
  if (changed && notify) onValueChanged.SafeInvoke(value_);
}

float Slider::normalizedValue() const {
  // An empty range has no fraction to compute, so it reads as 0 instead of dividing by zero.
  return min_ == max_ ? 0 : math::InverseLerp(min_, max_, value_);
}

void Slider::SetNormalizedValue(float t) {
  SetValue(math::Lerp(min_, max_, t));
}

void Slider::UpdateVisuals() {
  const int axis = Horizontal(direction) ? 0 : 1;
  const float t = normalizedValue();
  if (RectTransform* fill = fillRect.get()) {
    Vector2 lo{0, 0}, hi{1, 1};
    // At t = 0.25 a reversed fill spans 0.75 to 1 and a normal one 0 to 0.25; the other axis stays
    // fully stretched.
    if (Reversed(direction))
      lo[axis] = 1 - t;
    else
      hi[axis] = t;
    fill->anchorMin = lo;
    fill->anchorMax = hi;
  }
  if (RectTransform* handle = handleRect.get()) {
    Vector2 lo{0, 0}, hi{1, 1};
    lo[axis] = hi[axis] = Reversed(direction) ? 1 - t : t;
    handle->anchorMin = lo;
    handle->anchorMax = hi;
  }
}

RectTransform* Slider::Track() const {
  if (RectTransform* p = ParentRect(handleRect.get())) return p;
  if (RectTransform* p = ParentRect(fillRect.get())) return p;
  return GetComponent<RectTransform>();
}

void Slider::SetFromPointer(const Vector2& screen) {
  RectTransform* track = Track();
  if (!track) return;
  const UiFrame f = track->frame();
  Vector2 local;
  if (!f.ScreenToLocal(screen, local)) return;
  local -= grabOffset_;
  const int axis = Horizontal(direction) ? 0 : 1;
  const float lo = axis == 0 ? f.rect.xMin() : f.rect.yMin();
  const float len = axis == 0 ? f.rect.width : f.rect.height;
  if (len <= 0) return;
  // With a track from -100 to 100, a pointer at 50 and a grab offset of 10, local is 40 and t is
  // 0.7. On a range of 0 to 10 that sets 7, or 3 when reversed.
  float t = math::Clamp01((local[axis] - lo) / len);
  if (Reversed(direction)) t = 1 - t;
  SetNormalizedValue(t);
}

void Slider::OnPointerDown(const PointerEventData& e) {
  Selectable::OnPointerDown(e);
  // Checked again because the base class refuses the press silently, and its listeners may have
  // switched the widget off.
  if (!IsInteractable()) return;
  grabOffset_ = Vector2::Zero();
  RectTransform* handle = handleRect.get();
  RectTransform* track = Track();
  if (handle && track && handle->ContainsScreenPoint(e.position)) {
    Vector2 local, centre;
    const UiFrame tf = track->frame();
    // Both points are taken in track space, the space SetFromPointer subtracts the offset in.
    if (tf.ScreenToLocal(e.position, local) && tf.ScreenToLocal(handle->screenCenter(), centre))
      grabOffset_ = local - centre;
    return;  // grabbing the handle moves nothing yet
  }
  SetFromPointer(e.position);
}

void Slider::OnDrag(const PointerEventData& e) {
  if (IsInteractable()) SetFromPointer(e.position);
}

bool Slider::OnNavigateMove(Vector2Int move) {
  const bool horizontal = direction == SliderDirection::kLeftToRight || direction == SliderDirection::kRightToLeft;
  const int along = horizontal ? move.x : move.y;
  // A move across the slider's axis is left unused, so it can still carry the focus to another
  // widget.
  if (along == 0 || !IsInteractable()) return false;
  const bool reversed = direction == SliderDirection::kRightToLeft || direction == SliderDirection::kTopToBottom;
  const float step = whole_ ? 1.0f : (max_ - min_) * 0.1f;
  SetValue(value_ + static_cast<float>(reversed ? -along : along) * step);
  // Reported as used even at the end of the range, where the value cannot move further.
  return true;
}

void Slider::OnEnable() {
  Selectable::OnEnable();
  // The rects and direction are plain fields, so changing them shows only here or at the next Set.
  UpdateVisuals();
}

}  // namespace engine
