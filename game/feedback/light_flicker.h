#pragma once
// A light whose intensity wanders smoothly below its authored level (a failing lamp, a fire). It
// follows 2D Perlin noise along game time, on a row of the noise picked once per light, so lights
// flicker apart from each other while each one changes smoothly.
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace engine {
class Light;
}

namespace game {

class LightFlicker : public engine::Component {
 public:
  static constexpr float kNoiseRows = 1000.0f;  // the noise row is picked in [0, this]

  bool flicker = true;
  float flickerIntensity = 0.5f;  // how far below baseIntensity the light may dip
  float baseIntensity = 0.0f;     // taken from the light at creation
  engine::Ref<engine::Light> lightComp;

  // Takes the light on this object and its intensity, and picks the noise row.
  void OnCreate() override;
  void OnFrame() override;

  float NoiseX() const { return noiseX_; }
  // (base - flicker) + clamp01(noise) x flicker.
  static float Intensity(float baseIntensity, float flickerIntensity, float noise);

 private:
  float noiseX_ = 0.0f;
};

}  // namespace game
