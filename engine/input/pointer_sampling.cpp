/*
 * Builds the UI's pointer list for one frame, the mouse first and then the fingers in the input
 * service's order. It keeps no state: press and release come straight from that frame's button
 * edges and touch phases.
 */
#include "engine/input/pointer_sampling.h"

#include "engine/input/input.h"

namespace engine {

PointerInput SamplePointers(const Input& input) {
  PointerInput out;
  if (input.mousePresent()) {
    PointerSample mouse;
    mouse.id = kMousePointerId;
    mouse.position = input.mousePosition();
    mouse.held = input.GetMouseButton(0);
    mouse.pressed = input.GetMouseButtonDown(0);
    mouse.released = input.GetMouseButtonUp(0);
    out.pointers.push_back(mouse);
  }
  for (int i = 0; i < input.touchCount(); ++i) {
    const Touch t = input.GetTouch(i);
    if (t.phase == TouchPhase::Canceled) continue;
    if (t.fingerId == Input::kMouseFingerId && input.mousePresent()) continue;
    PointerSample finger;
    finger.id = t.fingerId;
    finger.position = t.position;
    finger.pressed = t.phase == TouchPhase::Began;
    finger.released = t.phase == TouchPhase::Ended;
    // Began, Moved and Stationary all count as held; a lifting finger does not.
    finger.held = !finger.released;
    out.pointers.push_back(finger);
  }
  return out;
}

}  // namespace engine
