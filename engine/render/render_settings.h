#pragma once
// Look of the world around the objects: the sky gradient, ambient light and fog. The RenderSystem
// owns one (RenderSystem::settings); scenes set it when they load. Colours are as seen on screen.
#include "engine/core/color.h"

namespace engine {

enum class FogMode { Linear, Exponential, ExponentialSquared };
enum class AmbientMode {
  Flat,      // ambientSkyColor everywhere
  Gradient,  // sky colour from above, equator colour from the side, ground colour from below
};

struct RenderSettings {
  // Sky, drawn behind everything by cameras that clear to the skybox: straight up, at the horizon
  // and straight down, blended by the height of the view direction.
  Color skyTopColor{0.24f, 0.47f, 0.85f, 1};
  Color skyHorizonColor{0.72f, 0.83f, 0.93f, 1};
  Color skyBottomColor{0.38f, 0.40f, 0.42f, 1};
  float skyHorizonSharpness = 3.0f;  // larger: a thinner band of horizon colour
  bool sunDisc = true;               // a bright disc and glow where the sun is
  float sunDiscSize = 0.04f;         // radius, in radians of view angle

  AmbientMode ambientMode = AmbientMode::Gradient;
  Color ambientSkyColor{0.50f, 0.58f, 0.72f, 1};
  Color ambientEquatorColor{0.44f, 0.46f, 0.48f, 1};
  Color ambientGroundColor{0.28f, 0.26f, 0.23f, 1};
  float ambientIntensity = 1.0f;

  bool fog = false;
  FogMode fogMode = FogMode::Exponential;
  Color fogColor{0.72f, 0.83f, 0.93f, 1};
  float fogDensity = 0.01f;    // exponential modes (1/m)
  float fogStartDistance = 0;  // linear mode (m)
  float fogEndDistance = 300;  // linear mode (m)
};

}  // namespace engine
