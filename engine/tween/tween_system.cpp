/*
 * Moves values over time and ends each tween either when its plays run out or when asked to. Add
 * appends a tween under a rising id, OnFrame passes the scaled and unscaled frame times to
 * Advance, and Advance steps the tweens that exist when the pass begins. Ending a tween just marks
 * it dead. Compact erases the marked entries after the outermost Advance, so callbacks may add or
 * kill tweens while a pass is walking the list.
 */
#include "engine/tween/tween_system.h"

#include <algorithm>
#include <cmath>

#include "engine/run/runtime.h"

namespace engine {

TweenSystem::TweenSystem() = default;
TweenSystem::~TweenSystem() = default;

// A negative or NaN duration becomes 0, which Step finishes on the first step that reaches the end
// of the delay. The returned reference survives growth of the list, since every Tween has its own
// allocation, but not its erasure in Compact.
Tween& TweenSystem::Add(const Object* target, float duration, std::unique_ptr<detail::TweenTrack> track) {
  tweens_.push_back(
      std::unique_ptr<Tween>(new Tween(nextId_++, target, duration > 0 ? duration : 0, std::move(track))));
  return *tweens_.back();
}

Tween* TweenSystem::Find(TweenHandle handle) const {
  if (!handle) return nullptr;
  // Ids grow with creation order, so the list is sorted by id.
  auto it = std::lower_bound(tweens_.begin(), tweens_.end(), handle.id,
                             [](const std::unique_ptr<Tween>& t, std::uint64_t id) { return t->id_ < id; });
  if (it == tweens_.end() || (*it)->id_ != handle.id || (*it)->dead_) return nullptr;
  return it->get();
}

bool TweenSystem::IsActive(TweenHandle handle) const {
  const Tween* t = Find(handle);
  return t && t->TargetAlive();
}

int TweenSystem::activeCount() const {
  return static_cast<int>(std::count_if(tweens_.begin(), tweens_.end(),
                                        [](const std::unique_ptr<Tween>& t) { return !t->dead_ && t->TargetAlive(); }));
}

// The dead mark is set first, so a callback that kills this same tween finds nothing and cannot
// finish it twice. The target is checked again before each callback because the setter or OnUpdate
// may have destroyed it.
void TweenSystem::Finish(Tween& t) {
  t.dead_ = true;
  if (!t.TargetAlive()) return;
  // A tween completed during its delay has not read its starting value yet, and an even yoyo is
  // about to return to it.
  if (!t.started_) {
    t.started_ = true;
    t.track_->Start();
  }
  // An even number of yoyo plays comes back to the start.
  const bool atStart = t.loopType_ == LoopType::Yoyo && t.loops_ > 0 && t.loops_ % 2 == 0;
  t.track_->Apply(atStart ? 0.0f : 1.0f);
  if (t.onUpdate_ && t.TargetAlive()) t.onUpdate_();
  if (t.onComplete_ && t.TargetAlive()) t.onComplete_();
}

void TweenSystem::Step(Tween& t, float dt) {
  if (t.dead_) return;
  if (!t.TargetAlive()) {
    t.dead_ = true;
    return;
  }
  t.elapsed_ += dt;
  if (t.elapsed_ < t.delay_) return;
  if (!t.started_) {
    t.started_ = true;
    t.track_->Start();
  }
  const double run = t.elapsed_ - t.delay_;
  const double duration = t.duration_;
  // Testing for a zero duration here also keeps the divisions below from dividing by zero.
  if (duration <= 0 || (t.loops_ > 0 && run >= duration * t.loops_)) {
    Finish(t);
    return;
  }
  // With a duration of 0.5, no delay and 0.7 elapsed, play is 1 and p is 0.4; a yoyo runs that
  // play backward, so it eases 0.6.
  const double play = std::floor(run / duration);
  const float p = static_cast<float>((run - play * duration) / duration);
  const bool backward = t.loopType_ == LoopType::Yoyo && std::fmod(play, 2.0) == 1.0;
  t.track_->Apply(EaseValue(t.ease_, backward ? 1 - p : p));
  if (t.onUpdate_ && t.TargetAlive()) t.onUpdate_();
}

void TweenSystem::Advance(float gameSeconds, float realSeconds) {
  // A counter, not a flag: an Advance called from a callback must leave erasing to the outer pass,
  // whose indices would otherwise shift.
  ++advancing_;
  // Tweens made by callbacks during this pass wait for the next one.
  const size_t count = tweens_.size();
  for (size_t i = 0; i < count; ++i) {
    Tween& t = *tweens_[i];
    Step(t, t.clock_ == TweenClock::Real ? realSeconds : gameSeconds);
  }
  --advancing_;
  Compact();
}

void TweenSystem::Compact() {
  if (advancing_ > 0) return;
  std::erase_if(tweens_, [](const std::unique_ptr<Tween>& t) { return t->dead_; });
}

bool TweenSystem::Kill(TweenHandle handle, bool complete) {
  Tween* t = Find(handle);
  if (!t) return false;
  if (complete)
    Finish(*t);
  else
    t->dead_ = true;
  return true;
}

int TweenSystem::KillTarget(const Object& target, bool complete) {
  int killed = 0;
  // By index, and only those that exist now: OnComplete may make new tweens.
  const size_t count = tweens_.size();
  for (size_t i = 0; i < count; ++i) {
    Tween& t = *tweens_[i];
    if (t.dead_ || t.target_ != &target) continue;
    ++killed;
    if (complete)
      Finish(t);
    else
      t.dead_ = true;
  }
  return killed;
}

void TweenSystem::KillAll(bool complete) {
  const size_t count = tweens_.size();
  for (size_t i = 0; i < count; ++i) {
    Tween& t = *tweens_[i];
    if (t.dead_) continue;
    if (complete)
      Finish(t);
    else
      t.dead_ = true;
  }
}

void TweenSystem::OnFrame(Runtime& runtime, float deltaTime) {
  Advance(deltaTime, runtime.time().unscaledDeltaTime());
}

}  // namespace engine
