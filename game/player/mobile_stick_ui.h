#pragma once
// A virtual thumb-stick: dragging moves the knob up to MaxRadius from the centre; each axis reads 0
// inside the dead zone and rises to 1 at full deflection. Read by the on-foot character's input.
#include "engine/core/vector2.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "engine/ui/pointer_handlers.h"

namespace engine {
class Image;
}

namespace game {

class MobileStickUI : public engine::Component,
                      public engine::IBeginDragHandler,
                      public engine::IDragHandler,
                      public engine::IEndDragHandler {
 public:
  engine::Ref<engine::Image> StickIcon;  // the knob; moved with the finger
  float MaxRadius = 200.0f;              // canvas units of knob travel
  float DeadZone = 30.0f;                // canvas units per axis that read 0

  engine::Vector2 InputValue() const { return inputValue_; }  // each axis -1..1
  bool IsPressed() const { return isPressed_; }
  engine::Vector2 StickPos() const { return stickPos_; }

  // Axis values of a knob offset (canvas units).
  engine::Vector2 ValueAt(engine::Vector2 stickPos) const;

  void OnBeginDrag(const engine::PointerEventData& e) override;
  void OnDrag(const engine::PointerEventData& e) override;
  void OnEndDrag(const engine::PointerEventData& e) override;
  bool dragStartsAtOnce() const override { return true; }
  void OnDisable() override;

 private:
  void PlaceIcon();

  engine::Vector2 stickPos_;
  engine::Vector2 inputValue_;
  bool isPressed_ = false;
};

}  // namespace game
