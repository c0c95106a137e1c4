/*
 * Each step PositioningAIControl first tracks the route and may claim the step for standing still
 * or reversing. Otherwise the aim gives steering and pedal, and HoldSlide may then replace them in
 * a corner. The ray comes last, so the body and distance it stores shape the following steps until
 * the next ray. Nothing runs until Setup has reached its end.
 */
#include "game/ai/drift_ai_control.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/physics.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/run/time.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "game/ai/ai_rules.h"
#include "game/ai/drift_slide.h"
#include "game/vehicle/car_controller.h"

namespace game {

void DriftAIControl::Setup() {
  PositioningAIControl::Setup();
  // The base Setup disables the driver when it finds no route or settings. setUp_ then stays false
  // and AIStep does nothing.
  if (!enabled() || !Config()) return;
  if (auto drift = std::dynamic_pointer_cast<const DriftAIConfigAsset>(AIConfigAsset))
    driftConfig_ = drift->DriftAIConfig;
  const engine::Vector3 s = Car() ? Car()->Bounds().size() : engine::Vector3::Zero();
  // Half the longest side plus half a metre: a car 4.5 m long gives 2.75 m.
  startPointDistance_ = 0.5f * std::max({s.x, s.y, s.z}) + 0.5f;
  setUp_ = true;
}

void DriftAIControl::AIStep() {
  if (!setUp_ || !RouteStep()) return;
  ForwardDriving();
  ForwardProbe();
}

void DriftAIControl::ForwardDriving() {
  CarController& car = *Car();
  const engine::Transform& t = transform();
  const float v = car.CurrentSpeed();
  SampleLookAhead(v);
  targetPointResult_ = (TargetPoint().Position + TurnPredictionPoint().Position) * 0.5f;

  const float s = ai::FlatSignedAngle(t.InverseTransformPoint(targetPointResult_));
  const float f = ai::SpeedFactor(std::abs(s), LookAngleSppedFactor());
  float target = std::clamp(MinSpeed() + f * (MaxSpeed() - MinSpeed()), MinSpeed(), MaxSpeed());
  if (const engine::RigidBody* ahead = aheadRB_.get()) {
    const float w = ahead->velocity().magnitude();
    // With the other car at 10 m/s and a target of 30, half of ObstacleHitDistance gives 20 and
    // touching gives 10. The min below keeps a faster car ahead from raising the target.
    const float m = w + (target - w) * std::clamp(distanceToAheadRB_ / driftConfig_.ObstacleHitDistance, 0.0f, 1.0f);
    target = std::min(target, m);
  }
  float u = ai::Throttle(std::min(target, SpeedLimit()), v);
  // Into a sharp turn while not yet sliding: slide instead of braking.
  if (std::abs(s) > LookAngleSppedFactor() && std::abs(car.VelocityAngle()) < 15.0f) {
    // Read before the clamp removes the braking part: -0.4 pulls the hand brake with the pedal at
    // 0, while -0.05 only lifts.
    handBrake_ = u < -0.1f;
    u = std::clamp(u, 0.0f, 1.0f);
  } else {
    handBrake_ = false;
  }
  SetVertical(u);
  horizontal_ = ai::Steer(s, car.Steer.MaxSteerAngle, SetSteerAngleMultiplayer());

  // Not with something in the way: a held slide does not slow down for it.
  if (!aheadRB_) HoldSlide(v, s);
  StuckRecovery(1.0f);
}

void DriftAIControl::HoldSlide(float v, float aimAngle) {
  const CarController& car = *Car();
  ai::SlideInput slide;
  slide.speed = v;
  slide.velocityAngle = car.VelocityAngle();
  slide.velocityAngleRate = (car.VelocityAngle() - car.PrevVelocityAngle()) / time().fixedDeltaTime;
  slide.corner = CornerTurn(v);
  // Both angles are measured from the nose, so their difference is the aim seen from the travel.
  // Aim at +10 and travel at -20 give +30, which in a right corner asks for a deeper slide.
  slide.pathError = aimAngle - car.VelocityAngle();
  if (const auto held = ai::HoldSlide(driftConfig_, slide)) {
    horizontal_ = held->horizontal;
    SetVertical(held->pedal);
    handBrake_ = held->handBrake;
  }
}

float DriftAIControl::CornerTurn(float v) {
  game::AIPath& path = *AIPath;
  const float behind = ProgressDistance() - driftConfig_.CornerExitDistance;
  const float ahead = ProgressDistance() + driftConfig_.CornerLookTime * v;
  // Only the two end directions count: straight on then due right is +90, while 40 right followed
  // by 40 left inside the window is 0.
  return ai::HeadingChange(path.GetRoutePoint(behind).Direction, path.GetRoutePoint(ahead).Direction);
}

void DriftAIControl::ForwardProbe() {
  const float now = time().time();
  if (now - lastMainHitTime_ < driftConfig_.HitDellayTime) return;
  aheadRB_ = nullptr;
  // Stamped and cleared before the early returns, so a round that cannot cast still forgets the
  // old car and waits the full delay.
  lastMainHitTime_ = now;
  distanceToAheadRB_ = std::numeric_limits<float>::max();
  engine::PhysicsWorld* world = engine::Physics::Of(*this);
  CarController* car = Car();
  if (!world || !car || !car->RB()) return;
  const engine::Transform& t = transform();
  const engine::Vector3 velocity = car->RB()->velocity();
  const engine::Vector3 travel = velocity.magnitude() > 1e-5f ? velocity.normalized() : engine::Vector3::Zero();
  // The mean is not unit length: it is 0.5 at rest and about 0.71 when sliding square to the nose,
  // which also pulls the ray's start closer to the car.
  const engine::Vector3 d = (t.forward() + travel) * 0.5f;
  if (d.sqrMagnitude() < 1e-10f) return;  // travelling straight backwards: nothing ahead to see
  const engine::Vector3 origin = t.TransformPoint({0, driftConfig_.HitPointHeight, 0}) + d * startPointDistance_;
  const auto hit = world->Raycast(origin, d.normalized(), driftConfig_.ObstacleHitDistance, AiDetectionMask(),
                                  engine::QueryTriggers::Collide, car->RB());
  if (hit) {
    distanceToAheadRB_ = hit->distance;
    // A hit with no rigid body leaves this empty, so the driver neither slows for it nor gives up
    // the slide.
    aheadRB_ = hit->rigidbody;
  }
}

}  // namespace game
