#pragma once
// Components: the behaviour attached to scene objects. The runtime calls a component's hooks at
// fixed moments of the loop (see docs/architecture.md, "The loop"):
//
//   OnCreate     once, when the component first exists on an active object (inside AddComponent or
//                Instantiate; for a loaded scene, all of them before any OnStart)
//   OnStart      once, before the first OnStep or OnFrame the component receives
//   OnEnable / OnDisable   whenever it starts / stops receiving callbacks
//   OnStep       every physics step (fixed length; time().deltaTime() is the step)
//   OnFrame      every rendered frame
//   OnLateFrame  every frame after all OnFrame calls (cameras place themselves here)
//   OnDestroy    once, at the end of the frame in which it or its object was destroyed
//   contacts, triggers, joint breaks and focus as their names say.
//
// Hooks are public so the scene can tell at compile time which ones a class overrides and call only
// those. A component receives callbacks while it is enabled and its object is active in hierarchy.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/run/sequence.h"
#include "engine/scene/ref.h"

namespace engine {

class SceneObject;
class Transform;
class Scene;
class Runtime;
class Time;
class Random;
class Collider;
struct Collision;

// Per-class bit set of the per-frame hooks a component overrides.
enum HookBits : std::uint32_t {
  kHookFrame = 1u << 0,
  kHookStep = 1u << 1,
  kHookLateFrame = 1u << 2,
};

class Component : public Object {
 public:
  Component() = default;
  ~Component() override = default;

  virtual void OnCreate() {}
  virtual void OnStart() {}
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnFrame() {}
  virtual void OnStep() {}
  virtual void OnLateFrame() {}
  virtual void OnContactBegin(const Collision&) {}
  virtual void OnContactStay(const Collision&) {}
  virtual void OnContactEnd(const Collision&) {}
  virtual void OnTriggerEnter(Collider&) {}
  virtual void OnTriggerExit(Collider&) {}
  virtual void OnJointBreak(float /*breakForce*/) {}
  virtual void OnFocus(bool /*focused*/) {}

  // A disabled component gets no callbacks; its sequences and scheduled calls keep running.
  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Enabled, alive, created and on an object active in hierarchy.
  bool IsLive() const;

  SceneObject& object() const { return *object_; }
  Transform& transform() const;
  Scene& scene() const;
  Runtime& runtime() const;
  const Time& time() const;
  Random& random() const;
  const std::string& name() const;

  template <typename T>
  T* GetComponent() const;
  template <typename T>
  T* GetComponentInParent(bool includeInactive = false) const;
  template <typename T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <typename T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;

  // Timed sequences owned by this component. They stop when its object is deactivated or destroyed.
  SequenceHandle StartSequence(Sequence sequence);
  SequenceHandle StartSequence(std::string name, Sequence sequence);
  void StopSequence(SequenceHandle& handle);  // clears the handle
  void StopSequence(std::string_view name);
  void StopAllSequences();
  bool IsRunning(SequenceHandle handle) const;

  // Named operations that can be scheduled by name after a delay in game seconds. Scheduling an
  // unregistered name logs a warning and does nothing. Calls run while the component is alive (also
  // when disabled or inactive) and die with it.
  void RegisterCall(std::string name, std::function<void()> call);
  void ScheduleCall(std::string_view name, float delay, float repeatEvery = 0);
  void CancelCall(std::string_view name);
  void CancelAllCalls();
  bool IsCallScheduled(std::string_view name) const;

  std::uint32_t hooks() const { return hooks_; }
  // OnCreate has run.
  bool created() const { return created_; }
  // OnStart has run.
  bool started() const { return started_; }

 private:
  friend class SceneObject;
  friend class Scene;

  SceneObject* object_ = nullptr;
  std::uint32_t hooks_ = 0;
  bool enabled_ = true;
  bool created_ = false;
  bool started_ = false;
  bool enableNotified_ = false;  // OnEnable has run without a matching OnDisable
  bool destroyQueued_ = false;
  std::unordered_map<std::string, std::function<void()>> calls_;
};

template <typename T>
constexpr std::uint32_t HooksOf() {
  std::uint32_t bits = 0;
  if constexpr (!std::is_same_v<decltype(&T::OnFrame), void (Component::*)()>) bits |= kHookFrame;
  if constexpr (!std::is_same_v<decltype(&T::OnStep), void (Component::*)()>) bits |= kHookStep;
  if constexpr (!std::is_same_v<decltype(&T::OnLateFrame), void (Component::*)()>) bits |= kHookLateFrame;
  return bits;
}

}  // namespace engine
