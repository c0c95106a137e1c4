#pragma once
// Two small scenes for the other computer drivers, each on a walled asphalt pad:
//   "drift-park" (scene 7): a loop of linked tight corners, with a drifting driver on it beside the
//                           player's car;
//   "pursuit"    (scene 8): a chaser parked out of sight behind a warehouse that hunts the player's
//                           car once it sees it.
#include "engine/core/vector3.h"

namespace engine {
class Scene;
}

namespace content {

struct AIParksLayout {
  static constexpr float kPadHalf = 200.0f;  // the pads span x, z in [-200, 200]
  static constexpr float kTop = 0.03f;       // the pad's top (m)
  // drift-park: the corners of the loop (a 90 m square, driven clockwise), the drifter's and the
  // player's start.
  static constexpr float kDriftHalf = 45.0f;
  static engine::Vector3 DrifterStart() { return {-kDriftHalf, kTop, -10.0f}; }
  static engine::Vector3 DriftPlayerStart() { return {-kDriftHalf - 20.0f, kTop, -30.0f}; }
  // pursuit: the player starts south, heading north; the chaser waits west of the road, behind the
  // warehouse, facing east.
  static engine::Vector3 PursuitPlayerStart() { return {0.0f, kTop, -150.0f}; }
  static engine::Vector3 ChaserStart() { return {-55.0f, kTop, 0.0f}; }
  static engine::Vector3 WarehouseCentre() { return {-32.0f, 4.0f, 0.0f}; }
  static engine::Vector3 WarehouseSize() { return {16.0f, 8.0f, 24.0f}; }
};

void BuildDriftPark(engine::Scene& scene);
void BuildPursuit(engine::Scene& scene);

}  // namespace content
