/*
 * Gives a component its shortcuts to the scene, clock, sequencer and scheduled calls. Everything
 * is reached through object_, so these methods need a component that is already attached to an
 * object. Sequences and calls are started with the component itself as owner, which is how they
 * can later be stopped or cancelled together.
 */
#include "engine/scene/component.h"

#include "engine/core/log.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene.h"

namespace engine {

Transform& Component::transform() const { return object_->transform(); }
Scene& Component::scene() const { return object_->scene(); }
Runtime& Component::runtime() const { return object_->scene().runtime(); }
const Time& Component::time() const { return runtime().time(); }
Random& Component::random() const { return runtime().random(); }
const std::string& Component::name() const { return object_->name(); }

// started_ is not part of the test, so a live component may still be waiting for OnStart; the
// scene's dispatch checks that separately.
bool Component::IsLive() const { return IsAlive() && created_ && enabled_ && object_->activeInHierarchy(); }

// Reconcile runs OnEnable or OnDisable before this returns, if the change makes the component live
// or ends that. Setting the same value again calls no hook.
void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (IsAlive()) object_->scene().Reconcile(*this);
}

SequenceHandle Component::StartSequence(Sequence sequence) { return StartSequence(std::string(), std::move(sequence)); }

SequenceHandle Component::StartSequence(std::string name, Sequence sequence) {
  // enabled_ is deliberately absent here: a disabled component on an active object may start
  // sequences.
  if (!IsAlive() || !object_->activeInHierarchy()) {
    Log::Warning("[{0}] cannot start a sequence while its object is inactive or destroyed", object_->name());
    return {};
  }
  return runtime().sequencer().Start(this, std::move(name), std::move(sequence));
}

void Component::StopSequence(SequenceHandle& handle) {
  if (handle) runtime().sequencer().Stop(handle);
  handle = {};
}

void Component::StopSequence(std::string_view name) { runtime().sequencer().StopNamed(this, name); }
void Component::StopAllSequences() { runtime().sequencer().StopOwnedBy(this); }
bool Component::IsRunning(SequenceHandle handle) const { return runtime().sequencer().IsRunning(handle); }

void Component::RegisterCall(std::string name, std::function<void()> call) { calls_[std::move(name)] = std::move(call); }

void Component::ScheduleCall(std::string_view name, float delay, float repeatEvery) {
  // Unlike StartSequence, this accepts an inactive object; only a destroyed component is turned
  // away.
  if (!IsAlive()) return;
  auto it = calls_.find(std::string(name));
  if (it == calls_.end()) {
    Log::Warning("[{0}] no operation named {1} to schedule", object_->name(), name);
    return;
  }
  // The due time is absolute game time: at 12.0 s a delay of 1.5 gives 13.5. Inside a physics step
  // the clock reads the step's time, so the delay counts from there.
  runtime().calls().Schedule(this, it->first, time().timeAsDouble() + delay, it->second, repeatEvery);
}

void Component::CancelCall(std::string_view name) { runtime().calls().Cancel(this, name); }
void Component::CancelAllCalls() { runtime().calls().CancelOwnedBy(this); }
bool Component::IsCallScheduled(std::string_view name) const { return runtime().calls().IsScheduled(this, name); }

}  // namespace engine
