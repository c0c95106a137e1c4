#pragma once
// Building blocks shared by the scene builders, over the mesh kit (materials, visible meshes): ground
// slabs with their surface, the look of the sky, the sun, the camera and the ground registry. A new
// scene starts from these.
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "content/kit/mesh_kit.h"
#include "engine/core/bounds.h"
#include "engine/core/color.h"
#include "engine/core/quaternion.h"
#include "engine/core/vector3.h"
#include "game/vehicle/ground_config.h"

namespace engine {
class Runtime;
class Template;
class Material;
class Mesh;
class Scene;
class SceneObject;
}  // namespace engine

namespace game {
class CarController;
}

namespace content::kit {

// The layers of what a car drives on: the air scorer looks for these below the car.
inline constexpr int kCarFloorLayer = 9;  // "CarFloor": ground slabs
inline constexpr int kRampsLayer = 14;    // "Ramps": ramps and kickers (10 is "Ground" of the drivers' sight)
// Names the layers above in the runtime's table.
void NameLayers(engine::Runtime& runtime);

// One surface of a scene's ground registry.
struct Surface {
  game::GroundType type;
  const char* caption;
  float stiffness;          // tyre grip multiplier
  float rollingResistance;  // resisting force per newton of tyre load
};

// A box whose top face is at `topY` above `centre`'s x/z, with a box collider and one surface, on
// the "CarFloor" layer.
engine::SceneObject& Slab(engine::Scene& s, const std::string& name, const engine::Vector3& centre,
                          const engine::Vector3& size, float topY, game::GroundType type, MaterialPtr material,
                          const engine::Quaternion& rotation = engine::Quaternion::Identity());

// Sky, ambient light and fog of a scene.
struct Look {
  engine::Color skyTop, skyHorizon, skyBottom;              // the sky gradient; fog takes the horizon colour
  engine::Color ambientSky, ambientEquator, ambientGround;  // ambient light from above, the sides, below
  float fogDensity = 0.0015f;                               // exponential fog (1/m)
};
void ApplyLook(engine::Scene& s, const Look& look);

// The sun: a directional light with soft shadows, turned by Euler angles (deg).
void AddSun(engine::Scene& s, const engine::Vector3& eulerDegrees, const engine::Color& color, float intensity);

// A concrete barrier from `from` to `to` (its foot; y is the ground), `height` tall, to keep cars on
// the drivable area.
void Barrier(engine::Scene& s, const engine::Vector3& from, const engine::Vector3& to, const MaterialPtr& material,
             float height = 1.0f);
// Barriers round the rectangle from `min` to `max` (x and z, on the ground at y = 0).
void Fence(engine::Scene& s, const engine::Vector3& min, const engine::Vector3& max, const MaterialPtr& material,
           float height = 1.0f);

// The player's side of a gameplay scene: the start point (tag "Respawn") at `start`, the game
// controller that binds the player object (input, camera rig, dashboard) to `car` on the first
// frame (or the first car it finds when `car` is null), the scene's bounds (`areas`: the drivable
// rectangles, world x/z), the analytics and attribution events, the pause panel and hints, the stunt
// scores, and the development overlay (F1).
void AddPlay(engine::Scene& s, const engine::Vector3& start, const engine::Quaternion& facing, game::CarController* car,
             std::span<const engine::Bounds> areas);

// The player's car among a scene's `cars`: the garage's choice ("CarID", a garage index; outside the
// garage list or not owned reads as the first garage car, with one warning), found by template name;
// until the player has chosen in the garage, the scene's own first car.
// A garage-only car (not spawnable) is put first into `cars`, so the player drives it and the scene
// fills its other places from the rest as before. The first of `cars` when there is no garage list or
// the chosen car has no template (one warning); -1, with one error, when `cars` is empty. `who` names
// the scene in the log.
int ChosenCarIndex(engine::Runtime& runtime, std::vector<engine::Template>& cars, const char* who);

// The player's car for a scene that places only that one: the car the run named (--car, a drive
// file), else the garage's choice among the game's cars (ChosenCarIndex), with `firstCar` first for a
// player who has not chosen yet. None, with one error, when there is no car to place.
game::CarController* PlaceChosenCar(engine::Scene& s, std::string_view firstCar, const engine::Vector3& at,
                                    const engine::Quaternion& facing, const char* who);

// The scene's ground registry with these surfaces.
void AddGroundDetection(engine::Scene& s, game::GroundType defaultType, std::span<const Surface> surfaces);

}  // namespace content::kit
