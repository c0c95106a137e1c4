#pragma once
// The proving ground (build index 2, "proving-ground"): a big asphalt pad with a 3 km runway, a
// 20 % slope, a dirt patch, a row of bumps and a painted terrain of dirt, sand and gravel, lit by
// a low sun, with barriers round it all. One car stands on the pad; which one and where is the scene
// setting below. The player drives it unless a drive file does.
#include <optional>
#include <string>

#include "engine/core/vector3.h"
#include "engine/scene/resources.h"
#include "game/vehicle/scripted_car_control.h"

namespace engine {
class Runtime;
class Scene;
}  // namespace engine

namespace game {
class CarController;
}

namespace content {

// Resource "ProvingGroundSetup", read when a scene is built; without it the defaults apply. The
// proving ground and the crash test place `Car` at `Start`; free drive takes `Car` only when the run
// named it (--car, a drive file), and the saved garage choice otherwise.
class ProvingGroundSetup : public engine::DataAsset {
 public:
  static constexpr const char* kName = "ProvingGroundSetup";
  std::string Car = "Hatch";              // car template on the pad
  bool CarGiven = false;                  // the run named the car
  std::optional<game::DriveStart> Start;  // none: the pad's spawn point, heading down the runway
};

// Where the car stands without a start of its own: the pad, facing the runway (+z), with 60 m of
// pad behind it for reversing.
inline constexpr float kSpawnZ = -60.0f;

// Pieces of the ground the tests aim at, in world coordinates (m).
struct ProvingGroundLayout {
  static constexpr float kPadHalf = 120.0f;     // the pad spans x, z in [-120, 120]
  static constexpr float kRunwayEnd = 3120.0f;  // the runway runs along +z to here
  static constexpr float kRunwayHalfWidth = 20.0f;
  static constexpr float kSlopeX = 70.0f;       // centre line of the slope
  static constexpr float kSlopeStartZ = 5.0f;   // foot of the 20 % slope (rises toward +z)
  static constexpr float kSlopeLength = 30.0f;  // run of the slope (6 m rise)
  static constexpr float kDirtX = -60.0f;       // centre of the dirt patch (40 x 80 m)
  static constexpr float kBumpsX = 30.0f;       // bumps across x in [27, 33], z in [-60, -15]
  static constexpr float kTerrainX = -320.0f;   // terrain corner; 200 x 200 m from there
  static constexpr float kTerrainZ = -100.0f;
  static constexpr float kTerrainSize = 200.0f;  // m along x and z
};

void BuildProvingGround(engine::Scene& scene);

// The car on the pad (the first CarController of the active scene), or null.
game::CarController* FindPadCar(engine::Runtime& runtime);

}  // namespace content
