#pragma once
// The pointers the UI reads, taken from the Input service: the mouse's left button (once a mouse
// has shown up) and every finger. Canceled fingers are left out, so the UI drops their presses
// without a click; the mouse posing as a finger is not listed twice.
#include "engine/ui/pointer_input.h"

namespace engine {

class Input;

PointerInput SamplePointers(const Input& input);

}  // namespace engine
