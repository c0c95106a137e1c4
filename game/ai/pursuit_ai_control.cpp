/*
 * Pursuit is a latch: Detection sets inPursuit_, and from then on returns at once, so losing sight
 * of the target does not end the chase. Driving runs before detection, so the car first moves on
 * the step after the sighting. Until then, or while there is no target, the controls are zeroed
 * under the hand brake.
 */
#include "game/ai/pursuit_ai_control.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/run/time.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "game/ai/ai_rules.h"
#include "game/vehicle/car_controller.h"

namespace game {

void PursuitAIControl::Setup() {
  BaseAIControl::Setup();
  if (!Config()) return;
  if (auto pursuit = std::dynamic_pointer_cast<const PursuitAIConfigAsset>(AIConfigAsset))
    pursuitConfig_ = pursuit->PursuitAIConfig;
  // Kept squared so that Detection can compare it with a squared distance: 10 m is stored as 100.
  visibilityAreaIgnoreObstacleSqr_ =
      pursuitConfig_.VisibilityAreaIgnoreObstacle * pursuitConfig_.VisibilityAreaIgnoreObstacle;
  const engine::Vector3 s = Car() ? Car()->Bounds().size() : engine::Vector3::Zero();
  startHitPointDistance_ = 0.5f * std::max({s.x, s.y, s.z}) + 0.1f;
  setUp_ = true;
}

void PursuitAIControl::AIStep() {
  if (!setUp_ || !Car()) return;
  // inPursuit_ is left alone here, so a chaser that already had its sighting goes straight after
  // the next body it is given.
  if (!TargetRB) {
    // Nothing to chase (yet): wait as before the target is seen.
    horizontal_ = acceleration_ = brakeReverse_ = 0.0f;
    handBrake_ = true;
    return;
  }
  if (Reverse()) {
    ReversingPhase();
    return;
  }
  ForwardDriving();
  Detection();
}

void PursuitAIControl::ForwardDriving() {
  if (!inPursuit_) {
    horizontal_ = acceleration_ = brakeReverse_ = 0.0f;
    handBrake_ = true;
    return;
  }
  handBrake_ = false;
  CarController& car = *Car();
  const engine::Transform& t = transform();
  const engine::Vector3 p = TargetRB->position(), w = TargetRB->velocity();
  // Both settings multiply a velocity, so they act as seconds: 0.3 and 0.2 put the point 10 m
  // ahead of a target doing 20 m/s. The route drivers use the offset as metres instead.
  targetPoint_ = p + w * OffsetToTargetPoint() + w * SpeedFactorToTargetPoint();
  turnPredictionPoint_ = p + w * OffsetTurnPrediction() + w * SpeedFactorToTurnPrediction();

  const float a = std::abs(ai::FlatSignedAngle(t.InverseTransformPoint(turnPredictionPoint_)));
  const float f = ai::SpeedFactor(a, LookAngleSppedFactor());
  float target = std::clamp(MinSpeed() + f * (MaxSpeed() - MinSpeed()), MinSpeed(), MaxSpeed());
  const engine::Vector3 local = t.InverseTransformPoint(targetPoint_);
  // The aim point is behind the car, so it turns round at its lowest speed.
  if (local.z < 0.0f) target = MinSpeed();
  SetVertical(ai::Throttle(target, car.CurrentSpeed()));
  horizontal_ = ai::Steer(ai::FlatSignedAngle(local), car.Steer.MaxSteerAngle, SetSteerAngleMultiplayer());
  StuckRecovery(acceleration_ + brakeReverse_);
}

void PursuitAIControl::Detection() {
  if (inPursuit_) return;
  const engine::Vector3 at = transform().position();
  const engine::Vector3 toTarget = TargetRB->position() - at;
  // Within this radius neither the ray nor the facing matters; a target right behind the car is
  // noticed too. It also catches a zero offset, which would have no direction to normalize below.
  if (toTarget.sqrMagnitude() <= visibilityAreaIgnoreObstacleSqr_) {
    inPursuit_ = true;
    return;
  }
  const float now = time().time();
  if (now - lastHitTime_ < pursuitConfig_.HitDellayTime) return;
  lastHitTime_ = now;
  engine::PhysicsWorld* world = engine::Physics::Of(*this);
  if (!world) return;
  const engine::Vector3 d = toTarget.normalized();
  const engine::Vector3 origin = at + d * startHitPointDistance_ + engine::Vector3(0, pursuitConfig_.HitPointHeight, 0);
  // The ray runs parallel to the line to the target, raised by HitPointHeight. ObstacleHitMask
  // must include the target's layer as well as the obstacles, because only a hit on the target
  // itself starts the pursuit.
  const auto hit = world->Raycast(origin, d, pursuitConfig_.VisibilityArea, pursuitConfig_.ObstacleHitMask,
                                  engine::QueryTriggers::Collide, Car()->RB());
  // A target 90 degrees or more off the nose is not seen, whatever the ray found.
  if (engine::Vector3::Dot(d, transform().forward()) <= 0.0f) {
    inPursuit_ = false;
    return;
  }
  inPursuit_ = hit && hit->rigidbody == TargetRB.get();
}

}  // namespace game
