#pragma once
// The towed vehicle. A car hooks it up through ConnectVehicle: a configurable joint is made between
// the two hitch points and its free play pulled in gently (the trailer is held still meanwhile), the
// support leg goes up, the trailer's lamps are chained to the car's and its wheels brake with the
// car's pedal. Unhooked, or when the joint breaks under load, it stands on its leg with full brake.
//
// Two guards the hook-up needs: the hold after connection ends after MaxPullInTime with one warning
// when the hitch points never meet (the trailer is let go rather than frozen in the air), and a
// towing car that is destroyed while hooked up leaves the trailer free, as if it had been unhooked.
#include "engine/core/vector3.h"
#include "engine/scene/ref.h"
#include "game/vehicle/configurable_joint_config.h"
#include "game/vehicle/vehicle_controller.h"

namespace engine {
class ConfigurableJoint;
class SceneObject;
}  // namespace engine

namespace game {

class CarController;
class CarLighting;

class TrailerController : public VehicleController {
 public:
  static constexpr float kHitchMet = 0.05f;         // m between the hitch points that ends the hold
  static constexpr float kPullInDone = 0.01f;       // m of free play below which it becomes 0
  static constexpr float kLimitSpring = 1.0e7f;     // N/m of the joint's linear limit
  static constexpr float kLimitDamper = 1.0e6f;     // N s/m
  static constexpr float kRollingTorque = 1.0e-7f;  // N m that keeps the wheel colliders rolling freely
  static constexpr float kSupportSpeed = 1.0f;      // m/s of the support leg

  engine::Ref<engine::Transform> TrailerConnectorPosition;  // the hitch point; a direct child of the root
  engine::Ref<engine::SceneObject> TrailerSupportObject;    // the support leg; optional
  engine::Vector3 ConnectedSupportPosition;                 // leg's local position while hooked up (m)
  engine::Vector3 DisconnectedSupportPosition;              // leg's local position while free (m)
  float ConnectSpeed = 2.0f;                                // 1/s: share of the joint's free play pulled in per second
  float MaxPullInTime = 3.0f;  // s the trailer is held still waiting for the hitch points to meet
  ConfigurableJointConfig JointConfig;
  engine::Ref<game::CarLighting> CarLighting;  // the trailer's lamps; none: the one on this object

  void OnCreate() override;
  void OnStep() override;

  // Hooks the trailer to `car`, or unhooks it with none.
  void ConnectVehicle(CarController* car);
  // Builds the joint to ConnectedToCar.
  void CreateJoint();

  CarController* ConnectedToCar() const { return connectedToCar_.get(); }
  engine::ConfigurableJoint* ConfigurableJoint() const { return joint_.get(); }
  const engine::Vector3& SupportTargetPos() const { return supportTargetPos_; }
  bool AfterJointCreate() const { return afterJointCreate_; }
  // The two hitch points in world space, apart by this much (m); 0 without a car.
  float HitchDistance() const;

 private:
  void MoveSupport(float dt);
  void WheelCommands(float dt);
  void DestroyJoint();
  void ReleaseLights(CarController* from);

  engine::Ref<CarController> connectedToCar_;
  bool hasCar_ = false;  // a car was hooked up: tells a destroyed car from no car
  engine::Ref<engine::ConfigurableJoint> joint_;
  engine::Vector3 supportTargetPos_;
  bool afterJointCreate_ = false;
  float holdTime_ = 0.0f;  // s since the joint was made, while held
};

}  // namespace game
