#pragma once
// Pointers as the UI sees them for one frame: the mouse and every finger on the screen. Whatever
// reads the devices (the Input system, a scripted test) fills a PointerInput and hands it to the
// UiSystem. Positions are screen pixels with the origin at the bottom-left corner and y up, so a
// source with a top-left origin (SDL) passes (x, screenHeight - y).
#include <vector>

#include "engine/core/vector2.h"

namespace engine {

// The mouse's left button. Fingers use their ids, 0 and up.
inline constexpr int kMousePointerId = -1;

struct PointerSample {
  int id = kMousePointerId;
  Vector2 position;       // px, bottom-left origin
  bool held = false;      // down at the end of the frame
  bool pressed = false;   // went down during the frame
  bool released = false;  // went up during the frame (pressed and released: a tap)
};

// A finger that is not listed any more has left the screen (a press it held is cancelled without a
// click); the mouse stays listed while the window has one.
struct PointerInput {
  std::vector<PointerSample> pointers;
};

}  // namespace engine
