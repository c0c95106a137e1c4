/*
 * Makes scene objects that draw a mesh, and the lit materials they draw with. Both Visual
 * overloads create and place an object, then pass it to Show for its mesh and renderer.
 */
#include "content/kit/mesh_kit.h"

#include "engine/core/mesh.h"
#include "engine/render/material.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace content::kit {
namespace {

// Mesh and material are held by shared pointer, so several objects can use one of each, and a
// change to a shared material reaches them all.
engine::SceneObject& Show(engine::SceneObject& o, std::shared_ptr<engine::Mesh> mesh, MaterialPtr material) {
  o.AddComponent<engine::MeshFilter>().mesh = std::move(mesh);
  o.AddComponent<engine::MeshRenderer>().material = std::move(material);
  return o;
}

}  // namespace

MaterialPtr Lit(const engine::Color& color, const std::string& name, float smoothness, float metallic) {
  auto m = engine::Material::Lit(color, name);
  m->properties.SetFloat(engine::Material::kSmoothness, smoothness);
  m->properties.SetFloat(engine::Material::kMetallic, metallic);
  return m;
}

engine::SceneObject& Visual(engine::Scene& s, const std::string& name, std::shared_ptr<engine::Mesh> mesh,
                            MaterialPtr material, const engine::Vector3& position, const engine::Quaternion& rotation) {
  engine::SceneObject& o = s.CreateObject(name);
  // With no parent, the object takes the pose in world space.
  o.transform().SetPositionAndRotation(position, rotation);
  return Show(o, std::move(mesh), std::move(material));
}

engine::SceneObject& Visual(engine::SceneObject& parent, const std::string& name, std::shared_ptr<engine::Mesh> mesh,
                            MaterialPtr material, const engine::Vector3& position, const engine::Quaternion& rotation) {
  engine::SceneObject& o = parent.scene().CreateObject(name, &parent.transform());
  // The pose is local, so the object follows its parent and a builder can lay out parts around its
  // root's origin.
  o.transform().SetLocalPosition(position);
  o.transform().SetLocalRotation(rotation);
  return Show(o, std::move(mesh), std::move(material));
}

}  // namespace content::kit
