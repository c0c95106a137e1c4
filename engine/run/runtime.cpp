#include "engine/run/runtime.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/storage/key_value_store.h"

namespace engine {

Runtime::Runtime()
    : persistent_(std::make_unique<Scene>(*this, "KeptAcrossLoads", -1)),
      active_(std::make_unique<Scene>(*this, "Empty", -1)) {}

Runtime::~Runtime() {
  // Components' OnDestroy may still use the store, the sequencer or systems: scenes go first.
  for (auto& s : systems_) s->OnSceneUnloading(*this, *active_);
  active_.reset();
  for (auto& s : systems_) s->OnSceneUnloading(*this, *persistent_);
  persistent_.reset();
  systems_.clear();
}

KeyValueStore& Runtime::store() {
  if (!store_) store_ = KeyValueStore::OpenInMemory();
  return *store_;
}

void Runtime::SetStore(std::unique_ptr<KeyValueStore> store) { store_ = std::move(store); }

bool Runtime::LoadScene(int buildIndex) {
  const SceneDef* def = scenes_.Find(buildIndex);
  if (!def) {
    Log::Error("no scene with build index {0}", buildIndex);
    return false;
  }
  if (inFrame_ || loading_) pendingLoad_ = def;
  else PerformLoad(*def);
  return true;
}

bool Runtime::LoadScene(std::string_view nameOrIndex) {
  const SceneDef* def = scenes_.FindByIndexOrName(nameOrIndex);
  if (!def) {
    Log::Error("no scene named {0}", nameOrIndex);
    return false;
  }
  if (inFrame_ || loading_) pendingLoad_ = def;
  else PerformLoad(*def);
  return true;
}

void Runtime::PerformLoad(const SceneDef& first) {
  // A scene that loads another while it is built (a loader scene) gets it after its build is done.
  for (const SceneDef* def = &first; def; def = inFrame_ ? nullptr : pendingLoad_) PerformOneLoad(*def);
}

void Runtime::PerformOneLoad(const SceneDef& def) {
  pendingLoad_ = nullptr;
  loading_ = true;
  for (auto& s : systems_) s->OnSceneUnloading(*this, *active_);
  active_.reset();  // OnDisable/OnDestroy of every object; their sequences and calls die with them
  // A scene left while paused or in slow motion must not freeze or slow the next one.
  time_.setTimeScale(1);
  active_ = std::make_unique<Scene>(*this, def.name, def.buildIndex);
  time_.levelLoadTime_ = time_.time_;
  {
    Scene::CreationBatch batch(*active_);
    if (def.build) def.build(*active_);
  }
  loading_ = false;
  for (auto& s : systems_) s->OnSceneLoaded(*this, *active_);
}

void Runtime::KeepAcrossLoads(SceneObject& object) {
  SceneObject& root = object.transform().root().object();
  if (&root.scene() == persistent_.get()) return;
  root.scene().MoveRootTo(root, *persistent_);
}

void Runtime::Destroy(SceneObject& object, float delay) {
  if (delay <= 0) {
    object.scene().Destroy(object);
    return;
  }
  Ref<SceneObject> target = &object;
  calls_.Schedule(&object, "Destroy", time_.timeAsDouble() + delay, [target] {
    if (SceneObject* o = target.get()) o->scene().Destroy(*o);
  });
}

void Runtime::Destroy(Component& component) { component.scene().Destroy(component); }

SceneObject* Runtime::FindByName(std::string_view name) const {
  if (SceneObject* o = active_->FindByName(name)) return o;
  return persistent_->FindByName(name);
}

SceneObject* Runtime::FindWithTag(std::string_view tag) const {
  if (SceneObject* o = active_->FindWithTag(tag)) return o;
  return persistent_->FindWithTag(tag);
}

std::vector<SceneObject*> Runtime::FindAllWithTag(std::string_view tag) const {
  auto out = active_->FindAllWithTag(tag);
  for (SceneObject* o : persistent_->FindAllWithTag(tag)) out.push_back(o);
  return out;
}

void Runtime::Frame(float realDeltaTime) {
  inFrame_ = true;
  const float realDt = std::max(0.0f, realDeltaTime);
  const float clamped = std::min(realDt, time_.maximumDeltaTime);
  ++time_.frameCount_;
  time_.realTime_ += realDt;
  time_.unscaledDeltaTime_ = clamped;
  time_.deltaTime_ = clamped * time_.timeScale_;
  time_.time_ += time_.deltaTime_;

  for (auto& s : systems_) s->OnBeginFrame(*this);

  // Whole steps while game time is ahead; the tolerance keeps 50 Hz frames from losing a step to
  // rounding. Time scale 0 leaves game time still, so no step runs.
  const double step = time_.fixedDeltaTime;
  while (step > 0 && time_.fixedTime_ + step <= time_.time_ + 1e-7) Step();

  ForEachScene([](Scene& s) { s.RunFrame(); });
  sequencer_.RunPhase(WaitKind::NextFrame);
  calls_.Run(time_.time_);
  for (auto& s : systems_) s->OnFrame(*this, time_.deltaTime_);
  ForEachScene([](Scene& s) { s.RunLateFrame(); });
  for (auto& s : systems_) s->OnRender(*this);
  sequencer_.RunPhase(WaitKind::EndOfFrame);
  for (auto& s : systems_) s->OnEndFrame(*this);
  ForEachScene([](Scene& s) { s.FlushDestroyed(); });
  inFrame_ = false;
  if (pendingLoad_) PerformLoad(*pendingLoad_);
}

void Runtime::Step() {
  time_.fixedTime_ += time_.fixedDeltaTime;
  ++time_.stepCount_;
  time_.inStep_ = true;
  ForEachScene([](Scene& s) { s.RunStep(); });
  sequencer_.RunPhase(WaitKind::NextStep);
  for (auto& s : systems_) s->OnStep(*this, time_.fixedDeltaTime);
  time_.inStep_ = false;
}

void Runtime::SetFocus(bool focused) {
  ForEachScene([focused](Scene& s) { s.RunFocus(focused); });
}

}  // namespace engine
