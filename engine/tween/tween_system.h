#pragma once
// Runs every tween. Registered on the Runtime; tweens advance in OnFrame, after the components'
// OnFrame, frame sequences and scheduled calls, in the order they were made. A tween made during a
// frame moves by that frame's time already (one made inside a tween callback waits for the next).
//
//   auto& tweens = *runtime().GetSystem<TweenSystem>();
//   tweens.To(transform(), &Transform::SetLocalScale, Vector3::One(), Vector3(1.2f, 1.2f, 1.2f), 0.15f)
//       .SetLoops(2, LoopType::Yoyo);                                        // a bump, dies with the object
//   tweens.To(transform(), &Transform::position, &Transform::SetPosition, dockPosition, 0.5f);  // from where it is
//   tweens.To(this, [this](float v) { slider_.SetValue(v); }, 0.0f, 1.0f, 2.0f).SetRealTime();
//
// A tween with a target (an object or component, or the `owner` of a callback tween) dies with it,
// without further callbacks, and so with its scene. A tween without one lives until it completes
// or is killed: give one to any tween whose setter touches scene objects.
#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/run/system.h"
#include "engine/tween/tween.h"

namespace engine {

namespace detail {
template <typename T, typename Set>
class SetterTrack final : public TweenTrack {
 public:
  SetterTrack(Set set, T from, T to) : set_(std::move(set)), from_(std::move(from)), to_(std::move(to)) {}
  void Apply(float k) override { set_(k == 0 ? from_ : (k == 1 ? to_ : TweenLerp(from_, to_, k))); }

 private:
  Set set_;
  T from_;
  T to_;
};

template <typename T, typename Get, typename Set>
class GetterTrack final : public TweenTrack {
 public:
  GetterTrack(Get get, Set set, T to) : get_(std::move(get)), set_(std::move(set)), to_(std::move(to)) {}
  void Start() override { from_ = get_(); }
  void Apply(float k) override { set_(k == 0 ? from_ : (k == 1 ? to_ : TweenLerp(from_, to_, k))); }

 private:
  Get get_;
  Set set_;
  T from_{};
  T to_;
};
}  // namespace detail

class TweenSystem final : public System {
 public:
  TweenSystem();
  ~TweenSystem() override;

  // From `from` to `to` through a callback (slider values, materials, anything with a setter).
  // `owner` may be null.
  template <typename T>
  Tween& To(const Object* owner, std::type_identity_t<std::function<void(T)>> setter, T from, T to, float duration) {
    return Add(owner, duration,
               std::make_unique<detail::SetterTrack<T, std::function<void(T)>>>(std::move(setter), from, to));
  }
  // From the getter's value when the tween starts (after its delay) to `to`.
  template <typename T>
  Tween& To(const Object* owner, std::type_identity_t<std::function<T()>> getter,
            std::type_identity_t<std::function<void(T)>> setter, T to, float duration) {
    using Track = detail::GetterTrack<T, std::function<T()>, std::function<void(T)>>;
    return Add(owner, duration, std::make_unique<Track>(std::move(getter), std::move(setter), to));
  }
  // On a target through a member setter (or any callable taking the target and a value):
  // To(transform, &Transform::SetLocalScale, from, to, 0.3f).
  template <std::derived_from<Object> C, typename Setter, typename T>
  Tween& To(C& target, Setter setter, T from, T to, float duration) requires std::invocable<Setter&, C&, const T&> {
    auto set = [obj = &target, setter](const T& v) mutable { std::invoke(setter, *obj, v); };
    return Add(&target, duration, std::make_unique<detail::SetterTrack<T, decltype(set)>>(std::move(set), from, to));
  }
  // On a target from its current value: To(transform, &Transform::position, &Transform::SetPosition, to, 0.5f).
  template <std::derived_from<Object> C, typename Getter, typename Setter, typename T>
  Tween& To(C& target, Getter getter, Setter setter, T to,
            float duration) requires std::invocable<Getter&, C&> && std::invocable<Setter&, C&, const T&> {
    auto get = [obj = &target, getter]() mutable -> T { return std::invoke(getter, *obj); };
    auto set = [obj = &target, setter](const T& v) mutable { std::invoke(setter, *obj, v); };
    using Track = detail::GetterTrack<T, decltype(get), decltype(set)>;
    return Add(&target, duration, std::make_unique<Track>(std::move(get), std::move(set), to));
  }

  // complete: jump to the final value first (an endless tween to its `to`) and run OnUpdate and
  // OnComplete; otherwise stop where it is, without callbacks. False when the tween was not running.
  bool Kill(TweenHandle handle, bool complete = false);
  // Every tween on this target; returns how many.
  int KillTarget(const Object& target, bool complete = false);
  void KillAll(bool complete = false);
  bool IsActive(TweenHandle handle) const;
  int activeCount() const;

  // Moves game-clock tweens by gameSeconds and real-clock ones by realSeconds. OnFrame calls it with
  // the frame's scaled and unscaled time.
  void Advance(float gameSeconds, float realSeconds);
  void OnFrame(Runtime& runtime, float deltaTime) override;

 private:
  Tween& Add(const Object* target, float duration, std::unique_ptr<detail::TweenTrack> track);
  Tween* Find(TweenHandle handle) const;
  void Step(Tween& t, float dt);
  void Finish(Tween& t);
  void Compact();

  std::vector<std::unique_ptr<Tween>> tweens_;  // creation order; dead ones until the next Advance
  std::uint64_t nextId_ = 1;
  int advancing_ = 0;
};

}  // namespace engine
