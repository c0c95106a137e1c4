#pragma once
// A physics layer index as a settings value (the AI-detection layer, for one).
#include <string>

#include "engine/core/format.h"

namespace game {

struct Layer {
  int value = 0;  // layer index, 0..31

  constexpr Layer() = default;
  constexpr Layer(int layer) : value(layer) {}  // NOLINT: converts both ways on purpose
  constexpr operator int() const { return value; }
};

inline std::string ToText(Layer layer) {
  return engine::ToText(layer.value);
}

}  // namespace game
