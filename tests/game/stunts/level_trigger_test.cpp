// The water splash and the area marker: small triggers of the player's car.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/log.h"
#include "game/stunts/car_area_selector.h"
#include "game/stunts/water_effect.h"
#include "tests/game/stunts/trigger_world.h"

namespace game {
namespace {

// A marker without behaviour, so that FindAll finds the copies made from the Splash template and
// nothing else.
struct SplashMark : engine::Component {};

TEST(WaterEffect, EachColliderOfThePlayersCarEnteringMakesASplashWhereItIs) {
  testing::TriggerWorld w;
  const engine::Template splash =
      w.rt.templates().Register("Splash", [](engine::SceneObject& root) { root.AddComponent<SplashMark>(); });
  w.Zone("Water", {0, 0, 0}).AddComponent<WaterEffect>().WaterEffectPrefab = splash;
  // This car has a pond of its own, 10 units away, so the player's car later meets the other zone
  // and the two splashes come from its two colliders.
  w.Car("Untagged", {10, 0, 0});
  w.Zone("Pond", {10, 0, 0}).AddComponent<WaterEffect>().WaterEffectPrefab = splash;
  w.Steps(20);
  EXPECT_TRUE(w.rt.FindAll<SplashMark>().empty()) << "not the player's car";
  w.Car("Player");
  w.Steps(20);
  const auto splashes = w.rt.FindAll<SplashMark>();
  ASSERT_EQ(splashes.size(), 2u);
  // The car's colliders sit 0.6 to either side of its centre. A splash placed at the car's or the
  // zone's centre would have x = 0 and fail.
  for (SplashMark* made : splashes)
    EXPECT_NEAR(std::abs(made->transform().position().x), 0.6f, 1e-3f) << "at the entering collider";
}

TEST(CarAreaSelector, WritesItsValueIntoTheRaceStarterOrWarnsOnceWithoutOne) {
  engine::LogCapture log;
  testing::TriggerWorld w;
  w.Zone("Area", {0, 0, 0}).AddComponent<CarAreaSelector>().Myvalue = 4;
  w.Car("Player");
  w.Steps(20);
  EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1) << "two colliders entered; one warning";

  // A second world, because the first must have no RaceStarter for the warning; here one exists
  // and receives the value 4.
  testing::TriggerWorld v;
  auto& starter = v.rt.activeScene().CreateObject("GameCanvas").AddComponent<RaceStarter>();
  v.Zone("Area", {0, 0, 0}).AddComponent<CarAreaSelector>().Myvalue = 4;
  v.Car("Player");
  v.Steps(20);
  EXPECT_EQ(starter.CarValue, 4);
}

}  // namespace
}  // namespace game
