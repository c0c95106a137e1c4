/*
 * Answers each question from the Input passed in and keeps nothing between calls.
 */
#include "game/player/input_helper.h"

#include "engine/input/input.h"

namespace game {

bool InputHelper::EscapeWasPresed(const engine::Input& input) {
  return input.GetKeyDown(engine::KeyCode::Escape);
}

int InputHelper::GetGamepadNames(std::vector<std::string>& names) {
  names.clear();
  return 0;
}

engine::Vector3 InputHelper::GetAccelerometerData(const engine::Input& input) {
  return input.accelerometerAvailable() ? input.acceleration() : engine::Vector3();
}

engine::Vector2 InputHelper::GetNearestTouchPosition(const engine::Input& input, engine::Vector2 pos) {
  if (!input.isMobilePlatform()) return input.mousePosition();
  engine::Vector2 nearest;
  float best = 0.0f;
  for (int i = 0; i < input.touchCount(); ++i) {
    const engine::Vector2 p = input.GetTouch(i).position;
    const float d = (p - pos).sqrMagnitude();
    // The first touch seeds best, and the strict comparison keeps the earlier of two equal ones.
    // Squared distances are enough for ranking: 3-4 px away gives 25, 6-8 px away gives 100.
    if (i == 0 || d < best) best = d, nearest = p;
  }
  return nearest;
}

}  // namespace game
