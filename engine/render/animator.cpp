/*
 * Runs a state machine over clips. Each Advance takes at most one transition, moves the state
 * clock, fires the events that were passed and then feeds the track curves to their apply
 * functions. Parameters reach transitions through conditions, which receive the animator itself.
 * Event callbacks may call back into the animator, so Advance checks after each one whether the
 * state has changed.
 */
#include "engine/render/animator.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene_object.h"

namespace engine {

namespace {
// currentState returns a reference, so the case without a state needs a string that outlives the
// call.
const std::string kNoState;
}

// Finds or creates the parameter. A type change replaces the whole Param, so values stored under
// the old type are lost: SetFloat on an int parameter logs and starts from a fresh entry.
Animator::Param& Animator::Write(int id, ParamType type) {
  auto [it, added] = params_.try_emplace(id, Param{type});
  if (!added && it->second.type != type) {
    Log::Warning("[{0}] animator parameter {1} changes type", IsAlive() ? object().name() : std::string("?"), id);
    it->second = Param{type};
  }
  return it->second;
}

const Animator::Param* Animator::Read(int id, ParamType type, const char* what) const {
  auto it = params_.find(id);
  // Triggers share the b field with bools, so a bool read accepts either; other mismatches fail.
  const bool boolish = type == ParamType::Bool && it != params_.end() && it->second.type == ParamType::Trigger;
  if (it == params_.end() || (it->second.type != type && !boolish)) {
    Log::Warning("[{0}] animator has no {1} parameter {2}", IsAlive() ? object().name() : std::string("?"), what, id);
    return nullptr;
  }
  return &it->second;
}

void Animator::SetFloat(int id, float v) {
  Write(id, ParamType::Float).f = v;
}
void Animator::SetInteger(int id, int v) {
  Write(id, ParamType::Int).i = v;
}
void Animator::SetBool(int id, bool v) {
  Write(id, ParamType::Bool).b = v;
}
void Animator::SetTrigger(int id) {
  Write(id, ParamType::Trigger).b = true;
}
void Animator::ResetTrigger(int id) {
  Write(id, ParamType::Trigger).b = false;
}

float Animator::GetFloat(int id) const {
  const Param* p = Read(id, ParamType::Float, "float");
  return p ? p->f : 0.0f;
}
int Animator::GetInteger(int id) const {
  const Param* p = Read(id, ParamType::Int, "int");
  return p ? p->i : 0;
}
bool Animator::GetBool(int id) const {
  const Param* p = Read(id, ParamType::Bool, "bool");
  return p ? p->b : false;
}

void Animator::AddState(AnimationClip clip) {
  // Lengths are divisors in normalizedTime, Apply and Advance, so a zero or negative one must not
  // get into states_.
  if (clip.length <= 0) {
    Log::Warning("animator state {0}: length {1} s; using 1 s", clip.name, clip.length);
    clip.length = 1;
  }
  std::sort(clip.events.begin(), clip.events.end(),
            [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
  states_.push_back(std::move(clip));
}

void Animator::AddTransition(std::string from, std::string to, AnimatorCondition condition, std::string consumes) {
  // A separate flag marks the trigger as present, because 0 is also a possible hash.
  Transition t{std::move(from), std::move(to), std::move(condition), 0, !consumes.empty()};
  if (t.hasConsumes) t.consumes = StringToHash(consumes);
  transitions_.push_back(std::move(t));
}

// Searches in the order states were added, so the first of two equal names wins. Playing the
// current state restarts it. With a 4 s clip, 0.5 enters at 2 s.
void Animator::Play(std::string_view state, float normalizedTime) {
  for (size_t i = 0; i < states_.size(); ++i)
    if (states_[i].name == state) {
      Enter(static_cast<int>(i), math::Clamp01(normalizedTime) * states_[i].length);
      Apply();
      return;
    }
  Log::Warning("[{0}] animator has no state {1}", IsAlive() ? object().name() : std::string("?"), state);
}

const std::string& Animator::currentState() const {
  return current_ >= 0 ? states_[static_cast<size_t>(current_)].name : kNoState;
}

float Animator::normalizedTime() const {
  // Looping clips keep counting: 5 s into a 2 s loop gives 2.5.
  return current_ >= 0 ? stateTime_ / states_[static_cast<size_t>(current_)].length : 0.0f;
}

void Animator::RegisterEvent(std::string name, std::function<void()> callback) {
  callbacks_[std::move(name)] = std::move(callback);
}

void Animator::FireEvent(std::string_view name) {
  auto it = callbacks_.find(std::string(name));
  if (it != callbacks_.end() && it->second) {
    auto callback = it->second;  // the callback may register or replace callbacks
    callback();
    return;
  }
  // Remembers the names already reported, so an event that recurs every loop does not flood the
  // log.
  if (std::find(warnedEvents_.begin(), warnedEvents_.end(), name) == warnedEvents_.end()) {
    warnedEvents_.emplace_back(name);
    Log::Warning("[{0}] animation event {1} has no callback", IsAlive() ? object().name() : std::string("?"), name);
  }
}

void Animator::Enter(int state, float time) {
  current_ = state;
  stateTime_ = time;
}

void Animator::Apply() {
  if (current_ < 0) return;
  const AnimationClip& clip = states_[static_cast<size_t>(current_)];
  // The clock of a looping clip is wrapped here and not in stateTime_, since Advance needs the
  // unwrapped time to count loops. A clip that does not loop holds its last value.
  const float t = clip.loop ? std::fmod(stateTime_, clip.length) : std::min(stateTime_, clip.length);
  for (const AnimationTrack& track : clip.tracks)
    if (track.apply) track.apply(track.curve.Evaluate(t));
}

void Animator::Advance(float dt) {
  if (states_.empty()) return;
  if (current_ < 0) Enter(0, 0);

  // Transitions are tested in the order they were added; the first that passes wins and ends the
  // search.
  for (const Transition& t : transitions_) {
    if (!t.from.empty() && t.from != currentState()) continue;
    if (t.to == currentState() && t.from.empty()) continue;  // "any state" does not restart its target
    if (!t.condition || !t.condition(*this)) continue;
    if (t.hasConsumes) ResetTrigger(t.consumes);
    const std::string target = t.to;
    Play(target, 0);
    // Events at the very start of the new state fire in this advance.
    stateTime_ = -1e-6f;
    break;
  }

  // Kept to detect, after each callback, that the animator has moved to another state.
  const int state = current_;
  const AnimationClip& clip = states_[static_cast<size_t>(state)];
  const float before = stateTime_;
  float after = before + dt * speed;
  // Once a clip that does not loop has reached its end, after equals before, so its events do not
  // fire again.
  if (!clip.loop) after = std::min(after, clip.length);
  stateTime_ = std::max(after, 0.0f);

  // Every event time passed in (before, after], over as many loops as were crossed.
  if (!clip.events.empty() && after > before) {
    const float len = clip.length;
    const int firstLoop = clip.loop ? static_cast<int>(std::floor(before / len)) : 0;
    const int lastLoop = clip.loop ? static_cast<int>(std::floor(after / len)) : 0;
    // With a 2 s loop going from 1.9 to 2.2, k runs from 0 to 1: an event at 1.95 fires in loop 0,
    // then one at 0.1 fires as 2.1 in loop 1. The max skips loop -1, which the slightly negative
    // start time after a transition would give.
    for (int k = std::max(firstLoop, 0); k <= lastLoop; ++k)
      for (size_t e = 0; e < clip.events.size(); ++e) {
        const float at = clip.events[e].time + k * len;
        // Open at the start and closed at the end, so an event exactly on the boundary of two
        // advances fires once.
        if (at > before && at <= after) {
          FireEvent(clip.events[e].name);
          // Play has already applied the new state; going on would fire events of the old one and
          // apply again.
          if (current_ != state) return;  // the callback moved the animator on
        }
      }
  }
  Apply();
}

void Animator::OnFrame() {
  Advance(useUnscaledTime ? time().unscaledDeltaTime() : time().deltaTime());
}

}  // namespace engine
