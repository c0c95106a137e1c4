/*
 * Samples a route as a smooth curve addressed by distance. On creation a route joins the runtime's
 * list, caches point positions and running straight-line distances, and decides whether it is
 * usable. Sampling then finds the segment holding the distance and blends the four points around
 * it, while widths and speed limits still come from Waypoints, which must therefore not shrink
 * after creation. Sampling writes scratch members, so one route must not be sampled from two
 * threads at once.
 */
#include "game/ai/ai_path.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/run/runtime.h"
#include "engine/scene/transform.h"

namespace game {
namespace {

// The runtime's live routes: one list per game, not per process.
struct RouteList {
  std::vector<engine::Ref<AIPath>> paths;
  engine::Ref<AIPath> first;
};

RouteList& RoutesOf(engine::Runtime& runtime) {
  return runtime.Services().Own<RouteList>();
}

float Lerp(float a, float b, float t) {
  return a + (b - a) * t;
}

}  // namespace

WaypointData::WaypointData(engine::Transform* point, float overtakeZoneLeft, float overtakeZoneRight, float speedLimit)
    : Point(point), OvertakeZoneLeft(overtakeZoneLeft), OvertakeZoneRight(overtakeZoneRight), SpeedLimit(speedLimit) {}

engine::Vector3 WaypointData::position() const {
  return Point ? Point->position() : engine::Vector3::Zero();
}

engine::Vector3 WaypointData::localPosition() const {
  return Point ? Point->localPosition() : engine::Vector3::Zero();
}

AIPath* AIPath::FirstPath(engine::Runtime& runtime) {
  return RoutesOf(runtime).first.get();
}

std::vector<engine::Ref<AIPath>>& AIPath::AIPaths(engine::Runtime& runtime) {
  return RoutesOf(runtime).paths;
}

void AIPath::OnCreate() {
  RouteList& routes = RoutesOf(runtime());
  // Dead entries go before the empty test; otherwise leftovers of destroyed routes would keep a
  // new route from becoming the first.
  std::erase_if(routes.paths, [](const engine::Ref<AIPath>& p) { return !p; });
  if (routes.paths.empty()) routes.first = this;
  routes.paths.emplace_back(this);

  // BuildCache reads the first waypoint and the last distance, so it must not run on an empty
  // list. Skipped, it leaves the length at 0.
  if (Waypoints.size() > 1) BuildCache();
  pointsCount_ = static_cast<int>(Waypoints.size());
  for (WaypointData& w : Waypoints) w.SpeedLimit = std::clamp(w.SpeedLimit, 0.0f, MaxSpeedLimit);
  // The length test also protects the division by length_ when a closed route wraps.
  usable_ = pointsCount_ > 1 && length_ > 0.0f;
  if (!usable_)
    engine::Log::Error(
        "[{0}] AIPath needs two waypoints and a length above 0 ({1} waypoints, {2} m); drivers on it hold still",
        name(), pointsCount_, length_);
}

// A square with 10 m sides gives distances 0, 10, 20, 30. Closed, it gains an entry 40 with the
// first point repeated, and its length is 40; open, its length is 30.
void AIPath::BuildCache() {
  points_.clear();
  distances_.clear();
  const size_t n = Waypoints.size();
  float s = 0.0f;
  for (size_t k = 0; k < n; ++k) {
    points_.push_back(Waypoints[k].position());
    distances_.push_back(s);
    // The last pass measures the leg back to the start; only a closed route stores that sum.
    s += (Waypoints[(k + 1) % n].position() - Waypoints[k].position()).magnitude();
  }
  if (LoopedPath) {
    distances_.push_back(s);
    points_.push_back(Waypoints[0].position());
  }
  length_ = distances_.back();
}

engine::Transform* AIPath::GetLastPoint() const {
  return Waypoints.empty() ? nullptr : Waypoints.back().Point.get();
}

// Runs from p1 at i = 0 to p2 at i = 1, so neighbouring segments meet; p0 and p3 only shape the
// bend.
engine::Vector3 AIPath::CatmullRom(const engine::Vector3& p0, const engine::Vector3& p1, const engine::Vector3& p2,
                                   const engine::Vector3& p3, float i) {
  return (p1 * 2.0f + (p2 - p0) * i + (p0 * 2.0f - p1 * 5.0f + p2 * 4.0f - p3) * (i * i) +
          (p1 * 3.0f - p0 - p2 * 3.0f + p3) * (i * i * i)) *
         0.5f;
}

engine::Vector3 AIPath::GetRoutePosition(float dist, float& overtakeZoneLeft, float& overtakeZoneRight,
                                         float& speedLimit) {
  if (!usable_) {
    // A refused route has no curve: its first waypoint (or the origin) with no room and no speed.
    overtakeZoneLeft = overtakeZoneRight = speedLimit = 0.0f;
    return Waypoints.empty() ? engine::Vector3::Zero() : Waypoints[0].position();
  }
  const int n = pointsCount_;
  const int entries = static_cast<int>(distances_.size());
  float d;
  if (LoopedPath) {
    // Rounding down also wraps negative distances: with a length of 40, -5 becomes 35 and 85
    // becomes 5.
    d = dist - length_ * std::floor(dist / length_);
    d = std::clamp(d, 0.0f, length_);
  } else {
    d = std::min(dist, length_);
  }
  // i becomes the first entry beyond d, so the segment runs from i - 1 to i. On an open route a
  // negative d leaves i at 0; the share below then clamps to 1 and gives the first waypoint.
  int i = 0;
  while (i < entries && distances_[static_cast<size_t>(i)] <= d) ++i;

  p1n_ = (i - 1 + n) % n;
  p2n_ = i % n;
  const float a = distances_[static_cast<size_t>(p1n_)];
  // Indexed by entries, not n, to reach the closing distance: on the closed 40 m square, d = 35
  // gives i = 4, a = 30, b = 40 and a share of 0.5.
  const float b = distances_[static_cast<size_t>(i % entries)];
  // At exactly the full length of a closed route both indices wrap to entry 0, and this test
  // avoids 0 / 0.
  i_ = a == b ? 0.0f : std::clamp((d - a) / (b - a), 0.0f, 1.0f);

  const WaypointData& w1 = Waypoints[static_cast<size_t>(p1n_)];
  const WaypointData& w2 = Waypoints[static_cast<size_t>(p2n_)];
  overtakeZoneLeft = Lerp(w1.OvertakeZoneLeft, w2.OvertakeZoneLeft, i_);
  overtakeZoneRight = Lerp(w1.OvertakeZoneRight, w2.OvertakeZoneRight, i_);
  speedLimit = Lerp(w1.SpeedLimit, w2.SpeedLimit, i_);

  if (LoopedPath) {
    p0n_ = (i - 2 + n) % n;
    p3n_ = (i + 1) % n;
  } else {
    // An open route has no neighbour beyond its ends, so the end point is used twice.
    p0n_ = (std::max(i, 2) - 2 + n) % n;
    p3n_ = std::min(i + 1, static_cast<int>(points_.size()) - 1);
  }
  p0_ = points_[static_cast<size_t>(p0n_)];
  p1_ = points_[static_cast<size_t>(p1n_)];
  p2_ = points_[static_cast<size_t>(p2n_)];
  p3_ = points_[static_cast<size_t>(p3n_)];
  return CatmullRom(p0_, p1_, p2_, p3_, i_);
}

RoutePoint AIPath::GetRoutePoint(float dist) {
  RoutePoint p;
  p.Position = GetRoutePosition(dist, p.OvertakeZoneLeft, p.OvertakeZoneRight, p.SpeedLimit);
  float l, r, s;
  // The direction is the chord to a point 0.1 m further on. At the end of an open route both
  // samples coincide, which gives the zero direction.
  const engine::Vector3 ahead = GetRoutePosition(dist + 0.1f, l, r, s);
  const engine::Vector3 delta = ahead - p.Position;
  p.Direction = delta.magnitude() > 1e-5f ? delta.normalized() : engine::Vector3::Zero();
  return p;
}

}  // namespace game
