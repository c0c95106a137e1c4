#pragma once
// The crash-test pad (build index 4, "crash-test"): a flat asphalt pad with four lanes running
// along +z, each ending in a target: a wide concrete wall, a steel pole, a kicker ramp in front of
// a barrier, and a parked car standing broadside. The lanes lie far enough apart that a car
// thrown off one target never reaches the next.
//
// The driven car is placed like on the proving ground: the drive file's car and start (the
// ProvingGroundSetup resource), else the hatch in front of the wall, at rest. It is created before
// the parked car, so FindPadCar finds the driven one.
#include "engine/core/vector3.h"

namespace engine {
class Scene;
}

namespace content {

// Where the targets stand, in world coordinates (m). Lanes run along +z; a car starting at
// kLaneStartZ facing +z meets its target about 8 m later.
struct CrashTestLayout {
  static constexpr float kPadHalf = 150.0f;  // the pad spans x, z in [-150, 150]
  static constexpr float kLaneStartZ = -10.0f;
  static constexpr float kTargetZ = 0.0f;  // near face of every target (the parked car's near side)

  static constexpr float kWallX = 60.0f;  // centre of the wall lane; the pad beyond it (+x) stays clear
  static constexpr float kWallWidth = 30.0f;
  static constexpr float kWallHeight = 2.5f;
  static constexpr float kWallThickness = 2.0f;

  static constexpr float kPoleX = -20.0f;
  static constexpr float kPoleDiameter = 0.3f;
  static constexpr float kPoleHeight = 3.0f;

  static constexpr float kRampX = 20.0f;
  static constexpr float kRampLength = 5.0f;  // the kicker ends 1.5 m before the barrier
  static constexpr float kRampRise = 0.5f;
  static constexpr float kBarrierHeight = 1.2f;

  static constexpr float kCarX = -60.0f;  // the parked car stands broadside across this lane
};

void BuildCrashTest(engine::Scene& scene);

}  // namespace content
