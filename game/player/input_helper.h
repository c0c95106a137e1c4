#pragma once
// A thin adapter over the platform input for the menus and the on-screen controls: the questions they
// ask in the words they ask them. Stateless; every answer comes from the runtime's Input.
#include <string>
#include <vector>

#include "engine/core/vector2.h"
#include "engine/core/vector3.h"

namespace engine {
class Input;
}

namespace game {

struct InputHelper {
  static bool InputSupportSplitScreen() { return false; }
  // Escape went down this frame (menus close on it).
  static bool EscapeWasPresed(const engine::Input& input);
  // No game-pad names are reported: 0, with `names` emptied.
  static int GetGamepadNames(std::vector<std::string>& names);
  // The accelerometer is always on where there is one; kept for the tilt scheme's calls.
  static void EnableAccelerometer() {}
  static void DisableAccelerometer() {}
  // In g along the device's axes; zero without an accelerometer.
  static engine::Vector3 GetAccelerometerData(const engine::Input& input);
  // On a mobile platform the touch nearest `pos` (px; the first of equally near ones, (0, 0) without
  // a touch); elsewhere the mouse position.
  static engine::Vector2 GetNearestTouchPosition(const engine::Input& input, engine::Vector2 pos);
};

}  // namespace game
