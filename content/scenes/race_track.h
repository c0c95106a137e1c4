#pragma once
// Scene 6, "race-track": a closed circuit of about 2.2 km on a grass plain. A long start-finish
// straight with a boost zone, a fast right-hand sweeper, a hairpin, a chicane on the back straight,
// fast curves down the far side and a tight turn back onto the straight; kerbs on the corners and a
// barrier line either side beyond a run-off. Five computer opponents line up on the grid behind the
// player's car.
//
// The layout is data: the road's centre line is the route the opponents drive (its waypoints are
// the control points below), so a car that holds the route holds the road. Speed limits come from
// the curve itself: the lateral grip a road car has (kLateralGrip) at each waypoint's radius, and
// from there backwards, what braking at kBraking can shed before the next one.
#include <vector>

#include "engine/core/vector3.h"

namespace engine {
class Scene;
}

namespace content {

struct RaceTrackLayout {
  static constexpr float kRoadWidth = 12.0f;   // m
  static constexpr float kRoadTop = 0.03f;     // above the grass, so wheels read asphalt
  static constexpr float kRunOff = 5.0f;       // grass between the road's edge and the barrier (m)
  static constexpr float kLateralGrip = 6.5f;  // m/s² a car is asked to hold in a corner
  static constexpr float kBraking = 5.0f;      // m/s² of braking before a corner
  static constexpr float kTopSpeed = 50.0f;    // m/s on the straights
  static constexpr float kSampleStep = 2.0f;   // m between road mesh sections

  struct Waypoint {
    engine::Vector3 at;
    float left, right;  // overtaking widths (m)
    float speedLimit;   // m/s
  };

  // The waypoints in driving order (a closed loop), with their speed limits worked out.
  static std::vector<Waypoint> Waypoints();
  // Points of the centre line, every kSampleStep m or so, and the whole lap (m).
  static std::vector<engine::Vector3> CentreLine();
  static float LapLength();
  // The radius of the circle through three points on the ground (m); very large when they line up.
  static float Radius(const engine::Vector3& a, const engine::Vector3& b, const engine::Vector3& c);

  // The grid: slot 0 is the player's, 1..5 the opponents'. All face +z on the main straight.
  static engine::Vector3 GridSlot(int slot);
  // The start-finish line crosses the main straight here (z).
  static constexpr float kStartLineZ = -120.0f;
  // The boost zone on the main straight (z from, z to).
  static constexpr float kBoostFromZ = -40.0f, kBoostToZ = 80.0f;
};

void BuildRaceTrack(engine::Scene& scene);

}  // namespace content
