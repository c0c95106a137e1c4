#pragma once
// Scene objects: a named node of the scene with a transform, a tag, a layer, an active flag and
// an ordered list of components. Objects are created by a Scene (CreateObject, Instantiate) and
// owned by it; keep Ref<SceneObject> across frames, never a raw pointer.
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/transform.h"

namespace engine {

class SceneObject : public Object {
 public:
  ~SceneObject() override;

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }
  // 0..31; out-of-range values are logged and ignored.
  int layer() const { return layer_; }
  void SetLayer(int layer);

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);

  Transform& transform() { return *transform_; }
  const Transform& transform() const { return *transform_; }
  Scene& scene() const { return *scene_; }

  // Adds a component. On an active object its OnCreate (and OnEnable) run before this returns,
  // unless the scene is inside a creation batch (a scene load or an Instantiate), which runs them
  // in hierarchy order when the batch ends.
  template <typename T, typename... Args>
  T& AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "components derive from engine::Component");
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *owned;
    Attach(std::move(owned), HooksOf<T>());
    return ref;
  }

  // First live-or-not (but not destroyed) component of type T, matching base classes and interfaces.
  template <typename T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (c->IsAlive())
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <typename T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (c->IsAlive())
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
  }
  // Self first, then the nearest ancestor. Inactive objects are skipped unless asked for.
  template <typename T>
  T* GetComponentInParent(bool includeInactive = false) const;
  // Every match on self and ancestors, nearest first.
  template <typename T>
  std::vector<T*> GetComponentsInParent(bool includeInactive = false) const;
  // Depth-first pre-order over self and descendants; the earlier match wins.
  template <typename T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <typename T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;

  // Components in order, destroyed ones excluded. The transform is the first.
  std::vector<Component*> components() const;

 private:
  friend class Scene;
  friend class Transform;
  SceneObject(Scene& scene, std::string name);

  void Attach(std::unique_ptr<Component> component, std::uint32_t hooks);
  template <typename F>
  void VisitPreOrder(bool includeInactive, F&& f) const;

  Scene* scene_;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  Transform* transform_ = nullptr;
  std::vector<std::unique_ptr<Component>> components_;
};

// Walks self and descendants depth-first, pre-order; f returns false to stop.
template <typename F>
void SceneObject::VisitPreOrder(bool includeInactive, F&& f) const {
  if (!IsAlive() || (!includeInactive && !activeInHierarchy_)) return;
  struct Walker {
    bool includeInactive;
    F& f;
    bool Walk(const SceneObject& o) {
      if (!f(o)) return false;
      for (Transform* child : o.transform().children()) {
        const SceneObject& co = child->object();
        if (!co.IsAlive() || (!includeInactive && !co.activeInHierarchy())) continue;
        if (!Walk(co)) return false;
      }
      return true;
    }
  };
  Walker{includeInactive, f}.Walk(*this);
}

template <typename T>
T* SceneObject::GetComponentInParent(bool includeInactive) const {
  for (const SceneObject* o = this; o; o = o->transform().parent() ? &o->transform().parent()->object() : nullptr) {
    if (!includeInactive && !o->activeInHierarchy()) continue;
    if (T* t = o->GetComponent<T>()) return t;
  }
  return nullptr;
}

template <typename T>
std::vector<T*> SceneObject::GetComponentsInParent(bool includeInactive) const {
  std::vector<T*> out;
  for (const SceneObject* o = this; o; o = o->transform().parent() ? &o->transform().parent()->object() : nullptr) {
    if (!includeInactive && !o->activeInHierarchy()) continue;
    for (T* t : o->GetComponents<T>()) out.push_back(t);
  }
  return out;
}

template <typename T>
T* SceneObject::GetComponentInChildren(bool includeInactive) const {
  T* found = nullptr;
  VisitPreOrder(includeInactive, [&](const SceneObject& o) {
    found = o.GetComponent<T>();
    return found == nullptr;
  });
  return found;
}

template <typename T>
std::vector<T*> SceneObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  VisitPreOrder(includeInactive, [&](const SceneObject& o) {
    for (T* t : o.GetComponents<T>()) out.push_back(t);
    return true;
  });
  return out;
}

template <typename T>
T* Component::GetComponent() const {
  return object_->GetComponent<T>();
}
template <typename T>
T* Component::GetComponentInParent(bool includeInactive) const {
  return object_->GetComponentInParent<T>(includeInactive);
}
template <typename T>
T* Component::GetComponentInChildren(bool includeInactive) const {
  return object_->GetComponentInChildren<T>(includeInactive);
}
template <typename T>
std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
  return object_->GetComponentsInChildren<T>(includeInactive);
}

}  // namespace engine
