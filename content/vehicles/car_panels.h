#pragma once
// The car's detachable panels: doors (hinged at their front edge), the hood (hinged at its rear
// edge, blown open and off by the airstream once loose), the boot lid (hinged at its front edge) and
// both bumpers (hanging from either end, so they drag before they tear off). Each panel is a
// subdivided plate laid onto the body's surface, so it dents with the rest of the car.
#include <functional>
#include <memory>
#include <vector>

#include "content/vehicles/car_body_shape.h"
#include "engine/core/mesh.h"
#include "engine/core/vector3.h"
#include "game/vehicle/car_tuning.h"

namespace engine {
class Material;
class SceneObject;
}  // namespace engine

namespace content {

struct DoorPlace {
  engine::SceneObject* door = nullptr;
  int side = -1;       // -1 left, +1 right
  bool front = true;   // the front door of its side
  float zRear = 0.0f;  // extent along the car (m, root space)
  float zFront = 0.0f;
};

struct CarPanels {
  std::vector<DoorPlace> doors;  // front left, front right, then the rear doors
  engine::SceneObject* bumperFront = nullptr;
  engine::SceneObject* bumperRear = nullptr;
};

// Builds the panels under `body` (the car's "Body" object at the root's origin), painted `paint`.
CarPanels BuildPanels(engine::SceneObject& body, const BodyShape& shape, const game::CarTuning& t,
                      const std::shared_ptr<engine::Material>& paint);

// A point of a surface at parameters (u, v), and its outward normal.
using SurfaceAt = std::function<engine::Vector3(float u, float v, engine::Vector3* normal)>;

// A plate `thickness` thick whose outer face lies `gap` outside the surface over [u0, u1] x [v0, v1],
// `cellsU` x `cellsV` quads a face, with positions relative to `origin`.
std::shared_ptr<engine::Mesh> MakeSurfacePlate(const SurfaceAt& surface, float u0, float u1, float v0, float v1,
                                               int cellsU, int cellsV, float gap, float thickness,
                                               const engine::Vector3& origin);

}  // namespace content
