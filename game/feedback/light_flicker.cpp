/*
 * Varies a light's intensity each frame by sampling Perlin noise along game time. OnCreate records
 * the authored intensity and derives a fixed noise row from a hash of the object, and OnFrame
 * combines the two.
 */
#include "game/feedback/light_flicker.h"

#include <cstdint>
#include <cstring>

#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/core/perlin.h"
#include "engine/core/random.h"
#include "engine/render/light.h"
#include "engine/run/time.h"
#include "engine/scene/scene_object.h"

namespace game {
namespace {

// From the light's name and place: lights flicker apart without drawing from the game's seeded stream.
std::uint64_t SeedFor(const engine::SceneObject& object) {
  // Every byte is XORed in and then multiplied, so byte order matters. The same name and position
  // give the same row on each run.
  std::uint64_t h = 1469598103934665603ull;
  auto mix = [&h](const void* data, size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) h = (h ^ bytes[i]) * 1099511628211ull;
  };
  mix(object.name().data(), object.name().size());
  const engine::Vector3 p = object.transform().position();
  const float xyz[3] = {p.x, p.y, p.z};
  mix(xyz, sizeof xyz);
  return h;
}

}  // namespace

float LightFlicker::Intensity(float baseIntensity, float flickerIntensity, float noise) {
  // Base 2 with flicker 0.5 stays between 1.5 and 2. Noise is clamped because Perlin values can
  // stray slightly outside 0..1.
  return baseIntensity - flickerIntensity + engine::math::Clamp01(noise) * flickerIntensity;
}

void LightFlicker::OnCreate() {
  if (!lightComp) lightComp = GetComponent<engine::Light>();
  if (!lightComp) {
    engine::Log::Error("[{0}] LightFlicker without a Light on its object", object().name());
    SetEnabled(false);
    return;
  }
  // Must be read before the first OnFrame, which overwrites the light's intensity.
  baseIntensity = lightComp->intensity;
  engine::Random random(SeedFor(object()));
  noiseX_ = random.Range(0.0f, kNoiseRows);
}

void LightFlicker::OnFrame() {
  if (!flicker) return;
  engine::Light* light = lightComp.get();
  if (!light) return;
  light->intensity = Intensity(baseIntensity, flickerIntensity, engine::PerlinNoise(noiseX_, time().time()));
}

}  // namespace game
