// Route sampling: wrap on closed routes, clamping on open ones, the curve through the waypoints,
// the interpolated widths and limits, and routes that cannot be sampled.
#include "game/ai/ai_path.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/log.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace game {
namespace {

using engine::Vector3;

// The defaults serve waypoints given by position alone, such as the last two of kSquare, which get
// widths 2 and 3 and a limit of 20.
struct Wp {
  Vector3 at;
  float left = 2, right = 3, limit = 20;
};

struct RouteRig {
  engine::Runtime rt;

  // Builds a route in the active scene and returns a reference into it, so the result is valid
  // only while the rig lives and the route is not destroyed.
  AIPath& Make(const std::vector<Wp>& points, bool looped, float maxLimit = 150.0f) {
    engine::Scene& s = rt.activeScene();
    // The component is added before its waypoints exist, yet callers read Length() straight after
    // Make. The batch therefore has to stay open until the function ends, so that the route is
    // measured with its waypoints in place.
    engine::Scene::CreationBatch batch(s);
    engine::SceneObject& o = s.CreateObject("Route");
    AIPath& path = o.AddComponent<AIPath>();
    path.LoopedPath = looped;
    path.MaxSpeedLimit = maxLimit;
    for (const Wp& w : points) {
      engine::SceneObject& p = s.CreateObject("Waypoint", &o.transform());
      p.transform().SetPosition(w.at);
      path.Waypoints.emplace_back(&p.transform(), w.left, w.right, w.limit);
    }
    return path;
  }
};

// A 100 x 50 m rectangle, corners in driving order: lap 300 m.
const std::vector<Wp> kSquare = {{{0, 0, 0}, 1, 5, 10}, {{0, 0, 100}, 3, 7, 30}, {{50, 0, 100}}, {{50, 0, 0}}};

// Compares axis by axis, so a failure names the coordinate that is off; the default tolerance is a
// millimetre.
void ExpectNear(const Vector3& a, const Vector3& b, float tol = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

TEST(AIPath, MeasuresStraightSegmentsOnceAtCreation) {
  RouteRig rig;
  AIPath& closed = rig.Make(kSquare, true);
  EXPECT_FLOAT_EQ(closed.Length(), 300.0f);
  EXPECT_EQ(closed.PointsCount(), 4);
  // Running sums of the sides: 100, then +50, +100 and +50. The last entry is the lap length and
  // belongs to the repeated first waypoint.
  EXPECT_EQ(closed.Distances(), (std::vector<float>{0, 100, 150, 250, 300}));
  EXPECT_EQ(closed.Points().size(), 5u) << "a closed route repeats its first waypoint";
  AIPath& open = rig.Make(kSquare, false);
  // Without the closing side the sum is 100 + 50 + 100 = 250, and there is one distance per
  // waypoint with none added.
  EXPECT_FLOAT_EQ(open.Length(), 250.0f);
  EXPECT_EQ(open.Distances().size(), 4u);
  // Moving a waypoint later changes nothing.
  open.Waypoints[1].Point->SetPosition({0, 0, 500});
  ExpectNear(open.GetRoutePoint(100).Position, {0, 0, 100});
}

// Distance on the route -> the waypoint it must sample.
struct Sample {
  const char* what;
  bool looped;
  float dist;
  Vector3 expected;
};

// The fixture is empty because each case needs its own rig; it exists only to carry the Sample
// parameter.
class RouteSampling : public ::testing::TestWithParam<Sample> {};

TEST_P(RouteSampling, SamplesTheWaypointItShould) {
  RouteRig rig;
  AIPath& path = rig.Make(kSquare, GetParam().looped);
  ExpectNear(path.GetRoutePoint(GetParam().dist).Position, GetParam().expected);
}

// Distances outside the lap show the two rules: on a closed route -200 becomes 300 - 200 = 100,
// the second waypoint, and 3 * 300 + 150 becomes 150, the third. An open route takes 1000 back to
// its end at 250 and -40 up to 0.
INSTANTIATE_TEST_SUITE_P(Table, RouteSampling,
                         ::testing::Values(Sample{"closed start", true, 0, {0, 0, 0}},
                                           Sample{"closed waypoint", true, 150, {50, 0, 100}},
                                           Sample{"closed lap samples the first waypoint", true, 300, {0, 0, 0}},
                                           Sample{"closed wraps forward", true, 400, {0, 0, 100}},
                                           Sample{"closed wraps backward", true, -200, {0, 0, 100}},
                                           Sample{"closed several laps", true, 3 * 300 + 150, {50, 0, 100}},
                                           Sample{"open end", false, 250, {50, 0, 0}},
                                           Sample{"open beyond the end clamps", false, 1000, {50, 0, 0}},
                                           Sample{"open negative clamps to the start", false, -40, {0, 0, 0}}),
                         [](const ::testing::TestParamInfo<Sample>& i) {
                           // GoogleTest accepts only letters, digits and underscores in parameter
                           // names, so "open end" becomes "open_end". The names must also stay
                           // unique after this replacement. The cast matters because isalnum is
                           // undefined for negative char values.
                           std::string n = i.param.what;
                           for (char& c : n)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return n;
                         });

TEST(AIPath, ClosedRouteWrapsEveryDistanceOntoOneLap) {
  RouteRig rig;
  AIPath& path = rig.Make(kSquare, true);
  // The distances lie between waypoints, one on each side of the rectangle, so the wrap is checked
  // on the curve too. For example 77 - 300 = -223 must land on 77 again.
  for (float x : {3.0f, 77.0f, 149.0f, 260.0f}) {
    ExpectNear(path.GetRoutePoint(x + 300).Position, path.GetRoutePoint(x).Position);
    ExpectNear(path.GetRoutePoint(x - 300).Position, path.GetRoutePoint(x).Position);
  }
}

TEST(AIPath, OpenRouteHasNoDirectionAtOrBeyondItsEnd) {
  RouteRig rig;
  AIPath& path = rig.Make(kSquare, false);
  // The end itself counts as beyond: at exactly 250 the direction is already the zero vector, so
  // code that uses it must cope with having no heading.
  for (float d : {250.0f, 251.0f, 1e4f}) ExpectNear(path.GetRoutePoint(d).Direction, Vector3::Zero());
  EXPECT_GT(Vector3::Dot(path.GetRoutePoint(10).Direction, {0, 0, 1}), 0.99f) << "short of the end it has one";
}

// With two waypoints there are no outer neighbours to shape the curve, so it must fall back to a
// straight line with no bulge at either end.
TEST(AIPath, TwoWaypointsOfAnOpenRouteGiveTheStraightSegment) {
  RouteRig rig;
  AIPath& path = rig.Make({{{0, 0, 0}}, {{10, 0, 40}}}, false);
  for (float d = 0; d <= path.Length(); d += path.Length() / 8) {
    const Vector3 p = path.GetRoutePoint(d).Position;
    // On the line from the origin to (10, 0, 40) z is four times x at every point. Checking the
    // ratio tests straightness alone and says nothing about how evenly the samples are spaced.
    EXPECT_NEAR(p.x * 4.0f, p.z, 1e-3f) << "off the segment at " << d;
    EXPECT_NEAR(p.y, 0.0f, 1e-5f);
  }
  ExpectNear(path.GetRoutePoint(5).Direction, Vector3(10, 0, 40).normalized());
}

TEST(AIPath, ClosingSegmentBendsSmoothlyIntoTheFirst) {
  RouteRig rig;
  AIPath& path = rig.Make(kSquare, true);
  // The direction just before and just after the lap line agree (the curve has no kink there).
  const Vector3 before = path.GetRoutePoint(300 - 0.2f).Direction;
  const Vector3 after = path.GetRoutePoint(0.05f).Direction;
  // A dot product of 0.999 allows about 2.6 degrees between the two headings. Straight sides would
  // meet here at a right angle and give about 0, so the test fails if the closing side ignores its
  // neighbours across the lap line.
  EXPECT_GT(Vector3::Dot(before, after), 0.999f);
  // And the closing segment runs from the last waypoint back to the first: its middle lies between.
  const Vector3 mid = path.GetRoutePoint(275).Position;
  // 275 is halfway along the closing side, which starts at 250 and is 50 m long, so x should be
  // near 25. The tolerance leaves room for the curve.
  EXPECT_NEAR(mid.x, 25.0f, 3.0f);
  EXPECT_LT(mid.z, 0.0f) << "the corner curve bulges outward, not across the rectangle";
}

TEST(AIPath, WidthsAndLimitsChangeLinearlyBetweenWaypoints) {
  RouteRig rig;
  AIPath& path = rig.Make(kSquare, true);
  for (float t : {0.0f, 0.25f, 0.5f, 1.0f}) {
    // The first side runs from 0 to 100, so t is the fraction of the way along it. At t = 0.25 the
    // widths are 1.5 and 5.5 and the limit is 15, between 1, 5, 10 and 3, 7, 30.
    const RoutePoint p = path.GetRoutePoint(100 * t);
    EXPECT_NEAR(p.OvertakeZoneLeft, 1 + 2 * t, 1e-4f);
    EXPECT_NEAR(p.OvertakeZoneRight, 5 + 2 * t, 1e-4f);
    EXPECT_NEAR(p.SpeedLimit, 10 + 20 * t, 1e-4f);
  }
}

TEST(AIPath, SpeedLimitsAreClampedIntoZeroToMax) {
  RouteRig rig;
  // One limit lies above the maximum of 150 and one below zero. The clamped values are written
  // back into the waypoints themselves, so later readers of Waypoints see them as well as the
  // sampler.
  AIPath& path = rig.Make({{{0, 0, 0}, 1, 1, 200}, {{0, 0, 50}, 1, 1, -5}}, false, 150);
  EXPECT_FLOAT_EQ(path.Waypoints[0].SpeedLimit, 150.0f);
  EXPECT_FLOAT_EQ(path.Waypoints[1].SpeedLimit, 0.0f);
  EXPECT_FLOAT_EQ(path.GetRoutePoint(0).SpeedLimit, 150.0f);
}

TEST(AIPath, RouteThatCannotBeSampledIsRefusedWithOneLineNamingIt) {
  struct Case {
    const char* what;
    std::vector<Wp> points;
  };
  const Case cases[] = {{"no waypoints", {}},
                        {"one waypoint", {{{1, 0, 1}}}},
                        {"all at one point", {{{5, 0, 5}}, {{5, 0, 5}}, {{5, 0, 5}}}}};
  for (const Case& c : cases) {
    // The capture has to come before the rig, because the refusal is logged while Make creates the
    // route.
    engine::LogCapture cap;
    RouteRig rig;
    AIPath& path = rig.Make(c.points, true);
    EXPECT_FALSE(path.Usable()) << c.what;
    int errors = 0;
    // The lines are walked by hand instead of counted, so that the text of each error can be
    // checked for its tag too.
    for (const engine::LogLine& l : cap.Lines())
      if (l.level == engine::LogLevel::Error) {
        ++errors;
        EXPECT_NE(l.text.find("[Route]"), std::string::npos) << l.text;
      }
    EXPECT_EQ(errors, 1) << c.what;
    // Sampling a refused route must still return something harmless. Waypoints at one point give a
    // length of zero, and dividing by that would spread NaN into a car's position maths; the limit
    // of 0 gives a driver no speed to aim for.
    const RoutePoint p = path.GetRoutePoint(12);
    EXPECT_TRUE(std::isfinite(p.Position.x) && std::isfinite(p.Position.z)) << c.what;
    EXPECT_EQ(p.SpeedLimit, 0.0f) << c.what;
  }
}

TEST(AIPath, FirstPathIsTheFirstLiveRouteAndDestroyedRoutesLeaveTheList) {
  RouteRig rig;
  AIPath& a = rig.Make(kSquare, true);
  AIPath& b = rig.Make(kSquare, true);
  // The first route made stays the first when a second one joins, so the order of creation
  // decides.
  EXPECT_EQ(AIPath::FirstPath(rig.rt), &a);
  EXPECT_EQ(AIPath::AIPaths(rig.rt).size(), 2u);
  rig.rt.activeScene().Destroy(a.object());
  rig.rt.activeScene().Destroy(b.object());
  // A frame runs between the destruction and the next Make, so the list is checked once the
  // removals have taken effect.
  rig.rt.Frame(0.02f);
  AIPath& c = rig.Make(kSquare, true);
  EXPECT_EQ(AIPath::FirstPath(rig.rt), &c) << "no other route was live when it came";
  EXPECT_EQ(AIPath::AIPaths(rig.rt).size(), 1u);
  // The list belongs to a runtime and not to the process; otherwise routes of one test or game
  // session would show up in another.
  engine::Runtime other;
  EXPECT_EQ(AIPath::FirstPath(other), nullptr) << "another runtime has its own routes";
}

}  // namespace
}  // namespace game
