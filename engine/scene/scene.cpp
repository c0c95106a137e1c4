/*
 * Owns the objects of one scene and takes their components through creation, per-frame hooks and
 * destruction. Reconcile is where OnCreate and OnEnable run: attaching, enabling and activation
 * all lead there, and it queues components for OnStart. RunStep and RunFrame first empty that
 * queue, then call hooks from order lists assembled from a per-tree cache, which OnTreeChanged
 * invalidates. Destroy marks its target dead at once, but the hooks and the release of memory wait
 * for FlushDestroyed, so raw pointers in the lists stay readable until then.
 */
#include "engine/scene/scene.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/run/runtime.h"

namespace engine {

Scene::Scene(Runtime& runtime, std::string name, int buildIndex)
    : runtime_(runtime), name_(std::move(name)), buildIndex_(buildIndex) {}

// Goes through DestroyAll so that OnDisable and OnDestroy run while the scene's lists still exist;
// freeing the members alone would call neither.
Scene::~Scene() { DestroyAll(); }

SceneObject& Scene::CreateObject(std::string name, Transform* parent) {
  objects_.push_back(std::unique_ptr<SceneObject>(new SceneObject(*this, std::move(name))));
  SceneObject& o = *objects_.back();
  roots_.push_back(&o);
  OnTreeChanged(o);
  if (parent) o.transform().SetParent(parent, false);
  return o;
}

SceneObject* Scene::Instantiate(const Template& tmpl, Transform* parent) {
  return Build(tmpl, parent, nullptr, nullptr);
}

SceneObject* Scene::Instantiate(const Template& tmpl, const Vector3& position, const Quaternion& rotation,
                                Transform* parent) {
  return Build(tmpl, parent, &position, &rotation);
}

// Both Instantiate overloads end here; a null position or rotation leaves what the template's
// build function set. The inner block bounds the batch: the creation hooks run as it closes,
// before the result is read.
SceneObject* Scene::Build(const Template& tmpl, Transform* parent, const Vector3* position,
                          const Quaternion* rotation) {
  if (!tmpl.valid()) {
    Log::Error("[{0}] Instantiate without a template", name_);
    return nullptr;
  }
  Ref<SceneObject> root;
  {
    CreationBatch batch(*this);
    SceneObject& o = CreateObject(tmpl.name() + "(Clone)", parent);
    root = &o;
    batchTouched_.push_back(root);
    // The build function may destroy the object it is given. The Ref then reads as none and the
    // placement below is skipped.
    if (tmpl.def()->build) tmpl.def()->build(o);
    // Placed before the batch ends, so creation hooks see the final pose.
    if (root && position) o.transform().SetLocalPosition(*position);
    if (root && rotation) o.transform().SetLocalRotation(*rotation);
  }
  return root.get();  // none if a creation hook destroyed it
}

// Outside a batch the component is reconciled at once, so OnCreate has run by the time the
// attaching call returns, provided the object is active. Inside a batch only the object is noted,
// and EndBatch catches up.
void Scene::OnComponentAttached(Component& c) {
  OnTreeChanged(c.object());
  if (batchDepth_ > 0) {
    batchTouched_.push_back(&c.object());
    return;
  }
  Reconcile(c);
}

void Scene::EndBatch() {
  // Only the outermost batch runs hooks: with two nested, the inner end takes the depth from 2 to
  // 1 and returns, the outer one reaches 0 and goes on.
  if (--batchDepth_ > 0) return;
  // Run the creation hooks of every tree touched by the batch, each tree once, in hierarchy order.
  std::vector<Ref<SceneObject>> touched;
  // Taken out before any hook runs, since a creation hook may instantiate again and fill
  // batchTouched_ anew.
  touched.swap(batchTouched_);
  std::vector<SceneObject*> treeRoots;
  for (auto& ref : touched) {
    SceneObject* o = ref.get();
    if (!o) continue;
    // Several touched objects may share a tree, so each is reduced to its root and a root is
    // listed once.
    SceneObject* top = &o->transform().root().object();
    if (std::find(treeRoots.begin(), treeRoots.end(), top) == treeRoots.end()) treeRoots.push_back(top);
  }
  // Hierarchy order for trees of this scene; a tree moved elsewhere meanwhile (kept across loads)
  // follows in the order it was touched.
  std::vector<Ref<SceneObject>> ordered;
  for (SceneObject* r : roots_)
    if (std::find(treeRoots.begin(), treeRoots.end(), r) != treeRoots.end()) ordered.push_back(r);
  for (SceneObject* r : treeRoots)
    if (&r->scene() != this) ordered.push_back(r);
  // A hook in one tree may destroy a later one; the Ref then reads as none and that tree is passed
  // over.
  for (auto& r : ordered)
    if (r) CreatePending(*r);
}

// Collects first and calls hooks afterwards, because OnCreate may add components or change the
// tree being walked. Inactive objects are left out; their components are created when
// RefreshActivation switches them on.
void Scene::CreatePending(SceneObject& root) {
  std::vector<Ref<Component>> todo;
  root.VisitPreOrder(false, [&](const SceneObject& o) {
    for (auto& c : o.components_)
      if (c->IsAlive() && !c->created_) todo.push_back(c.get());
    return true;
  });
  for (auto& c : todo)
    if (c) Reconcile(*c);
}

// Brings the hooks a component has received in line with its present state. It compares IsLive
// with enableNotified_ and calls OnEnable or OnDisable only when they differ, so repeated calls do
// no harm.
void Scene::Reconcile(Component& c) {
  if (!c.IsAlive()) return;
  SceneObject& o = c.object();
  // The object may have moved to another scene, and the batch depth and start queue that count are
  // those of its present scene.
  if (&o.scene() != this) return o.scene().Reconcile(c);
  if (!c.created_) {
    if (!o.activeInHierarchy() || batchDepth_ > 0) return;
    // Set before the hook, so that a SetEnabled inside OnCreate, which comes back here, does not
    // run OnCreate a second time.
    c.created_ = true;
    c.OnCreate();
    if (!c.IsAlive()) return;
  }
  // Read after OnCreate, so a component that disables itself there gets no OnEnable.
  const bool live = c.IsLive();
  if (live && !c.enableNotified_) {
    // Set before the call: if OnEnable disables the component, the nested Reconcile sees the flag
    // and sends the matching OnDisable.
    c.enableNotified_ = true;
    c.OnEnable();
    if (!c.started_ && c.IsAlive()) pendingStarts_.push_back(&c);
  } else if (!live && c.enableNotified_) {
    c.enableNotified_ = false;
    c.OnDisable();
  }
}

// Works in two passes. All flags of the subtree are updated first and hooks run afterwards, so a
// hook that asks about another object in the subtree sees its new state.
void Scene::RefreshActivation(SceneObject& object) {
  // New activeInHierarchy for the subtree, remembering who switched.
  std::vector<Ref<SceneObject>> switchedOn, switchedOff;
  struct Walk {
    std::vector<Ref<SceneObject>>& on;
    std::vector<Ref<SceneObject>>& off;
    void Run(SceneObject& o, bool parentActive) {
      bool now = parentActive && o.activeSelf_;
      // An object whose own switch is off stays inactive whatever its parent does. With the parent
      // switched off, a child with activeSelf_ true goes from true to false and lands in the off
      // list; one with activeSelf_ false lands in neither.
      if (now != o.activeInHierarchy_) (now ? on : off).push_back(&o);
      o.activeInHierarchy_ = now;
      for (Transform* child : o.transform().children()) Run(child->object(), now);
    }
  };
  Transform* parent = object.transform().parent();
  Walk{switchedOn, switchedOff}.Run(object, parent ? parent->object().activeInHierarchy_ : true);

  for (auto& ref : switchedOff) {
    SceneObject* o = ref.get();
    if (!o) continue;
    for (auto& c : o->components_) {
      Ref<Component> keep = c.get();
      // Sequences end with deactivation and are not resumed on return. Scheduled calls are left
      // alone, as they run on inactive objects too.
      runtime_.sequencer().StopOwnedBy(c.get());
      if (keep) Reconcile(*c);
    }
  }
  for (auto& ref : switchedOn) {
    SceneObject* o = ref.get();
    if (!o) continue;
    // Copied because OnCreate or OnEnable may add components to this object and so reallocate
    // components_.
    std::vector<Ref<Component>> comps;
    for (auto& c : o->components_) comps.push_back(c.get());
    for (auto& c : comps)
      if (c) Reconcile(*c);
  }
}

// Drops the cached order of the one tree that holds the object. It must be called while the object
// is still attached, because the cache is keyed by the tree's current root.
void Scene::OnTreeChanged(SceneObject& object) {
  treeOrders_.erase(&object.transform().root().object());
  orderDirty_ = true;
}

void Scene::RebuildOrder() {
  frameOrder_.clear();
  stepOrder_.clear();
  lateOrder_.clear();
  for (SceneObject* root : roots_) {
    // Only trees missing from the cache are walked again; the others reuse their lists. Joining
    // them in roots_ order keeps the call order in line with the hierarchy.
    auto [at, fresh] = treeOrders_.try_emplace(root);
    TreeOrder& tree = at->second;
    // Inactive objects are listed too: activation then needs no rebuild, the live test filters them.
    if (fresh)
      root->VisitPreOrder(true, [&](const SceneObject& o) {
        for (auto& c : o.components_) {
          if (!c->IsAlive()) continue;
          if (c->hooks_ & kHookFrame) tree.frame.push_back(c.get());
          if (c->hooks_ & kHookStep) tree.step.push_back(c.get());
          if (c->hooks_ & kHookLateFrame) tree.late.push_back(c.get());
        }
        return true;
      });
    frameOrder_.insert(frameOrder_.end(), tree.frame.begin(), tree.frame.end());
    stepOrder_.insert(stepOrder_.end(), tree.step.begin(), tree.step.end());
    lateOrder_.insert(lateOrder_.end(), tree.late.begin(), tree.late.end());
  }
  orderDirty_ = false;
}

void Scene::RunPendingStarts() {
  // OnStart may enable or add components that need a start as well, so this repeats until nothing
  // is queued and they all start in this phase.
  while (!pendingStarts_.empty()) {
    std::vector<Component*> batch;
    batch.swap(pendingStarts_);
    for (Component* c : batch) {
      // Components that stopped being live before their start are queued again when they return.
      if (!c->IsLive() || c->started_) continue;
      c->started_ = true;
      c->OnStart();
    }
  }
}

namespace {
// Calls one per-frame hook on a list built at the start of the phase. Components added meanwhile
// wait for the next phase; destroyed ones stay in memory to the end of the frame and fail IsLive.
void Dispatch(const std::vector<Component*>& order, void (Component::*hook)()) {
  for (size_t i = 0; i < order.size(); ++i) {
    Component* c = order[i];
    // A component enabled during this phase may be live without having had OnStart; it is held
    // back until a later phase.
    if (c->started() && c->IsLive()) (c->*hook)();
  }
}
}  // namespace

void Scene::RunStep() {
  // Starts come before the rebuild, since an OnStart that adds components marks the order dirty
  // and they should be in this phase's list.
  RunPendingStarts();
  if (orderDirty_) RebuildOrder();
  Dispatch(stepOrder_, &Component::OnStep);
}

void Scene::RunFrame() {
  RunPendingStarts();
  if (orderDirty_) RebuildOrder();
  Dispatch(frameOrder_, &Component::OnFrame);
}

// Pending starts are not run here: a component that became live during OnFrame gets its first
// OnLateFrame only after a later step or frame phase has started it.
void Scene::RunLateFrame() {
  if (orderDirty_) RebuildOrder();
  Dispatch(lateOrder_, &Component::OnLateFrame);
}

void Scene::RunFocus(bool focused) {
  std::vector<Ref<Component>> all;
  VisitAll(false, [&](SceneObject& o) {
    for (auto& c : o.components_)
      if (c->IsLive()) all.push_back(c.get());
    return true;
  });
  // Tested again because an earlier OnFocus may have destroyed or disabled a component in the
  // list. Unlike the per-frame hooks, this one does not wait for OnStart.
  for (auto& c : all)
    if (c && c->IsLive()) c->OnFocus(focused);
}

void Scene::Destroy(SceneObject& object) {
  if (!object.IsAlive()) return;
  if (&object.scene() != this) {
    object.scene().Destroy(object);
    return;
  }
  // Comes before Detach, while the object still leads to the root whose cached order lists it.
  OnTreeChanged(object);
  object.transform().Detach();
  // From here on every Ref to the object, its children and their components reads as none, though
  // the memory remains.
  MarkDestroyed(object);
  destroyQueue_.push_back(&object);
}

void Scene::Destroy(Component& c) {
  if (!c.IsAlive()) return;
  if (&c == &c.object().transform()) {
    Log::Error("[{0}] a transform cannot be destroyed; destroy its object", c.object().name());
    return;
  }
  OnTreeChanged(c.object());
  MarkDestroyed(c);
  destroyQueue_.push_back(&c);
}

void Scene::MarkDestroyed(SceneObject& object) {
  for (auto& c : object.components_) MarkDestroyed(*c);
  object.MarkDead();
  for (Transform* child : object.transform().children()) MarkDestroyed(child->object());
}

void Scene::MarkDestroyed(Component& c) {
  // A component destroyed on its own earlier in the frame is already marked and queued, so
  // destroying its object does not mark it again.
  if (!c.IsAlive()) return;
  c.MarkDead();
  // Tells RunDestroyHooks that this component still has its final hooks to come.
  c.destroyQueued_ = true;
  runtime_.sequencer().StopOwnedBy(&c);
  runtime_.calls().CancelOwnedBy(&c);
}

void Scene::RunDestroyHooks(Component& c) {
  // A component can be reached twice, once as its own queue entry and once through its destroyed
  // object. Clearing the flag on the first visit keeps its hooks from running again.
  if (!c.destroyQueued_) return;
  c.destroyQueued_ = false;
  if (c.enableNotified_) {
    c.enableNotified_ = false;
    c.OnDisable();
  }
  // A component whose object was never active has had no OnCreate, so it gets no OnDestroy either.
  if (c.created_) c.OnDestroy();
}

void Scene::FlushDestroyed() {
  while (!destroyQueue_.empty()) {
    std::vector<Object*> queue;
    queue.swap(destroyQueue_);
    // Hooks first, in the order Destroy was called, while everything is still in memory.
    for (Object* item : queue) {
      if (auto* c = dynamic_cast<Component*>(item)) {
        RunDestroyHooks(*c);
      } else if (auto* o = dynamic_cast<SceneObject*>(item)) {
        std::vector<SceneObject*> tree;
        struct Collect {
          std::vector<SceneObject*>& out;
          void Run(SceneObject& so) {
            out.push_back(&so);
            for (Transform* ch : so.transform().children()) Run(ch->object());
          }
        };
        Collect{tree}.Run(*o);
        for (SceneObject* so : tree)
          for (auto& c : so->components_) RunDestroyHooks(*c);
      }
    }
    // Then free: loose components of living objects, then dead objects with their trees.
    std::erase_if(pendingStarts_, [](Component* c) { return !c->IsAlive(); });
    // A component whose object is dead too is skipped here, as it is freed together with that
    // object.
    for (Object* item : queue)
      if (auto* c = dynamic_cast<Component*>(item); c && c->object().IsAlive())
        std::erase_if(c->object().components_, [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
    std::erase_if(objects_, [](const std::unique_ptr<SceneObject>& o) { return !o->IsAlive(); });
    // The order lists may still hold pointers that were just freed; they must be rebuilt before
    // the next dispatch.
    orderDirty_ = true;
  }
}

void Scene::DestroyAll() {
  // roots() returns a copy, so Destroy can change the hierarchy during the loop.
  for (SceneObject* r : roots()) Destroy(*r);
  FlushDestroyed();
}

std::vector<SceneObject*> Scene::roots() const {
  std::vector<SceneObject*> out;
  for (SceneObject* r : roots_)
    if (r->IsAlive()) out.push_back(r);
  return out;
}

// Destroyed objects remain in objects_ until the flush, so its size would be too high: with 5
// stored and 2 of them destroyed this frame, the result is 3.
size_t Scene::objectCount() const {
  return static_cast<size_t>(
      std::count_if(objects_.begin(), objects_.end(), [](const std::unique_ptr<SceneObject>& o) { return o->IsAlive(); }));
}

SceneObject* Scene::FindByName(std::string_view name) const {
  SceneObject* found = nullptr;
  VisitAll(false, [&](SceneObject& o) {
    if (o.name() == name) found = &o;
    // Returning false ends the visit, so the first match is kept.
    return found == nullptr;
  });
  return found;
}

SceneObject* Scene::FindWithTag(std::string_view tag) const {
  SceneObject* found = nullptr;
  VisitAll(false, [&](SceneObject& o) {
    if (o.CompareTag(tag)) found = &o;
    return found == nullptr;
  });
  return found;
}

std::vector<SceneObject*> Scene::FindAllWithTag(std::string_view tag) const {
  std::vector<SceneObject*> out;
  VisitAll(false, [&](SceneObject& o) {
    if (o.CompareTag(tag)) out.push_back(&o);
    return true;
  });
  return out;
}

// Hands a whole tree to another scene without running any hook: ownership, scene pointers and
// queued starts move, while the components keep their state.
void Scene::MoveRootTo(SceneObject& root, Scene& target) {
  if (&target == this || !root.IsAlive()) return;
  // A child would stay linked to a parent owned by the old scene, so only a parentless object is
  // accepted.
  if (root.transform().parent()) {
    Log::Error("[{0}] only a root object can move to another scene", root.name());
    return;
  }
  // The tree is listed first, so that the ownership changes below do not depend on the walk.
  std::vector<SceneObject*> tree;
  struct Collect {
    std::vector<SceneObject*>& out;
    void Run(SceneObject& so) {
      out.push_back(&so);
      for (Transform* ch : so.transform().children()) Run(ch->object());
    }
  };
  Collect{tree}.Run(root);
  for (SceneObject* so : tree) {
    auto it = std::find_if(objects_.begin(), objects_.end(), [so](auto& p) { return p.get() == so; });
    target.objects_.push_back(std::move(*it));
    objects_.erase(it);
    so->scene_ = &target;
    for (auto& c : so->components_) {
      auto pending = std::find(pendingStarts_.begin(), pendingStarts_.end(), c.get());
      if (pending != pendingStarts_.end()) {
        pendingStarts_.erase(pending);
        target.pendingStarts_.push_back(c.get());
      }
    }
  }
  std::erase(roots_, &root);
  target.roots_.push_back(&root);
  // Both scenes must forget their order: this one still lists the tree's components, and the
  // target does not list them yet.
  treeOrders_.erase(&root);
  target.OnTreeChanged(root);
  orderDirty_ = true;
}

}  // namespace engine
