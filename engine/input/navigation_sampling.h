#pragma once
// Menu navigation as the UI reads it, taken from the Input service: the arrow keys, any pad's d-pad
// and left stick move; Return, keypad Enter and the pad's A (south) submit; Escape and the pad's B
// (east) cancel. A direction held down repeats, after a pause, like a held key in a text field.
#include "engine/core/vector2_int.h"
#include "engine/ui/navigation.h"

namespace engine {

class Input;

class NavigationSampler {
 public:
  float stickThreshold = 0.5f;   // of a stick's travel before it counts as a direction
  float repeatDelay = 0.45f;     // s of real time a held direction waits before it repeats
  float repeatInterval = 0.12f;  // s of real time between repeats

  // `now` is real time in seconds (game time stops in a paused menu).
  NavigationInput Sample(const Input& input, double now);

 private:
  Vector2Int held_;
  double heldSince_ = 0;
  double lastRepeat_ = 0;
};

}  // namespace engine
