#pragma once
// Base of every per-player component bound to one vehicle: the player object and its input
// aggregator, the camera rig and the dashboard. It holds the binding and the bind/unbind protocol;
// subclasses extend Initialize and Uninitialize and call the base first.
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace game {

class CarController;
class VehicleController;

class InitializePlayer : public engine::Component {
 public:
  // Binds to `vehicle` (unbinding first when already bound) and activates this object. False, with
  // one logged error, when there is no vehicle.
  virtual bool Initialize(VehicleController* vehicle);
  // Unbinds and deactivates this object.
  virtual void Uninitialize();

  // With a TargetVehicle, binds to it unless already bound; without one, hides this object unless
  // already bound.
  void OnStart() override;

  VehicleController* Vehicle() const { return vehicle_.get(); }
  CarController* Car() const { return car_.get(); }
  bool IsInitialized() const { return isInitialized_; }

 protected:
  engine::Ref<VehicleController> TargetVehicle;  // vehicle to bind to on the first frame

 private:
  engine::Ref<VehicleController> vehicle_;
  engine::Ref<CarController> car_;
  bool isInitialized_ = false;
};

}  // namespace game
