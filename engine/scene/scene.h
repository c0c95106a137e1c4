#pragma once
// A loaded scene: owns its objects, keeps the callback order, answers queries and runs the
// creation and destruction rules of docs/architecture.md.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/scene/scene_object.h"
#include "engine/scene/template.h"

namespace engine {

class Runtime;

class Scene {
 public:
  Scene(Runtime& runtime, std::string name, int buildIndex);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& name() const { return name_; }
  int buildIndex() const { return buildIndex_; }
  Runtime& runtime() const { return runtime_; }

  SceneObject& CreateObject(std::string name, Transform* parent = nullptr);

  // Builds a copy of the template named "<template>(Clone)"; creation hooks of the whole copy have
  // run when this returns. With a parent, position and rotation are local to it.
  SceneObject* Instantiate(const Template& tmpl, Transform* parent = nullptr);
  SceneObject* Instantiate(const Template& tmpl, const Vector3& position, const Quaternion& rotation,
                           Transform* parent = nullptr);

  // Stops every callback of the object, its descendants and their components at once and makes
  // their Refs read as none; OnDisable/OnDestroy run and memory is freed at the end of the frame.
  void Destroy(SceneObject& object);
  void Destroy(Component& component);

  // Scene-wide queries, in hierarchy order. Active objects only unless includeInactive.
  template <typename T>
  T* FindFirst(bool includeInactive = false) const;
  template <typename T>
  std::vector<T*> FindAll(bool includeInactive = false) const;
  SceneObject* FindByName(std::string_view name) const;
  SceneObject* FindWithTag(std::string_view tag) const;
  std::vector<SceneObject*> FindAllWithTag(std::string_view tag) const;

  // Root objects in order (destroyed ones excluded).
  std::vector<SceneObject*> roots() const;
  size_t objectCount() const;

  // Creation hooks of objects built inside a batch wait for the batch to end, then run in
  // hierarchy order. Batches nest.
  class CreationBatch {
   public:
    explicit CreationBatch(Scene& scene) : scene_(scene) { ++scene_.batchDepth_; }
    ~CreationBatch() { scene_.EndBatch(); }
    CreationBatch(const CreationBatch&) = delete;
    CreationBatch& operator=(const CreationBatch&) = delete;

   private:
    Scene& scene_;
  };

  // ---- Used by the Runtime's loop ----
  void RunPendingStarts();
  void RunStep();
  void RunFrame();
  void RunLateFrame();
  void RunFocus(bool focused);
  // OnDisable/OnDestroy of everything destroyed this frame, then frees it.
  void FlushDestroyed();
  // Destroys every object (scene unload).
  void DestroyAll();

  // Moves a root object (with its tree) into `target`, keeping it alive (objects that survive loads).
  void MoveRootTo(SceneObject& root, Scene& target);

 private:
  friend class SceneObject;
  friend class Transform;
  friend class Component;

  template <typename F>
  void VisitAll(bool includeInactive, F&& f) const;
  SceneObject* Build(const Template& tmpl, Transform* parent, const Vector3* position, const Quaternion* rotation);
  void EndBatch();
  void OnComponentAttached(Component& c);
  // Something in `object`'s tree changed (parent, sibling order, components, destruction): that
  // tree's callback lists are built again at the next rebuild; the other trees keep theirs.
  void OnTreeChanged(SceneObject& object);
  void RebuildOrder();
  // Recomputes activeInHierarchy below `object` and runs the hooks of what switched on or off.
  void RefreshActivation(SceneObject& object);
  // Runs OnCreate / OnEnable / OnDisable so the component's notified state matches its live state.
  void Reconcile(Component& c);
  void CreatePending(SceneObject& root);
  void MarkDestroyed(SceneObject& object);
  void MarkDestroyed(Component& c);
  void RunDestroyHooks(Component& c);

  Runtime& runtime_;
  std::string name_;
  int buildIndex_;
  std::vector<std::unique_ptr<SceneObject>> objects_;  // ownership, creation order
  std::vector<SceneObject*> roots_;
  std::vector<Component*> frameOrder_, stepOrder_, lateOrder_;
  // The callback lists of each root's tree in hierarchy order, joined in root order into the three
  // above. A scene of many cars changes a tree or two a frame (a skid trail let go, a sound added).
  struct TreeOrder {
    std::vector<Component*> frame, step, late;
  };
  std::unordered_map<const SceneObject*, TreeOrder> treeOrders_;  // current roots only
  std::vector<Component*> pendingStarts_;
  std::vector<Object*> destroyQueue_;  // objects and components, in the order Destroy was called
  bool orderDirty_ = true;
  int batchDepth_ = 0;
  std::vector<Ref<SceneObject>> batchTouched_;  // objects that got components inside the batch
};

template <typename F>
void Scene::VisitAll(bool includeInactive, F&& f) const {
  for (SceneObject* root : roots_) {
    bool more = true;
    root->VisitPreOrder(includeInactive, [&](const SceneObject& o) {
      more = f(const_cast<SceneObject&>(o));
      return more;
    });
    if (!more) return;
  }
}

template <typename T>
T* Scene::FindFirst(bool includeInactive) const {
  T* found = nullptr;
  VisitAll(includeInactive, [&](SceneObject& o) {
    found = o.GetComponent<T>();
    return found == nullptr;
  });
  return found;
}

template <typename T>
std::vector<T*> Scene::FindAll(bool includeInactive) const {
  std::vector<T*> out;
  VisitAll(includeInactive, [&](SceneObject& o) {
    for (T* t : o.GetComponents<T>()) out.push_back(t);
    return true;
  });
  return out;
}

}  // namespace engine
