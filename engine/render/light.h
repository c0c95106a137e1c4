#pragma once
// Lights. The brightest live directional light is the sun: it lights everything and is the only
// light that casts shadows (one shadow map, sized by the quality level). Point and spot lights (up to
// the quality level's pixelLightCount, nearest and brightest first) light what is in their range.
#include <cstdint>
#include <vector>

#include "engine/core/color.h"
#include "engine/scene/component.h"

namespace engine {

class Runtime;

enum class LightType { Directional, Point, Spot };
enum class LightShadows { None, Hard, Soft };

class Light : public Component {
 public:
  LightType type = LightType::Directional;  // a directional light shines along its transform's +z
  Color color = Color::White();
  float intensity = 1.0f;
  float range = 10.0f;                        // point and spot: light reaches zero here (m)
  float spotAngle = 30.0f;                    // spot: full cone angle (degrees)
  float innerSpotAngle = 20.0f;               // spot: full intensity inside this cone (degrees)
  LightShadows shadows = LightShadows::Soft;  // the sun only
  float shadowStrength = 0.8f;                // 0..1
  float shadowBias = 0.05f;                   // depth offset along the light (m)
  float shadowNormalBias = 0.4f;              // offset along the surface normal (shadow texels)

  // Live lights of the runtime, in the order they were enabled.
  static const std::vector<Light*>& allLights(Runtime& runtime);

  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace engine
