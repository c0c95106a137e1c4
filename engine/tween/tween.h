#pragma once
// One running tween: a value moved from one end to the other over time, through a setter. Made by
// TweenSystem::To, configured in the same statement, then referred to by its handle:
//
//   TweenHandle pop = tweens.To(transform(), &Transform::SetLocalScale, Vector3::Zero(), Vector3::One(), 0.3f)
//                         .SetEase(Ease::OutBack).SetDelay(0.1f).OnComplete([this] { ShowLabel(); }).handle();
//
// Keep the handle, never the Tween&: the system frees a tween once it completes or is killed.
// Nothing is applied before the delay ends.
#include <cstdint>
#include <functional>
#include <memory>

#include "engine/core/vector2.h"
#include "engine/core/vector3.h"
#include "engine/scene/ref.h"
#include "engine/tween/ease.h"

namespace engine {

struct TweenHandle {
  std::uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
  bool operator==(const TweenHandle&) const = default;
};

// Restart jumps back to the start for every play; Yoyo plays forward, then backward, and so on.
enum class LoopType : std::uint8_t { Restart, Yoyo };
// Game time stops with the time scale (pause); real time does not (pause menus, fades over a pause).
enum class TweenClock : std::uint8_t { Game, Real };

// Interpolation of the tweenable types; `k` may leave 0..1 for the Back eases. Another type tweens
// once a TweenLerp overload for it sits next to it.
inline float TweenLerp(float a, float b, float k) {
  return a + (b - a) * k;
}
int TweenLerp(int a, int b, float k);  // rounded to the nearest
inline Vector2 TweenLerp(const Vector2& a, const Vector2& b, float k) {
  return Vector2::LerpUnclamped(a, b, k);
}
inline Vector3 TweenLerp(const Vector3& a, const Vector3& b, float k) {
  return Vector3::LerpUnclamped(a, b, k);
}

namespace detail {
// What a tween moves. k is the eased progress; exactly 0 and 1 give the ends exactly.
class TweenTrack {
 public:
  virtual ~TweenTrack() = default;
  virtual void Start() {}  // when the delay ends
  virtual void Apply(float k) = 0;
};
}  // namespace detail

class Tween {
 public:
  Tween(const Tween&) = delete;
  Tween& operator=(const Tween&) = delete;

  Tween& SetEase(Ease ease);
  // Seconds before the first play starts (of the tween's clock).
  Tween& SetDelay(float seconds);
  // Plays `count` times in all (1 = once); -1 loops until killed or its target dies.
  Tween& SetLoops(int count, LoopType type = LoopType::Restart);
  Tween& SetClock(TweenClock clock);
  Tween& SetRealTime() { return SetClock(TweenClock::Real); }
  // After every value applied, the last one included.
  Tween& OnUpdate(std::function<void()> callback);
  // Once, after the final value; not when killed without completing or when the target died.
  Tween& OnComplete(std::function<void()> callback);

  TweenHandle handle() const { return {id_}; }
  float duration() const { return duration_; }

 private:
  friend class TweenSystem;
  Tween(std::uint64_t id, const Object* target, float duration, std::unique_ptr<detail::TweenTrack> track);

  bool TargetAlive() const { return !life_ || life_->alive; }

  std::uint64_t id_;
  const Object* target_;
  std::shared_ptr<const LifeToken> life_;  // null for a tween with no target
  std::unique_ptr<detail::TweenTrack> track_;
  float duration_;  // s, one play
  float delay_ = 0;
  Ease ease_ = kDefaultEase;
  int loops_ = 1;
  LoopType loopType_ = LoopType::Restart;
  TweenClock clock_ = TweenClock::Game;
  std::function<void()> onUpdate_;
  std::function<void()> onComplete_;
  double elapsed_ = 0;  // s since creation, delay included
  bool started_ = false;
  bool dead_ = false;
};

}  // namespace engine
