#pragma once
// Base of every computer driver: a component on the car's own object that makes itself the car's
// CarControl on its first frame and writes the six values every physics step. It turns boost zones
// (AITrigger) into boost requests and carries the stuck recovery every concrete driver runs: stuck
// for ReverseWaitTime, reverse for ReverseTime; stuck again within BetweenReverseTimeForReset of the
// end of that, respawn (on the route, for a route driver). All values are 0 before the first frame.
#include <limits>
#include <memory>

#include "engine/physics/layers.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "game/ai/ai_config.h"
#include "game/vehicle/i_car_control.h"

namespace game {

class AITrigger;
class CarController;

class BaseAIControl : public engine::Component, public ICarControl {
 public:
  std::shared_ptr<const BaseAIConfigAsset> AIConfigAsset;  // may be empty on a route driver: the route's then

  void OnStart() override { Setup(); }
  void OnStep() override { AIStep(); }
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;

  float Acceleration() const override { return acceleration_; }
  float BrakeReverse() const override { return brakeReverse_; }
  float Horizontal() const override { return horizontal_; }
  float Pitch() const override { return 0.0f; }  // drivers leave the air pitch alone
  bool HandBrake() const override { return handBrake_; }
  bool Boost() const override { return boost_; }

  // Throttle for v > 0, brake and reverse for v < 0.
  void SetVertical(float v) {
    acceleration_ = v > 0.0f ? v : 0.0f;
    brakeReverse_ = v < 0.0f ? -v : 0.0f;
  }

  CarController* Car() const { return car_.get(); }
  engine::LayerMask AiDetectionMask() const { return aiDetectionMask_; }
  AITrigger* ActiveTrigger() const { return activeTrigger_.get(); }
  // Null until the set-up found a settings asset.
  const BaseAIConfig* Config() const { return hasConfig_ ? &config_ : nullptr; }
  bool Reverse() const { return reverse_; }

  float MaxSpeed() const { return config_.MaxSpeed; }
  float MinSpeed() const { return config_.MinSpeed; }
  float SetSteerAngleMultiplayer() const { return config_.SetSteerAngleMultiplayer; }
  float OffsetToTargetPoint() const { return config_.OffsetToTargetPoint; }
  float SpeedFactorToTargetPoint() const { return config_.SpeedFactorToTargetPoint; }
  float OffsetTurnPrediction() const { return config_.OffsetTurnPrediction; }
  float SpeedFactorToTurnPrediction() const { return config_.SpeedFactorToTurnPrediction; }
  float LookAngleSppedFactor() const { return config_.LookAngleSppedFactor; }
  float ReverseWaitTime() const { return config_.ReverseWaitTime; }
  float ReverseTime() const { return config_.ReverseTime; }
  float BetweenReverseTimeForReset() const { return config_.BetweenReverseTimeForReset; }

  // Makes `trigger` (or none) the active boost zone and draws for its boost.
  void SetActiveTrigger(AITrigger* trigger);

 protected:
  // First frame: binds to the car and takes the settings. Overrides call the base at the point their
  // order needs.
  virtual void Setup();
  // Every physics step; the base drives nothing.
  virtual void AIStep() {}

  // End of a forward-driving step: counts the time stuck, then reverses with pedal `reverseInput` or,
  // stuck again soon after reversing, respawns the car.
  void StuckRecovery(float reverseInput);
  // Instead of forward driving while reversing: holds the values until ReverseTime has passed.
  void ReversingPhase();
  // The recovery's last resort: the car put back on its wheels where it stands. Route drivers put it
  // on their route instead.
  virtual void Respawn();

  float acceleration_ = 0.0f;  // 0..1
  float brakeReverse_ = 0.0f;  // 0..1
  float horizontal_ = 0.0f;    // -1..1
  bool handBrake_ = false;
  bool boost_ = false;

 private:
  engine::Ref<CarController> car_;
  engine::LayerMask aiDetectionMask_;
  engine::Ref<AITrigger> activeTrigger_;
  BaseAIConfig config_;
  bool hasConfig_ = false;
  // Recovery state.
  bool reverse_ = false;
  float reverseTimer_ = 0.0f;  // s
  // Game time the last reversing ended (s). Before any, long ago: a car stuck in the first seconds of a
  // race reverses first, like one stuck later, instead of being respawned at once.
  float lastReverseTime_ = -std::numeric_limits<float>::infinity();
};

}  // namespace game
