#pragma once
// Colour gradient over [0, 1]: colour keys and alpha keys, evaluated independently and combined.
// Used for UI fills (a fuel bar tinted by how full it is) and effect colours over a lifetime.
#include <string>
#include <vector>

#include "engine/core/color.h"

namespace engine {

struct GradientColorKey {
  Color color;        // alpha is ignored; alpha comes from the alpha keys
  float time = 0.0f;  // position along the gradient, 0..1
};

struct GradientAlphaKey {
  float alpha = 1.0f;
  float time = 0.0f;  // position along the gradient, 0..1
};

enum class GradientMode {
  Blend,  // linear between neighbouring keys
  Fixed,  // steps: each key's value holds from the previous key's time up to and including its own
};

class Gradient {
 public:
  GradientMode mode = GradientMode::Blend;

  // White, opaque.
  Gradient() = default;
  Gradient(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys,
           GradientMode mode_ = GradientMode::Blend);

  // Keys are sorted by time (stable, so equal times keep their order). An empty list means white
  // (or opaque) everywhere.
  void SetKeys(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys);
  const std::vector<GradientColorKey>& colorKeys() const { return colorKeys_; }
  const std::vector<GradientAlphaKey>& alphaKeys() const { return alphaKeys_; }

  // Colour at t; before the first key and after the last the end keys hold.
  Color Evaluate(float t) const;

 private:
  std::vector<GradientColorKey> colorKeys_;
  std::vector<GradientAlphaKey> alphaKeys_;
};

}  // namespace engine
