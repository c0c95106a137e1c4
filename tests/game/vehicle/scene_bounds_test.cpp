/*
 * Checks the point test that decides whether a position is still inside the drivable world, first
 * with two areas and a floor, then with the floor alone.
 */
#include "game/vehicle/scene_bounds.h"

#include <gtest/gtest.h>

#include "engine/run/runtime.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"

namespace game {
namespace {

using engine::Bounds;
using engine::Vector3;

// Two drivable rectangles meeting at x = 10: a pad and a runway leaving it.
TEST(SceneBounds, ContainsIsTheUnionOfTheAreasInXAndZAboveTheFloor) {
  engine::Runtime rt;
  auto& bounds = rt.activeScene().CreateObject("Bounds").AddComponent<SceneBounds>();
  bounds.FloorY = -10;
  // The boxes have no height, yet a point 40 m up counts as inside: y is compared with FloorY
  // only.
  bounds.Areas = {Bounds::FromMinMax({-10, 0, -10}, {10, 0, 10}), Bounds::FromMinMax({10, 0, -2}, {100, 0, 2})};
  struct Case {
    Vector3 at;
    bool inside;
  };
  // (50, 0, 5) lies in the runway's x range and the pad's z range but in neither rectangle, so the
  // ranges must not be merged across areas.
  for (const Case c : {Case{{0, 0, 0}, true}, Case{{0, 40, 0}, true}, Case{{9.9f, 0, 9.9f}, true},
                       Case{{50, 0, 0}, true}, Case{{50, 0, 5}, false}, Case{{-11, 0, 0}, false},
                       Case{{0, -10.5f, 0}, false}, Case{{50, -20, 0}, false}}) {
    SCOPED_TRACE(testing::Message() << c.at.x << ", " << c.at.y << ", " << c.at.z);
    EXPECT_EQ(bounds.Contains(c.at), c.inside);
  }
  bounds.Areas.clear();
  EXPECT_TRUE(bounds.Contains({1e4f, 0, -1e4f})) << "no areas: only the floor bounds the world";
  EXPECT_FALSE(bounds.Contains({0, -11, 0}));
}

}  // namespace
}  // namespace game
