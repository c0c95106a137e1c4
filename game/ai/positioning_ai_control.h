#pragma once
// Base of the route-following drivers (race, drift): binds the driver to a route (its own, else the
// runtime's first) and tracks its progress along it. A car that carries one stays in its hands when
// a player binds to it, even before the driver has first taken the car's control.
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
  // Never on a closed route; on an open one once the progress reaches its end.
  bool Finished() const;
  // The route is there and can be sampled.
  bool OnRoute() const;

 protected:
  void Setup() override;
  // Moves the progress point ahead of the car and takes its speed limit; drivers call it first.
  void ProgressTracking();
  // Puts the car at its progress point, upright and facing along the route, at rest.
  void Respawn() override;
  // Brake on, wheel straight: the answer to a route that cannot be sampled.
  void HoldStill();

 private:
  float speedLimit_ = 0.0f;  // m/s
  float progressDistance_ = 0.0f;
  RoutePoint progressPoint_;
};

}  // namespace game
