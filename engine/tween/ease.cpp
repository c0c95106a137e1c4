/*
 * Turns linear progress into eased progress with one formula per curve, and keeps no state between
 * calls. Both ends are settled before the curve is chosen, so the formulas only see t strictly
 * between 0 and 1.
 */
#include "engine/tween/ease.h"

#include <cmath>

#include "engine/core/math.h"

namespace engine {

namespace {
// How far the Back curves pull past their ends (about 10%).
constexpr float kBack = 1.70158f;
constexpr float kBackInOut = kBack * 1.525f;
}  // namespace

float EaseValue(Ease ease, float t) {
  // Exact ends whatever the curve's arithmetic rounds to.
  if (!(t > 0)) return 0;
  // NaN has already returned 0, because the test above is negated.
  if (t >= 1) return 1;
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::InQuad:
      return t * t;
    case Ease::OutQuad:
      return 1 - (1 - t) * (1 - t);
    case Ease::InOutQuad:
      // The halves meet at 0.5; t = 0.25 gives 0.125 and t = 0.75 gives 0.875.
      return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
    case Ease::InCubic:
      return t * t * t;
    case Ease::OutCubic: {
      const float u = 1 - t;
      return 1 - u * u * u;
    }
    case Ease::InOutCubic: {
      if (t < 0.5f) return 4 * t * t * t;
      const float u = 1 - t;
      return 1 - 4 * u * u * u;
    }
    case Ease::InSine:
      return 1 - std::cos(t * math::kPi * 0.5f);
    case Ease::OutSine:
      return std::sin(t * math::kPi * 0.5f);
    case Ease::InOutSine:
      return 0.5f * (1 - std::cos(t * math::kPi));
    case Ease::InBack:
      // Below 0 until t reaches about 0.63; t = 0.5 gives about -0.088.
      return t * t * ((kBack + 1) * t - kBack);
    case Ease::OutBack: {
      const float u = t - 1;
      // u runs from -1 to 0, so the result passes 1 once t exceeds about 0.37.
      return 1 + u * u * ((kBack + 1) * u + kBack);
    }
    case Ease::InOutBack: {
      if (t < 0.5f) {
        const float s = 2 * t;
        return 0.5f * s * s * ((kBackInOut + 1) * s - kBackInOut);
      }
      const float s = 2 * t - 2;
      return 0.5f * (s * s * ((kBackInOut + 1) * s + kBackInOut) + 2);
    }
  }
  return t;
}

std::string ToText(Ease ease) {
  // Indexed by the enum's value, so the names must keep the order of Ease.
  static const char* const kNames[kEaseCount] = {
      "Linear", "InQuad",  "OutQuad",   "InOutQuad", "InCubic", "OutCubic",  "InOutCubic",
      "InSine", "OutSine", "InOutSine", "InBack",    "OutBack", "InOutBack",
  };
  const int i = static_cast<int>(ease);
  return i >= 0 && i < kEaseCount ? kNames[i] : "?";
}

}  // namespace engine
