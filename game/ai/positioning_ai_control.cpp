#include "game/ai/positioning_ai_control.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/quaternion.h"
#include "engine/physics/rigid_body.h"
#include "engine/run/time.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "game/vehicle/car_controller.h"

namespace game {

bool PositioningAIControl::Finished() const {
  const game::AIPath* path = AIPath.get();
  return path && !path->LoopedPath && progressDistance_ >= path->Length();
}

bool PositioningAIControl::OnRoute() const {
  const game::AIPath* path = AIPath.get();
  return path && path->Usable();
}

namespace {

// A driver that gives up leaves the car without a control source, even one the car took from its
// object at creation.
void Release(PositioningAIControl& driver) {
  if (CarController* car = driver.GetComponent<CarController>(); car && car->CarControl.get() == &driver)
    car->CarControl = nullptr;
  driver.SetEnabled(false);
}

}  // namespace

void PositioningAIControl::Setup() {
  if (!AIPath) AIPath = game::AIPath::FirstPath(runtime());
  game::AIPath* path = AIPath.get();
  if (!path) {
    engine::Log::Error("AIPath not found");
    Release(*this);
    return;
  }
  if (!AIConfigAsset) AIConfigAsset = path->AIConfigAsset;
  if (!AIConfigAsset) {
    engine::Log::Error("AIConfig not found");
    Release(*this);
    return;
  }
  BaseAIControl::Setup();
  if (!path->Usable()) return;

  progressPoint_ = path->GetRoutePoint(0.0f);
  // The nearest half-metre sample of the route; the earliest of equals wins.
  const engine::Vector3 at = transform().position();
  float best = progressDistance_ = 0.0f;
  float bestSqr = (progressPoint_.Position - at).sqrMagnitude();
  for (float d = 0.5f;; d += 0.5f) {
    float l, r, s;
    const float sqr = (path->GetRoutePosition(d, l, r, s) - at).sqrMagnitude();
    if (sqr < bestSqr) {
      bestSqr = sqr;
      best = d;
    }
    if (d >= path->Length()) break;
  }
  progressDistance_ = best;
  progressPoint_ = path->GetRoutePoint(best);
}

bool PositioningAIControl::RouteStep() {
  if (!OnRoute() || Finished()) {
    HoldStill();
    return false;
  }
  handBrake_ = false;
  ProgressTracking();
  if (Reverse()) {
    ReversingPhase();
    return false;
  }
  return true;
}

void PositioningAIControl::SampleLookAhead(float v) {
  game::AIPath& path = *AIPath;
  targetPoint_ = path.GetRoutePoint(progressDistance_ + OffsetToTargetPoint() + SpeedFactorToTargetPoint() * v);
  turnPredictionPoint_ =
      path.GetRoutePoint(progressDistance_ + OffsetTurnPrediction() + SpeedFactorToTurnPrediction() * v);
}

void PositioningAIControl::ProgressTracking() {
  game::AIPath* path = AIPath.get();
  CarController* car = Car();
  if (!path || !path->Usable() || !car) return;
  const engine::Vector3 at = transform().position();
  const float step = std::max(car->CurrentSpeed() * time().fixedDeltaTime, 0.5f);
  // An open route's end point has no direction, so the loop ends there too.
  // At most one lap of advances: a car far off the route still gets a point.
  for (float advanced = 0.0f; advanced <= path->Length() &&
                              engine::Vector3::Dot(progressPoint_.Direction, progressPoint_.Position - at) < 0.0f;
       advanced += step) {
    progressDistance_ += step;
    progressPoint_ = path->GetRoutePoint(progressDistance_);
  }
  speedLimit_ = progressPoint_.SpeedLimit;
}

void PositioningAIControl::Respawn() {
  CarController* car = Car();
  const game::AIPath* path = AIPath.get();
  if (!car) return;
  if (path && path->Usable()) {
    const engine::Vector3 ahead(progressPoint_.Direction.x, 0.0f, progressPoint_.Direction.z);
    const engine::Quaternion facing =
        ahead.sqrMagnitude() > 1e-8f ? engine::Quaternion::LookRotation(ahead.normalized()) : transform().rotation();
    // The reset that follows lifts the car clear of the road there and stops it.
    if (engine::RigidBody* rb = car->RB()) {
      rb->SetPosition(progressPoint_.Position);
      rb->SetRotation(facing);
    } else {
      transform().SetPositionAndRotation(progressPoint_.Position, facing);
    }
  }
  car->ResetVehicle();
}

void PositioningAIControl::HoldStill() {
  horizontal_ = acceleration_ = brakeReverse_ = 0.0f;
  handBrake_ = true;
}

}  // namespace game
