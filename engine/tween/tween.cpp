/*
 * Builds a tween and records its settings; no time advances and no value is applied here. Each
 * setter returns the same tween so calls can be chained, and a repeated call replaces the earlier
 * setting.
 */
#include "engine/tween/tween.h"

#include "engine/core/math.h"

namespace engine {

int TweenLerp(int a, int b, float k) {
  return math::RoundToInt(static_cast<float>(a) + static_cast<float>(b - a) * k);
}

Tween::Tween(std::uint64_t id, const Object* target, float duration, std::unique_ptr<detail::TweenTrack> track)
    : id_(id),
      target_(target),
      life_(target ? target->LifeTokenOf() : nullptr),
      track_(std::move(track)),
      duration_(duration) {}

Tween& Tween::SetEase(Ease ease) {
  ease_ = ease;
  return *this;
}

Tween& Tween::SetDelay(float seconds) {
  // Negative and NaN delays both become 0.
  delay_ = seconds > 0 ? seconds : 0;
  return *this;
}

Tween& Tween::SetLoops(int count, LoopType type) {
  // Any negative count becomes -1 and 0 becomes 1, so loops_ is never 0.
  loops_ = count < 0 ? -1 : (count == 0 ? 1 : count);
  loopType_ = type;
  return *this;
}

Tween& Tween::SetClock(TweenClock clock) {
  clock_ = clock;
  return *this;
}

Tween& Tween::OnUpdate(std::function<void()> callback) {
  onUpdate_ = std::move(callback);
  return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback) {
  onComplete_ = std::move(callback);
  return *this;
}

}  // namespace engine
