#pragma once
// What a car needs to take damage, added to a car whose body, wheels and engine are built:
//   - the body's physics shape: convex hulls of "Body/Shell" and "Body/Cabin" (mesh colliders the
//     damage controller reassigns after every dent, so the shape follows the bodywork);
//   - panels that come loose and tear off (car_panels), glass panes and lamps (car_glass), trim that
//     impacts shove about: mirrors, number plates, the exhaust tip;
//   - the VehicleDamageController on the root, set up from the tuning file's "Damage" block.
#include <memory>
#include <string>

#include "engine/core/color.h"
#include "engine/core/quaternion.h"
#include "engine/core/vector3.h"
#include "game/vehicle/car_tuning.h"

namespace engine {
class Material;
class Mesh;
class SceneObject;
}  // namespace engine

namespace content {

void BuildCarDamage(engine::SceneObject& root, const game::CarTuning& t);

// A child of `parent` showing `mesh` with `material`, at a pose relative to the parent.
engine::SceneObject& AddMeshPart(engine::SceneObject& parent, const std::string& name,
                                 std::shared_ptr<engine::Mesh> mesh, std::shared_ptr<engine::Material> material,
                                 const engine::Vector3& position,
                                 const engine::Quaternion& rotation = engine::Quaternion::Identity());

// A lit material with the given finish (0..1 each).
std::shared_ptr<engine::Material> CarPaint(const engine::Color& color, float smoothness, float metallic,
                                           const std::string& name);

}  // namespace content
