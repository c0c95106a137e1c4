#pragma once
// Pointer events. A component receives them by implementing the handler interfaces below. The
// UiSystem delivers each event to the topmost raycast target under the pointer and bubbles it up to
// the nearest object with a live handler for it; every live handler on that object is called.
// Enter and exit go to each object that the pointer enters or leaves along the hierarchy (so a
// button hears enter while the pointer is over its label). Once a press lands, up, click and drags
// stay with the pressed objects wherever the pointer goes (capture), each pointer on its own.
//
//   enter / exit   the pointer moves onto / off an object (or a finger lands / lifts)
//   down           press over the object; up goes to the same object on release
//   click          released over the object that took the down
//   begin drag / drag / end drag   the press moved past the drag threshold (or at once, see
//                  IDragHandler::dragStartsAtOnce); drag carries the movement of the frame
#include "engine/core/vector2.h"
#include "engine/scene/ref.h"

namespace engine {

class SceneObject;

struct PointerEventData {
  int pointerId = 0;
  Vector2 position;       // px, bottom-left origin
  Vector2 delta;          // movement since the previous frame (px)
  Vector2 pressPosition;  // where the current press began (px)
  bool dragging = false;
  Ref<SceneObject> pointerEnter;  // topmost raycast target under the pointer
  Ref<SceneObject> pointerPress;  // object that took the down
  Ref<SceneObject> pointerDrag;   // object that receives the drags
};

class IPointerEnterHandler {
 public:
  virtual ~IPointerEnterHandler() = default;
  virtual void OnPointerEnter(const PointerEventData& e) = 0;
};
class IPointerExitHandler {
 public:
  virtual ~IPointerExitHandler() = default;
  virtual void OnPointerExit(const PointerEventData& e) = 0;
};
class IPointerDownHandler {
 public:
  virtual ~IPointerDownHandler() = default;
  virtual void OnPointerDown(const PointerEventData& e) = 0;
};
class IPointerUpHandler {
 public:
  virtual ~IPointerUpHandler() = default;
  virtual void OnPointerUp(const PointerEventData& e) = 0;
};
class IPointerClickHandler {
 public:
  virtual ~IPointerClickHandler() = default;
  virtual void OnPointerClick(const PointerEventData& e) = 0;
};
class IBeginDragHandler {
 public:
  virtual ~IBeginDragHandler() = default;
  virtual void OnBeginDrag(const PointerEventData& e) = 0;
};
class IDragHandler {
 public:
  virtual ~IDragHandler() = default;
  virtual void OnDrag(const PointerEventData& e) = 0;
  // True: dragging begins with the first movement instead of after the drag threshold (sliders).
  virtual bool dragStartsAtOnce() const { return false; }
};
class IEndDragHandler {
 public:
  virtual ~IEndDragHandler() = default;
  virtual void OnEndDrag(const PointerEventData& e) = 0;
};

}  // namespace engine
