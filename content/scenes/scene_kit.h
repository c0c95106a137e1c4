#pragma once
// Building blocks shared by the scene builders, over the mesh kit (materials, visible meshes): ground
// slabs with their surface, the look of the sky, the sun, the camera and the ground registry. A new
// scene starts from these.
#include <memory>
#include <span>
#include <string>

#include "content/kit/mesh_kit.h"
#include "engine/core/color.h"
#include "engine/core/quaternion.h"
#include "engine/core/vector3.h"
#include "game/vehicle/ground_config.h"

namespace engine {
class Material;
class Mesh;
class Scene;
class SceneObject;
}  // namespace engine

namespace content {
class ChaseCamera;
}

namespace content::kit {

// One surface of a scene's ground registry.
struct Surface {
  game::GroundType type;
  const char* caption;
  float stiffness;  // tyre grip multiplier
};

// A box whose top face is at `topY` above `centre`'s x/z, with a box collider and one surface.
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

// The scene's main camera, following the car it finds, with the audio listener on it. Set the
// follow distances on what it returns.
ChaseCamera& AddChaseCamera(engine::Scene& s, float fieldOfView, float farClipPlane);

// The scene's ground registry with these surfaces.
void AddGroundDetection(engine::Scene& s, game::GroundType defaultType, std::span<const Surface> surfaces);

}  // namespace content::kit
