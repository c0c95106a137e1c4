#pragma once
// Easing curves: map progress 0..1 to an eased 0..1. Every curve gives exactly 0 at 0 and exactly 1
// at 1; the Back curves overshoot in between.
#include <cstdint>
#include <string>

namespace engine {

// clang-format off
enum class Ease : std::uint8_t {
  Linear,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InSine, OutSine, InOutSine,
  InBack, OutBack, InOutBack,
};
// clang-format on

inline constexpr Ease kDefaultEase = Ease::OutQuad;
inline constexpr int kEaseCount = static_cast<int>(Ease::InOutBack) + 1;

// `t` is clamped to 0..1.
float EaseValue(Ease ease, float t);
std::string ToText(Ease ease);

}  // namespace engine
