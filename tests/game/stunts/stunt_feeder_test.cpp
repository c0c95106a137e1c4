/*
 * Asks the drift rule directly with speed, angle and ground contact, and then runs a frame without
 * a player car to see that the feeder clears what the drift and air managers held.
 */
#include "game/stunts/stunt_feeder.h"

#include <gtest/gtest.h>

#include "engine/run/runtime.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "game/stunts/air_manager.h"
#include "game/stunts/drift_manager.h"

namespace game {
namespace {

TEST(StuntFeeder, ADriftIsASlideOnTheWheelsBetweenTheAnglesAtSpeed) {
  engine::Runtime rt;
  const auto& feeder = rt.activeScene().CreateObject("Feeder").AddComponent<StuntFeeder>();
  struct Case {
    const char* what;
    float speed, angle;
    bool grounded, drifting;
  };
  // Both lower limits are inclusive: speed 6 at 15 degrees is a drift, 5.9 is too slow at any
  // angle. The sign of the angle does not matter, so 30 and -30 both count. There is an upper
  // limit as well, which rules out 120 and the -179 of a reversing car.
  for (const Case& c : {Case{"straight ahead", 20, 2, true, false}, Case{"a slide to the right", 20, 30, true, true},
                        Case{"a slide to the left", 20, -30, true, true}, Case{"at the threshold", 6, 15, true, true},
                        Case{"too slow", 5.9f, 40, true, false}, Case{"in the air", 20, 40, false, false},
                        Case{"reversing", 20, -179, true, false}, Case{"spun past sideways", 20, 120, true, false}}) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(feeder.IsDrifting(c.speed, c.angle, c.grounded), c.drifting);
  }
}

TEST(StuntFeeder, WithoutAPlayerCarNothingScores) {
  engine::Runtime rt;
  engine::SceneObject& o = rt.activeScene().CreateObject("Scores");
  auto& feeder = o.AddComponent<StuntFeeder>();
  auto& drift = o.AddComponent<DriftManager>();
  auto& air = o.AddComponent<AirManager>();
  feeder.Drift = &drift;
  feeder.Air = &air;
  // Left-over values as from a car that was just drifting; starting from zero, the checks below
  // could pass without the feeder doing anything.
  drift.isDrifting = true;
  drift.speed = 10;
  air.speed = 10;
  rt.Frame(0.02f);
  EXPECT_FALSE(drift.isDrifting);
  EXPECT_EQ(drift.speed, 0.0f);
  EXPECT_EQ(air.speed, 0.0f);
  EXPECT_FALSE(air.rayCastTransform);
}

}  // namespace
}  // namespace game
