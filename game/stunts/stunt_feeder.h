#pragma once
// Feeds the stunt scorers from the player's car: the drift scorer drifts while the car, on its wheels,
// travels at an angle to where it points (between the two angles below) fast enough; both scorers
// take the car's speed as their rate and the air scorer probes from the middle of the car's box (its
// origin sits at the ground, where a ray would start inside the floor). Sits before the scorers on the
// same object, so they read this step's values. Without a player car nothing scores.
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace game {

class AirManager;
class DriftManager;
class VehicleController;

class StuntFeeder : public engine::Component {
 public:
  float MinDriftAngle = 15;   // deg between heading and travel where a slide becomes a drift
  float MaxDriftAngle = 110;  // deg beyond which the car is going backwards or spinning, not drifting
  float MinDriftSpeed = 6;    // m/s below which nothing is a drift
  engine::Ref<DriftManager> Drift;
  engine::Ref<AirManager> Air;

  // The drift rule on a car's state: speed (m/s), travel angle (deg, signed), any wheel on the ground.
  bool IsDrifting(float speed, float velocityAngle, bool grounded) const;

  void OnCreate() override;
  void OnStep() override;

 private:
  VehicleController* PlayerCar() const;

  engine::Ref<engine::Transform> probe_;  // follows the car's box centre
};

}  // namespace game
