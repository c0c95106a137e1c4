#pragma once
// A value between a minimum and a maximum, set by pressing or dragging along the slider's track
// (the parent rect of the handle, else of the fill, else the slider's own rect). The fill rect
// stretches from the start of the track to the value; the handle sits at the value. Pressing on the
// handle keeps the grab offset, so the handle does not jump.
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"

namespace engine {

enum class SliderDirection { kLeftToRight, kRightToLeft, kBottomToTop, kTopToBottom };

class Slider final : public Selectable, public IDragHandler {
 public:
  Ref<RectTransform> fillRect;
  Ref<RectTransform> handleRect;
  SliderDirection direction = SliderDirection::kLeftToRight;
  Event<float> onValueChanged;

  float minValue() const { return min_; }
  float maxValue() const { return max_; }
  bool wholeNumbers() const { return whole_; }
  // Changing the range or rounding re-clamps the value (notifying when it moves).
  void SetMinValue(float v);
  void SetMaxValue(float v);
  void SetWholeNumbers(bool whole);

  float value() const { return value_; }
  // Clamped to the range, rounded when whole numbers; fires onValueChanged when it changes.
  void SetValue(float v);
  void SetValueWithoutNotify(float v);
  // 0 at the minimum, 1 at the maximum.
  float normalizedValue() const;
  void SetNormalizedValue(float t);

  void OnPointerDown(const PointerEventData& e) override;
  void OnDrag(const PointerEventData& e) override;
  bool dragStartsAtOnce() const override { return true; }
  // Left / right (up / down for vertical sliders) step the value by a tenth of the range, or by one
  // for whole numbers.
  bool OnNavigateMove(Vector2Int direction) override;
  void OnEnable() override;

 private:
  float Clamped(float v) const;
  void Set(float v, bool notify);
  void UpdateVisuals();
  RectTransform* Track() const;
  void SetFromPointer(const Vector2& screen);

  float min_ = 0, max_ = 1, value_ = 0;
  bool whole_ = false;
  Vector2 grabOffset_;  // track space
};

}  // namespace engine
