#pragma once
// The peer the benchmarks measure our cars against: N cars on Bullet's own btRaycastVehicle in a
// plain btDiscreteDynamicsWorld (no engine in between), standing on a floor of static box tiles.
// Bullet stays inside raycast_fleet.cpp.
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "engine/core/vector3.h"

namespace bench {

struct RaycastWheel {
  engine::Vector3 mount;     // suspension mount relative to the chassis centre (m)
  float radius = 0.35f;      // m
  float restLength = 0.15f;  // spring length at which it pushes nothing (m)
  float travel = 0.3f;       // m
  bool steered = false;
  bool driven = false;
  bool braked = false;  // held by `RaycastRig::holdingBrake`
};

struct RaycastRig {
  float mass = 1200.0f;                            // kg
  engine::Vector3 halfExtents{0.9f, 0.25f, 2.1f};  // box chassis (m)
  float spring = 35000.0f;                         // N/m per wheel
  float damper = 4500.0f;                          // N s/m per wheel
  float frictionSlip = 1.0f;                       // Bullet's tyre grip
  float steerDegrees = 0.0f;                       // steered wheels, + to the right
  float holdingBrake = 0.0f;                       // Bullet's brake is an impulse cap; far larger values blow up
  std::vector<RaycastWheel> wheels;
};

// A floor of square tiles whose tops are at y = 0.
struct TileFloor {
  float tile = 40.0f;                    // edge (m); Bullet's box ray test loses precision with size
  std::vector<engine::Vector3> centres;  // x and z of each tile (y ignored)
};

class RaycastFleet {
 public:
  // Cars facing +z with their chassis centre at `starts`.
  RaycastFleet(const RaycastRig& rig, std::span<const engine::Vector3> starts, const TileFloor& floor);
  ~RaycastFleet();
  RaycastFleet(const RaycastFleet&) = delete;
  RaycastFleet& operator=(const RaycastFleet&) = delete;

  // One fixed step of `dt` in `subSteps` Bullet steps; `driveTorque(forwardSpeed)` gives the torque
  // of each driven wheel (N m) from the car's forward speed (m/s).
  void Step(float dt, int subSteps, const std::function<float(float)>& driveTorque);

  int size() const;
  float AverageSpeed() const;   // m/s
  float AverageHeight() const;  // of the chassis centres (m)

 private:
  struct World;
  std::unique_ptr<World> world_;
};

}  // namespace bench
