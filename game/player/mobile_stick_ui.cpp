/*
 * Accumulates drag movement into a knob offset, limited to a circle, and derives the axis values
 * from it. OnDrag and OnEndDrag update the offset, the value and the icon together.
 */
#include "game/player/mobile_stick_ui.h"

#include <cmath>

#include "engine/scene/scene_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

namespace game {

engine::Vector2 MobileStickUI::ValueAt(engine::Vector2 p) const {
  // The knob's travel past the dead zone is the whole range, so full deflection reads 1.
  const float range = MaxRadius - DeadZone;
  // A dead zone as large as the radius leaves no travel, so the stick reads zero rather than
  // dividing by zero.
  if (!(range > 0.0f)) return {};
  auto axis = [&](float c) {
    if (!(std::fabs(c) > DeadZone)) return 0.0f;
    // With the defaults the range is 170, so an offset of 115 reads 85 / 170 = 0.5.
    const float v = (c > 0 ? c - DeadZone : c + DeadZone) / range;
    return v > 1.0f ? 1.0f : v < -1.0f ? -1.0f : v;
  };
  return {axis(p.x), axis(p.y)};
}

void MobileStickUI::OnBeginDrag(const engine::PointerEventData&) {
  isPressed_ = true;
}

void MobileStickUI::OnDrag(const engine::PointerEventData& e) {
  // Pointer movement is in screen pixels; the knob moves in canvas units.
  const engine::Canvas* canvas =
      GetComponent<engine::RectTransform>() ? GetComponent<engine::RectTransform>()->canvas() : nullptr;
  // Without a usable scale, pixels count as canvas units. At scale 2, a 50 px move shifts the knob
  // 25 units.
  const float scale = canvas && canvas->scale() > 0.0f ? canvas->scale() : 1.0f;
  // The limited offset is what gets stored, so movement past the rim is not remembered and
  // dragging back moves the knob at once.
  stickPos_ = engine::Vector2::ClampMagnitude(stickPos_ + e.delta / scale, MaxRadius > 0.0f ? MaxRadius : 0.0f);
  inputValue_ = ValueAt(stickPos_);
  PlaceIcon();
}

void MobileStickUI::OnEndDrag(const engine::PointerEventData&) {
  isPressed_ = false;
  inputValue_ = {};
  stickPos_ = {};
  PlaceIcon();
}

void MobileStickUI::OnDisable() {
  isPressed_ = false;
  inputValue_ = {};
}

void MobileStickUI::PlaceIcon() {
  if (!StickIcon) return;
  if (auto* rect = StickIcon->GetComponent<engine::RectTransform>()) rect->anchoredPosition = stickPos_;
}

}  // namespace game
