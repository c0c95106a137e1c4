#pragma once
// The runtime: owns the clocks, the random streams, the saved-data store, the registries, the
// services, the active scene and the scene of objects that survive loads, and runs one frame at a time in the
// order of docs/architecture.md. Components reach it through Component::runtime().
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/random.h"
#include "engine/run/call_scheduler.h"
#include "engine/run/screen.h"
#include "engine/run/sequence.h"
#include "engine/run/services.h"
#include "engine/run/system.h"
#include "engine/run/time.h"
#include "engine/scene/resources.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_registry.h"
#include "engine/scene/template.h"

namespace engine {

class KeyValueStore;

class Runtime {
 public:
  Runtime();
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  Time& time() { return time_; }
  const Time& time() const { return time_; }
  Random& random() { return random_; }
  Screen& screen() { return screen_; }
  // Seeds for effects (particles, which backfire sound plays), apart from random() so that effects
  // never change a seeded run.
  Random& effectSeeds() { return effectSeeds_; }
  Sequencer& sequencer() { return sequencer_; }
  CallScheduler& calls() { return calls_; }
  TemplateRegistry& templates() { return templates_; }
  SceneRegistry& scenes() { return scenes_; }
  Resources& resources() { return resources_; }
  // Everything that is one per game rather than one per process: engine/run/services.h.
  engine::Services& Services() { return services_; }

  // The saved player data. An in-memory store until SetStore is called.
  KeyValueStore& store();
  void SetStore(std::unique_ptr<KeyValueStore> store);

  // Systems run in the order added. The runtime owns them.
  template <typename T>
  T& AddSystem(std::unique_ptr<T> system) {
    T& ref = *system;
    systems_.push_back(std::move(system));
    return ref;
  }
  template <typename T>
  T* GetSystem() const {
    for (auto& s : systems_)
      if (auto* t = dynamic_cast<T*>(s.get())) return t;
    return nullptr;
  }

  Scene& activeScene() { return *active_; }
  Scene& persistentScene() { return *persistent_; }

  // Loads at once when no frame is running (start-up), otherwise at the end of the current frame; a
  // load asked for while a scene is being built follows once that build is done.
  // An unknown scene logs an error and the current scene stays. Returns false when unknown.
  bool LoadScene(int buildIndex);
  bool LoadScene(std::string_view nameOrIndex);
  bool sceneLoadPending() const { return pendingLoad_ != nullptr; }

  // Moves the object's whole tree out of the active scene so that scene loads leave it alive.
  void KeepAcrossLoads(SceneObject& object);

  // Destroys after `delay` seconds of game time (0: as Scene::Destroy).
  void Destroy(SceneObject& object, float delay = 0);
  void Destroy(Component& component);

  // Components of one kind that are enabled in this runtime, in the order they were enabled. Systems
  // walk these instead of searching the scenes every frame. A kind that wants one adds itself in
  // OnEnable and removes itself in OnDisable (which always runs before a live component is freed):
  //   void Camera::OnEnable() { runtime().Enabled<Camera>().push_back(this); }
  //   void Camera::OnDisable() { std::erase(runtime().Enabled<Camera>(), this); }
  template <typename T>
  std::vector<T*>& Enabled() {
    auto& slot = enabled_[std::type_index(typeid(T))];
    if (!slot) slot = std::make_unique<EnabledList<T>>();
    return static_cast<EnabledList<T>&>(*slot).items;
  }

  // Queries over the active scene, then the objects that survive loads.
  template <typename T>
  T* FindFirst(bool includeInactive = false) const {
    if (T* t = active_->FindFirst<T>(includeInactive)) return t;
    return persistent_->FindFirst<T>(includeInactive);
  }
  template <typename T>
  std::vector<T*> FindAll(bool includeInactive = false) const {
    auto out = active_->FindAll<T>(includeInactive);
    for (T* t : persistent_->FindAll<T>(includeInactive)) out.push_back(t);
    return out;
  }
  SceneObject* FindByName(std::string_view name) const;
  SceneObject* FindWithTag(std::string_view tag) const;
  std::vector<SceneObject*> FindAllWithTag(std::string_view tag) const;

  // Runs one frame. `realDeltaTime` is the real time since the previous frame (s).
  void Frame(float realDeltaTime);
  // Application focus gained or lost (window focus, phone app switch).
  void SetFocus(bool focused);

  void RequestQuit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }

 private:
  void Step();
  void PerformLoad(const SceneDef& first);
  void PerformOneLoad(const SceneDef& def);
  template <typename F>
  void ForEachScene(F&& f) {
    f(*persistent_);
    f(*active_);
  }

  struct EnabledListBase {
    virtual ~EnabledListBase() = default;
  };
  template <typename T>
  struct EnabledList : EnabledListBase {
    std::vector<T*> items;
  };

  Time time_;
  Screen screen_;
  Random random_;
  Random effectSeeds_{0x5eed};
  std::unordered_map<std::type_index, std::unique_ptr<EnabledListBase>> enabled_;  // outlives the scenes
  Sequencer sequencer_{time_};
  CallScheduler calls_;
  TemplateRegistry templates_;
  SceneRegistry scenes_;
  Resources resources_;
  engine::Services services_;  // outlives the scenes: components unregister in OnDestroy
  std::unique_ptr<KeyValueStore> store_;
  std::vector<std::unique_ptr<System>> systems_;
  std::unique_ptr<Scene> persistent_;
  std::unique_ptr<Scene> active_;
  const SceneDef* pendingLoad_ = nullptr;
  bool inFrame_ = false;
  bool loading_ = false;  // a scene is being built
  bool quitRequested_ = false;
};

}  // namespace engine
