/*
 * Builds a scene object around its transform and takes in further components, storing each change
 * on the object before telling the owning scene, which runs the hooks that follow.
 */
#include "engine/scene/scene_object.h"

#include "engine/core/log.h"
#include "engine/scene/scene.h"

namespace engine {

SceneObject::SceneObject(Scene& scene, std::string name) : scene_(&scene), name_(std::move(name)) {
  auto t = std::unique_ptr<Transform>(new Transform());
  transform_ = t.get();
  t->object_ = this;
  t->created_ = true;  // the transform has no hooks; it exists from the first moment
  // Goes in first, so components() and GetComponent meet the transform before any other component.
  components_.push_back(std::move(t));
}

SceneObject::~SceneObject() = default;

void SceneObject::SetLayer(int layer) {
  if (layer < 0 || layer > 31) {
    Log::Error("[{0}] layer {1} is outside 0..31", name_, layer);
    return;
  }
  layer_ = layer;
}

void SceneObject::SetActive(bool active) {
  if (activeSelf_ == active || !IsAlive()) return;
  activeSelf_ = active;
  scene_->RefreshActivation(*this);
}

// The reference c stays good after the move, since only the unique_ptr changes hands. Owner and
// hooks are set before the scene is told.
void SceneObject::Attach(std::unique_ptr<Component> component, std::uint32_t hooks) {
  Component& c = *component;
  c.object_ = this;
  c.hooks_ = hooks;
  components_.push_back(std::move(component));
  scene_->OnComponentAttached(c);
}

std::vector<Component*> SceneObject::components() const {
  std::vector<Component*> out;
  out.reserve(components_.size());
  for (auto& c : components_)
    if (c->IsAlive()) out.push_back(c.get());
  return out;
}

}  // namespace engine
