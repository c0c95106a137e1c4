#pragma once
// Base of the route-following drivers (race, drift): binds the driver to a route (its own, else the
// runtime's first), tracks its progress along it and samples the two points ahead that both drivers
// steer and judge the coming turn by. A car that carries one stays in its hands when a player binds
// to it, even before the driver has first taken the car's control.
//
// A driver without a route or without settings logs one error and disables itself. On a route that
// cannot be sampled (see AIPath) it holds the car still with the hand brake.
#include "engine/scene/ref.h"
#include "game/ai/ai_path.h"
#include "game/ai/base_ai_control.h"

namespace game {

class PositioningAIControl : public BaseAIControl {
 public:
  engine::Ref<game::AIPath> AIPath;  // none: the runtime's FirstPath

  float SpeedLimit() const { return speedLimit_; }
  float ProgressDistance() const { return progressDistance_; }
  void SetProgressDistance(float d) { progressDistance_ = d; }
  const RoutePoint& ProgressPoint() const { return progressPoint_; }
  // The point the driver aims at and the one it judges the coming turn by, both further ahead of the
  // progress point the faster the car goes; refreshed by SampleLookAhead.
  const RoutePoint& TargetPoint() const { return targetPoint_; }
  const RoutePoint& TurnPredictionPoint() const { return turnPredictionPoint_; }
  // Never on a closed route; on an open one once the progress reaches its end.
  bool Finished() const;
  // The route is there and can be sampled.
  bool OnRoute() const;

 protected:
  void Setup() override;
  // The start of every step of a route driver: holds the car still on a route that cannot be sampled
  // or whose open end it has reached; otherwise releases the hand brake, tracks the progress and runs
  // the reversing phase. True when the driver goes on to drive forward this step.
  bool RouteStep();
  // Moves the progress point ahead of the car and takes its speed limit.
  void ProgressTracking();
  // TargetPoint and TurnPredictionPoint for a car at speed `v` (m/s).
  void SampleLookAhead(float v);
  // Puts the car at its progress point, upright and facing along the route, at rest.
  void Respawn() override;
  // Brake on, wheel straight: the answer to a route that cannot be sampled.
  void HoldStill();

 private:
  float speedLimit_ = 0.0f;  // m/s
  float progressDistance_ = 0.0f;
  RoutePoint progressPoint_;
  RoutePoint targetPoint_;
  RoutePoint turnPredictionPoint_;
};

}  // namespace game
