#pragma once
// Rounding, interval mapping and template checks of the level builder.
#include <string>

namespace engine {
class Transform;
}

namespace game {

class LevelForgeConfig;

class GameUtils {
 public:
  // The configuration exists, lists at least one template, and every entry has an id and a template.
  static bool ArePrefabsValidInJSONConfig(const LevelForgeConfig* config);
  // `transform` is `root` or one of its descendants.
  static bool IsObjectInPrefab(const engine::Transform& root, const engine::Transform& transform);
  // `value` rounded to `decimals` decimals, ties to the even neighbour (scaled in single precision).
  static float RoundDecimals(float value, float decimals);
  static double RoundDecimals(double value, float decimals);
  // The rounded value as invariant text with at least one decimal: 1 -> "1.0", 1.25 -> "1.25".
  static std::string RoundDecimalsString(float value, int decimals);
  // (val - A) * (b - a) / (B - A) + a
  static float MapToAnotherInterval(float val, float A, float B, float a, float b);
};

}  // namespace game
