/*
 * Driving uses the probe results of earlier steps, and the probes then refresh them on their own
 * timers. Speed comes from the route and the body ahead. The sideways position is
 * currentHorizontalOffset_, which carries over between steps and creeps toward the side
 * OvertakeTarget picks, and the aim point is shifted by it. Probe results are matched by index, so
 * Setup, the probes and ForwardDriving must agree on the order left, right, centre.
 */
#include "game/ai/race_ai_control.h"

#include <algorithm>
#include <cmath>

#include "engine/core/random.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/run/time.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "game/ai/ai_rules.h"
#include "game/vehicle/car_controller.h"

namespace game {

void RaceAIControl::Setup() {
  PositioningAIControl::Setup();
  if (!enabled() || !Config()) return;
  if (auto race = std::dynamic_pointer_cast<const RaceAIConfigAsset>(AIConfigAsset)) raceConfig_ = race->RaceAIConfig;
  const engine::Bounds b = Car() ? Car()->Bounds() : engine::Bounds();
  const engine::Vector3 s = b.size(), c = b.center;
  const float h = raceConfig_.HitPointHeight;
  const float mainX = s.x / 2 + raceConfig_.OffsetForMainHitPoints;
  const float sideX = s.x / 2 + raceConfig_.OffsetForAdditionalHitPoints;
  // In the car's own space. A car 2 m wide and 4 m long with an offset of 0.1 starts its corner
  // rays at x = -1.1 and 1.1, z = 2, and the centre ray at z = 3.
  mainHitPoints_ = {engine::Vector3(-mainX, h, s.z / 2), engine::Vector3(mainX, h, s.z / 2),
                    engine::Vector3(c.x, h, s.z / 2 + 1)};
  // These start level with the rear bumper, so the rays sweep the whole flank before reaching past
  // the nose.
  additionalHitPoints_ = {engine::Vector3(-sideX, h, -s.z / 2), engine::Vector3(sideX, h, -s.z / 2)};
  setUp_ = true;
}

void RaceAIControl::AIStep() {
  if (!setUp_ || !RouteStep()) return;
  ForwardDriving();
  ForwardProbes();
  SideProbes();
}

void RaceAIControl::ForwardDriving() {
  CarController& car = *Car();
  const engine::Transform& t = transform();
  const float v = car.CurrentSpeed();
  SampleLookAhead(v);
  const RoutePoint& aim = TargetPoint();

  const float turn = std::abs(ai::FlatSignedAngle(t.InverseTransformPoint(TurnPredictionPoint().Position)));
  const float f = ai::SpeedFactor(turn, LookAngleSppedFactor());
  // The blend runs up to the route's limit, not MaxSpeed: with a minimum of 5, a limit of 20 and f
  // at 0.5 the target is 12.5. A limit below MinSpeed is lifted here, but the min at the throttle
  // brings it back down.
  float target = std::clamp(MinSpeed() + f * (SpeedLimit() - MinSpeed()), MinSpeed(), MaxSpeed());

  if (const engine::RigidBody* ahead = aheadRB_.get()) {
    const float w = ahead->velocity().magnitude();
    // Aggressiveness 0 matches the car ahead and 1 ignores it. With that car at 10 m/s, a target
    // of 30 and 0.5, m is 20.
    float m = w + (target - w) * std::clamp(raceConfig_.Aggressiveness, 0.0f, 1.0f);
    // The gap then eases the slowdown: at 12 m with a 20 m ObstacleHitDistance the factor is 0.5,
    // so 20 becomes 25. At 2 m or less nothing is added.
    m += (target - m) * std::clamp((distanceToAheadCollider_ - 2.0f) / raceConfig_.ObstacleHitDistance, 0.0f, 1.0f);
    target = std::min(target, m);
  }

  SetVertical(ai::Throttle(std::min(SpeedLimit(), target), v));

  const float left = aim.OvertakeZoneLeft, right = aim.OvertakeZoneRight;
  ai::ProbeView view;
  view.leftCorner = mainHits_[0].hit;
  view.rightCorner = mainHits_[1].hit;
  view.centre = mainHits_[2].hit;
  view.leftCornerDistance = mainHits_[0].distance;
  view.rightCornerDistance = mainHits_[1].distance;
  view.leftSide = additionalHits_[0].hit;
  view.rightSide = additionalHits_[1].hit;
  // The random draw comes last, so a number is used up only when both corners are blocked and
  // there is no preset offset to decide the side.
  const bool coin = OffsetToTargetPoint() == 0.0f && view.leftCorner && view.rightCorner && random().Value() < 0.5f;
  const float wanted = ai::OvertakeTarget(view, currentHorizontalOffset_, left, right, OffsetToTargetPoint(), coin);
  // The closer the car ahead, the quicker the move aside: 5 m of 20 gives 0.75, the full 20 gives
  // 0. With no car ahead it shifts at a steady 0.2.
  const float rate = aheadRB_ ? 1.0f - distanceToAheadCollider_ / raceConfig_.ObstacleHitDistance : 0.2f;
  const float moved = ai::StepToward(currentHorizontalOffset_, wanted,
                                     rate * time().fixedDeltaTime * raceConfig_.ChangeHorizontalOffsetSpeed);
  // The left width is the negative bound, so widths 3 and 2 allow -3 to 2. The max keeps the upper
  // bound from falling below the lower one, which std::clamp does not allow.
  currentHorizontalOffset_ = std::clamp(moved, -left, std::max(-left, right));

  const engine::Vector3 dir = aim.Direction;
  // Up crossed with the route's direction points right, matching the sign of the offset. An open
  // route's end has no direction, so no shift is applied there.
  horizontalOffset_ = dir.sqrMagnitude() > 0.0f
                          ? engine::Vector3::Cross(t.up(), dir.normalized()) * currentHorizontalOffset_
                          : engine::Vector3::Zero();
  const float s = ai::FlatSignedAngle(t.InverseTransformPoint(aim.Position + horizontalOffset_));
  horizontal_ = ai::Steer(s, car.Steer.MaxSteerAngle, SetSteerAngleMultiplayer());

  StuckRecovery(acceleration_ + brakeReverse_);
}

void RaceAIControl::ForwardProbes() {
  const float now = time().time();
  if (now - lastMainHitsTime_ < raceConfig_.MainHitDellayTime) return;
  aheadRB_ = nullptr;
  lastMainHitsTime_ = now;
  distanceToAheadCollider_ = std::numeric_limits<float>::max();
  engine::PhysicsWorld* world = engine::Physics::Of(*this);
  if (!world) return;
  const engine::Transform& t = transform();
  const engine::RigidBody* own = Car()->RB();
  for (size_t i = 0; i < mainHitPoints_.size(); ++i) {
    const engine::Vector3& p = mainHitPoints_[i];
    // With a positive OffsetForMainHitDirections the corner rays lean inward; at 1 they cross the
    // car's middle line about ObstacleHitDistance ahead.
    const engine::Vector3 dir = t.TransformDirection(
        engine::Vector3(-p.x * raceConfig_.OffsetForMainHitDirections, 0.0f, raceConfig_.ObstacleHitDistance)
            .normalized());
    const float length = i == 2 ? raceConfig_.ObstacleHitDistance * 0.5f : raceConfig_.ObstacleHitDistance;
    const auto hit =
        world->Raycast(t.TransformPoint(p), dir, length, AiDetectionMask(), engine::QueryTriggers::Collide, own);
    mainHits_[i] = {hit.has_value(), hit ? hit->distance : 0.0f};
    // The nearest of the three hits wins, even one without a rigid body. Then aheadRB_ is empty
    // and the speed is not cut, but mainHits_ still steers the overtaking.
    if (hit && hit->distance < distanceToAheadCollider_) {
      distanceToAheadCollider_ = hit->distance;
      aheadRB_ = hit->rigidbody;
    }
  }
}

void RaceAIControl::SideProbes() {
  const float now = time().time();
  if (now - lastAdditionalHitsTime_ < raceConfig_.AdditionalHitDellayTime) return;
  lastAdditionalHitsTime_ = now;
  engine::PhysicsWorld* world = engine::Physics::Of(*this);
  if (!world) return;
  const engine::Transform& t = transform();
  // The car's length is added because the rays start at its rear: 20 m plus a 4 m car still sees
  // 20 m past the nose.
  const float length = raceConfig_.ObstacleHitDistance + Car()->Bounds().size().z;
  for (size_t i = 0; i < additionalHitPoints_.size(); ++i) {
    const auto hit = world->Raycast(t.TransformPoint(additionalHitPoints_[i]), t.forward(), length, AiDetectionMask(),
                                    engine::QueryTriggers::Collide, Car()->RB());
    additionalHits_[i] = {hit.has_value(), hit ? hit->distance : 0.0f};
  }
}

}  // namespace game
