/*
 * Exercises a light whose intensity wanders with noise: first the plain mapping from a noise value
 * to an intensity, then the component run frame by frame in a real runtime. The runtime tests read
 * the result back from the Light that the flicker drives through its lightComp pointer. The last
 * test leaves the Light out and checks the error path instead.
 */
#include "game/feedback/light_flicker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/render/light.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene.h"

namespace game {
namespace {

using engine::LogLevel;

constexpr float kDt = 1.0f / 60.0f;

LightFlicker& FlickeringLight(engine::Runtime& rt, const char* name, const engine::Vector3& at, float intensity) {
  engine::Scene::CreationBatch batch(rt.activeScene());
  engine::SceneObject& o = rt.activeScene().CreateObject(name);
  o.transform().SetPosition(at);
  auto& light = o.AddComponent<engine::Light>();
  light.type = engine::LightType::Point;
  // Set before the LightFlicker is added, because the tests expect its baseIntensity to equal this
  // value.
  light.intensity = intensity;
  return o.AddComponent<LightFlicker>();
}

TEST(LightFlicker, IntensityOfTheNoise) {
  struct Case {
    float base, flicker, noise, expected;
  };
  // Noise is clamped to 0..1 and spans the range from base - flicker to base: 1 - 0.25 + 0.2 x
  // 0.25 = 0.8 in the last case.
  const Case cases[] = {{2, 0.5f, 0, 1.5f}, {2, 0.5f, 1, 2},        {2, 0.5f, 0.5f, 1.75f},
                        {2, 0.5f, 1.4f, 2}, {2, 0.5f, -0.3f, 1.5f}, {1, 0.25f, 0.2f, 0.8f}};
  for (const Case& c : cases)
    EXPECT_NEAR(LightFlicker::Intensity(c.base, c.flicker, c.noise), c.expected, 1e-6f) << c.noise;
}

TEST(LightFlicker, WandersSmoothlyBetweenBaseLessFlickerAndBase) {
  engine::Runtime rt;
  LightFlicker& flicker = FlickeringLight(rt, "Lamp", {3, 2, 1}, 2.0f);
  const engine::Light& light = *flicker.lightComp;
  EXPECT_EQ(flicker.baseIntensity, 2.0f);
  const float row = flicker.NoiseX();
  EXPECT_GE(row, 0.0f);
  EXPECT_LE(row, LightFlicker::kNoiseRows);

  float lowest = 10, highest = -10, steepest = 0;
  // One frame runs before sampling starts, so that previous already holds a flickered value and
  // the first difference is not measured from the base.
  rt.Frame(kDt);
  float previous = light.intensity;
  for (int frame = 0; frame < 1200; ++frame) {  // 20 s
    rt.Frame(kDt);
    const float now = light.intensity;
    ASSERT_GE(now, 1.5f - 1e-5f) << "frame " << frame;
    ASSERT_LE(now, 2.0f + 1e-5f) << "frame " << frame;
    lowest = std::min(lowest, now);
    highest = std::max(highest, now);
    steepest = std::max(steepest, std::abs(now - previous));
    previous = now;
  }
  EXPECT_EQ(flicker.NoiseX(), row) << "picked once";
  EXPECT_GT(highest - lowest, 0.1f) << "it does flicker";
  EXPECT_LT(steepest, 0.03f) << "from one frame to the next it changes a little, never jumps";
}

TEST(LightFlicker, LightsFlickerApartAndStopWhenTold) {
  engine::Runtime rt;
  LightFlicker& a = FlickeringLight(rt, "Lamp", {0, 2, 0}, 2.0f);
  LightFlicker& b = FlickeringLight(rt, "Lamp", {8, 2, 0}, 2.0f);
  EXPECT_NE(a.NoiseX(), b.NoiseX());
  for (int i = 0; i < 90; ++i) rt.Frame(kDt);
  EXPECT_NE(a.lightComp->intensity, b.lightComp->intensity);

  // Switching the flag off freezes the light at its last value; it does not return to the base.
  a.flicker = false;
  const float held = a.lightComp->intensity;
  for (int i = 0; i < 30; ++i) rt.Frame(kDt);
  EXPECT_EQ(a.lightComp->intensity, held);
}

TEST(LightFlicker, WithoutALightItSaysSoAndSwitchesOff) {
  engine::Runtime rt;
  // Opened before the component is added, since the error and the switch-off are expected without
  // a frame.
  engine::LogCapture cap;
  auto& flicker = rt.activeScene().CreateObject("Candle").AddComponent<LightFlicker>();
  EXPECT_FALSE(flicker.enabled());
  EXPECT_TRUE(cap.Contains(LogLevel::Error, "[Candle] LightFlicker without a Light"));
  rt.Frame(kDt);
}

}  // namespace
}  // namespace game
