#pragma once
// A speed-scaled force that a part of a vehicle pushes onto the vehicle's body: downforce from a wing
// or a splitter by default. The force grows linearly with the vehicle's speed and is full from
// MaxSpeed on; it acts at the part's position, along the part's own up and forward axes.
#include "engine/core/vector3.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace game {

class VehicleController;

class AerodynamicForce : public engine::Component {
 public:
  float MaxForvardForce = 0.0f;            // N along the part's forward axis at full effect
  float MaxUpForce = -1000.0f;             // N along the part's up axis at full effect; negative presses down
  float MaxSpeed = 100.0f;                 // m/s at and above which the full force applies
  engine::Ref<VehicleController> Vehicle;  // found on this object or its nearest ancestor at the first frame

  void OnStart() override;
  void OnStep() override;

  // The force in the part's own axes at `speed` (m/s).
  engine::Vector3 LocalForce(float speed) const;
};

}  // namespace game
