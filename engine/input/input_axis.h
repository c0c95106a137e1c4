#pragma once
// Named axes and buttons: the table that maps "Horizontal", "Fire1", "Brake" to keys, mouse and
// game-pads. Several entries may share a name; the strongest of them is what the name reads.
// The table is JSON (content/input/axes.json):
//
//   {"axes": [
//     {"name": "Horizontal", "negativeButton": "left", "positiveButton": "right",
//      "altNegativeButton": "a", "altPositiveButton": "d", "gravity": 3, "sensitivity": 3, "snap": true},
//     {"name": "Horizontal", "type": "joystick", "axis": 0, "dead": 0.19}
//   ]}
//
// Keys are named as in key_code.h. "type" is "key" (keys and mouse buttons, the default), "mouse"
// (mouse movement; axis 0 x, 1 y, 2 wheel) or "joystick" (game-pad axis `axis`; see Input for the
// numbering).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/key_code.h"

namespace engine {

enum class AxisType : std::uint8_t { KeyOrMouseButton, MouseMovement, JoystickAxis };

struct InputAxis {
  std::string name;
  std::string descriptiveName;  // what a controls screen shows; may be empty
  KeyCode positiveButton = KeyCode::None;
  KeyCode negativeButton = KeyCode::None;
  KeyCode altPositiveButton = KeyCode::None;
  KeyCode altNegativeButton = KeyCode::None;
  // Keys: speed back to 0 once released (units/s); 0 drops to 0 at once.
  float gravity = 0;
  // Keys: speed toward the pressed direction (units/s); 0 jumps there at once. Mouse: multiplier of
  // the movement in pixels.
  float sensitivity = 1;
  // Game-pads: |value| at or below this reads 0; the rest of the range is stretched back to 0..1.
  float dead = 0;
  // Keys: pressing the opposite direction first drops the value to 0.
  bool snap = false;
  bool invert = false;
  AxisType type = AxisType::KeyOrMouseButton;
  int axis = 0;    // mouse movement: 0 x, 1 y, 2 wheel; game-pad: its axis index
  int joyNum = 0;  // game-pad: 0 every pad (the strongest wins), n the pad in slot n - 1
};

// Reads {"axes": [...]}. Text that is not JSON, or not such an object, gives nullopt and one error.
// An entry with a bad field logs one error naming its line and field and is left out; the rest load.
std::optional<std::vector<InputAxis>> ParseInputAxes(std::string_view text, std::string_view source = "axis table");

std::string ToText(AxisType type);

}  // namespace engine
