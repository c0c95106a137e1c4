#pragma once
// A slow-motion zone: when the player's car enters, game time runs at `TimeScaleValue` for `SMtime`
// game seconds (so SMtime / TimeScaleValue real seconds), with a countdown bar and a skip button on
// the gameplay screen and the on-screen controls hidden. When it ends (or is skipped) time runs at 1
// again and the zone is gone, so each zone works once.
//
// The skip button reaches the zone through Instance(): the zone made last, or the one whose effect
// is running once a car has entered it, so with several zones the skip ends the slow motion the
// player is in.
#include "engine/run/runtime.h"
#include "engine/scene/component.h"

namespace game {

class SlowMotionTrigger : public engine::Component {
 public:
  float TimeScaleValue = 0.5f;  // time scale inside the effect
  float SMtime = 3;             // s of game time the effect lasts; also the countdown bar's full value

  static SlowMotionTrigger* Instance(engine::Runtime& runtime) { return runtime.Services().Get<SlowMotionTrigger>(); }

  bool IsActive() const { return active_; }

  // Ends the effect: time scale 1, the skip button hidden, the zone destroyed.
  void TimeScaleNormal();

  void OnCreate() override;
  void OnStart() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnDestroy() override;

 private:
  bool active_ = false;
};

}  // namespace game
