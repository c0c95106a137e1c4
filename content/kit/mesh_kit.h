#pragma once
// The one kit for what content draws: lit materials and objects that show a mesh. Scenes, cars and
// props all build from these, so a look is set up one way everywhere.
#include <memory>
#include <string>

#include "engine/core/color.h"
#include "engine/core/quaternion.h"
#include "engine/core/vector3.h"

namespace engine {
class Material;
class Mesh;
class Scene;
class SceneObject;
}  // namespace engine

namespace content::kit {

using MaterialPtr = std::shared_ptr<engine::Material>;

// A lit material with the given finish (0..1 each): matte ground and props at the defaults, paint,
// chrome and glass with more of both.
MaterialPtr Lit(const engine::Color& color, const std::string& name, float smoothness = 0.1f, float metallic = 0.0f);

// An object that draws `mesh` with `material` (no collider): a root object of `s` at a world pose,
// or a child of `parent` at a pose relative to it.
engine::SceneObject& Visual(engine::Scene& s, const std::string& name, std::shared_ptr<engine::Mesh> mesh,
                            MaterialPtr material, const engine::Vector3& position,
                            const engine::Quaternion& rotation = engine::Quaternion::Identity());
engine::SceneObject& Visual(engine::SceneObject& parent, const std::string& name, std::shared_ptr<engine::Mesh> mesh,
                            MaterialPtr material, const engine::Vector3& position,
                            const engine::Quaternion& rotation = engine::Quaternion::Identity());

}  // namespace content::kit
