/*
 * Holds what computer drivers share: binding to the car, boost zones and recovery when stuck.
 * Setup must come first, as it finds the car and copies the settings. One timer serves both
 * recovery phases: StuckRecovery counts the time stuck, ReversingPhase the time reversing, and
 * each switch sets it back to 0.
 */
#include "game/ai/base_ai_control.h"

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/physics/collider.h"
#include "engine/run/time.h"
#include "engine/scene/scene_object.h"
#include "game/ai/ai_trigger.h"
#include "game/core/settings.h"
#include "game/vehicle/car_controller.h"

namespace game {

void BaseAIControl::Setup() {
  car_ = GetComponent<CarController>();
  if (CarController* car = car_.get()) car->CarControl = this;
  aiDetectionMask_ = engine::LayerMask::Of(B::GameSettings(runtime()).LayerForAiDetection % 32);
  if (!AIConfigAsset) {
    engine::Log::Error("AIConfigAsset is Null");
    return;
  }
  config_ = AIConfigAsset->AIConfig;
  hasConfig_ = true;
}

void BaseAIControl::OnTriggerEnter(engine::Collider& other) {
  AITrigger* zone = other.GetComponent<AITrigger>();
  // Touching the active zone again must not draw a second time.
  if (zone && zone != activeTrigger_.get()) SetActiveTrigger(zone);
}

void BaseAIControl::OnTriggerExit(engine::Collider& other) {
  AITrigger* active = activeTrigger_.get();
  // After entering A and then B, leaving A changes nothing, because B is the active zone by then.
  if (active && &other.object() == &active->object()) SetActiveTrigger(nullptr);
}

void BaseAIControl::SetActiveTrigger(AITrigger* trigger) {
  if (AITrigger* old = activeTrigger_.get(); old && boost_ && old->BoostProbability > 0.0f) boost_ = false;
  activeTrigger_ = trigger;
  // The draw includes 1, so a sure zone is taken as sure.
  if (trigger && trigger->BoostProbability > 0.0f)
    if (trigger->BoostProbability >= 1.0f || random().Value() < trigger->BoostProbability) boost_ = true;
}

void BaseAIControl::StuckRecovery(float reverseInput) {
  CarController* car = car_.get();
  if (!car) return;
  // Slow alone is not stuck: a pedal must be pressed too, so a car waiting without input is left
  // alone.
  const bool stuck = car->CurrentSpeed() < 1.0f && acceleration_ + brakeReverse_ > 0.1f;
  if (!stuck) {
    reverseTimer_ = 0.0f;
    return;
  }
  if (reverseTimer_ < config_.ReverseWaitTime) {
    reverseTimer_ += time().fixedDeltaTime;
    return;
  }
  // With the default 6 s, a car that stopped reversing at 20 s and is due again at 22 s respawns;
  // at 27 s it reverses.
  if (time().time() - lastReverseTime_ > config_.BetweenReverseTimeForReset) {
    // Backing up with the wheel turned the other way swings the nose toward the side the driver
    // was steering to.
    horizontal_ = -horizontal_;
    acceleration_ = 0.0f;
    brakeReverse_ = reverseInput;
    reverseTimer_ = 0.0f;
    reverse_ = true;
  } else {
    horizontal_ = acceleration_ = brakeReverse_ = 0.0f;
    reverseTimer_ = 0.0f;
    Respawn();
  }
}

void BaseAIControl::Respawn() {
  if (CarController* car = car_.get()) car->ResetVehicle();
}

void BaseAIControl::ReversingPhase() {
  if (reverseTimer_ < config_.ReverseTime) {
    reverseTimer_ += time().fixedDeltaTime;
    return;
  }
  // Stamped at the end of reversing, so the reversing time itself does not count toward the
  // respawn window.
  lastReverseTime_ = time().time();
  reverseTimer_ = 0.0f;
  reverse_ = false;
}

}  // namespace game
