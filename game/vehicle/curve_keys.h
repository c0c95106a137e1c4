#pragma once
// Tuning curves in JSON: an array of keys {"time", "value", "inTangent", "outTangent"}. Keys that
// leave out both tangents get smooth ones through their neighbours.
#include <optional>
#include <string_view>

#include "engine/core/curve.h"

namespace engine {
class JsonArchive;
}

namespace game {

struct CurveKey {
  float time = 0.0f;
  float value = 0.0f;
  std::optional<float> inTangent;   // value per unit time arriving at the key
  std::optional<float> outTangent;  // value per unit time leaving the key
};

void Describe(engine::JsonArchive& a, CurveKey& key);

// Describes `curve` as the field `key`; a missing key leaves the curve as it was.
void DescribeCurve(engine::JsonArchive& a, std::string_view key, engine::Curve& curve);

}  // namespace game
