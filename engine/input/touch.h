#pragma once
// One finger on the screen, as the Input service reports it for the current frame.
#include <cstdint>
#include <string>

#include "engine/core/vector2.h"

namespace engine {

// Began and Ended (or Canceled) each last exactly one frame; a finger that neither moved nor lifted
// this frame is Stationary.
enum class TouchPhase : std::uint8_t { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;  // stable while the finger stays down; the mouse posing as a finger is -1
  TouchPhase phase = TouchPhase::Canceled;
  Vector2 position;       // pixels, origin bottom-left
  Vector2 deltaPosition;  // pixels moved since the previous frame
};

std::string ToText(TouchPhase phase);

}  // namespace engine
