#pragma once
// A route for computer drivers: waypoints in driving order, sampled as a uniform Catmull-Rom curve
// by distance from the start. Closed routes wrap at their lap length; open ones clamp at the ends.
// Waypoint positions and the distances between them are read once, when the route is created, so a
// waypoint object moved later changes nothing.
//
// A route needs two waypoints and a length above 0 to be sampled; one that has neither is refused at
// creation (one error naming it) and drivers on it hold still with the brake on.
#include <memory>
#include <vector>

#include "engine/core/vector3.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace engine {
class Runtime;
class Transform;
}  // namespace engine

namespace game {

class BaseAIConfigAsset;

struct WaypointData {
  engine::Ref<engine::Transform> Point;  // the object marking the waypoint; none reads as the origin
  float OvertakeZoneLeft = 0.0f;         // how far a car may move left of the line here (m)
  float OvertakeZoneRight = 0.0f;        // how far a car may move right of the line here (m)
  float SpeedLimit = 0.0f;               // m/s, like CurrentSpeed

  WaypointData() = default;
  WaypointData(engine::Transform* point, float overtakeZoneLeft, float overtakeZoneRight, float speedLimit);

  engine::Vector3 position() const;
  engine::Vector3 localPosition() const;
};

struct RoutePoint {
  engine::Vector3 Position;
  engine::Vector3 Direction;  // unit direction of travel; zero where undefined
  float OvertakeZoneLeft = 0.0f;
  float OvertakeZoneRight = 0.0f;
  float SpeedLimit = 0.0f;

  RoutePoint() = default;
  RoutePoint(const engine::Vector3& position, const engine::Vector3& direction, float overtakeZoneLeft,
             float overtakeZoneRight, float speedLimit)
      : Position(position),
        Direction(direction),
        OvertakeZoneLeft(overtakeZoneLeft),
        OvertakeZoneRight(overtakeZoneRight),
        SpeedLimit(speedLimit) {}
};

class AIPath : public engine::Component {
 public:
  bool LoopedPath = true;                                  // closed: the last waypoint leads back to the first
  float MaxSpeedLimit = 150.0f;                            // upper bound of every waypoint's SpeedLimit (m/s)
  std::shared_ptr<const BaseAIConfigAsset> AIConfigAsset;  // for drivers on this route that have none
  std::vector<WaypointData> Waypoints;                     // in driving order

  void OnCreate() override;

  // The first route created while no other was live: the default route of drivers without one.
  static AIPath* FirstPath(engine::Runtime& runtime);
  // Every live route of the runtime (destroyed ones are dropped when the next route is created).
  static std::vector<engine::Ref<AIPath>>& AIPaths(engine::Runtime& runtime);

  // False for a route that was refused: fewer than two waypoints, or no length.
  bool Usable() const { return usable_; }
  float Length() const { return length_; }
  int PointsCount() const { return pointsCount_; }
  const std::vector<engine::Vector3>& Points() const { return points_; }
  const std::vector<float>& Distances() const { return distances_; }
  engine::Transform* GetLastPoint() const;

  RoutePoint GetRoutePoint(float dist);
  engine::Vector3 GetRoutePosition(float dist, float& overtakeZoneLeft, float& overtakeZoneRight, float& speedLimit);

 private:
  static engine::Vector3 CatmullRom(const engine::Vector3& p0, const engine::Vector3& p1, const engine::Vector3& p2,
                                    const engine::Vector3& p3, float i);
  void BuildCache();

  bool usable_ = false;
  int pointsCount_ = 0;
  std::vector<engine::Vector3> points_;
  std::vector<float> distances_;
  float length_ = 0.0f;
  // Scratch of the last sampling; no meaning between calls.
  int p0n_ = 0, p1n_ = 0, p2n_ = 0, p3n_ = 0;
  engine::Vector3 p0_, p1_, p2_, p3_;
  float i_ = 0.0f;
};

}  // namespace game
