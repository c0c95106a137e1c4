#pragma once
// Base of every vehicle (car, two-wheeler, trailer): owns the rigid body and the wheel list,
// measures the vehicle's box once at creation, and every physics step works out its speed, the
// direction of travel relative to the body and whether any wheel touches the ground. It turns the
// engine's contact notifications into vehicle events, answers (at a throttled rate) whether the
// vehicle is on screen, and resets or restores it on request.
//
// Derived vehicles call the base first in every override.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/bounds.h"
#include "engine/core/vector3.h"
#include "engine/run/event.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace engine {
class MeshRenderer;
class RigidBody;
}  // namespace engine

namespace game {

class VehicleSFX;
class Wheel;

// What RestoreVehicle asks of the vehicle damage controller on the vehicle's own object.
class IVehicleDamageRestore {
 public:
  virtual ~IVehicleDamageRestore() = default;
  virtual void RestoreCar() = 0;
};

class VehicleController : public engine::Component {
 public:
  static constexpr float kVisibilityCheckInterval = 0.5f;  // s of game time between visibility checks
  static constexpr float kResetLift = 2.0f;                // m a reset lifts the vehicle above the ground under it
  static constexpr float kGroundSearchDepth = 1000.0f;     // m below the vehicle a reset looks for ground

  std::string VehicleName;                                   // display name
  std::vector<engine::Ref<Wheel>> Wheels;                    // every wheel; per-wheel loops keep this order
  engine::Ref<engine::Transform> COM;                        // centre-of-mass marker (required)
  std::vector<engine::Ref<engine::MeshRenderer>> BaseViews;  // decide visibility; empty: the largest renderer
  engine::Ref<engine::Transform> FirstPersonCameraPos;       // anchor of the first-person camera
  bool IsPlayerVehicle = false;                              // a human drives it (set by the player object)

  // Raised once when a contact with the vehicle begins, and every physics step while one persists.
  engine::Event<VehicleController&, const engine::Collision&> CollisionAction;
  engine::Event<VehicleController&, const engine::Collision&> CollisionStayAction;
  // First and last thing of ResetVehicle.
  engine::Event<> BeforeResetVehicleAction;
  engine::Event<> AfterResetVehicleAction;

  void OnCreate() override;
  void OnStep() override;
  void OnContactBegin(const engine::Collision& collision) override;
  void OnContactStay(const engine::Collision& collision) final;

  // Puts a stuck or overturned vehicle back on its wheels: at rest, 2 m higher, upright, same heading.
  virtual void ResetVehicle();
  // The highest static surface straight below the vehicle, or none (off the world).
  std::optional<engine::Vector3> GroundBelow() const;
  // Repairs the damage through the damage controller on the vehicle's object.
  virtual void RestoreVehicle();

  engine::RigidBody* RB() const { return rb_.get(); }
  // Box around the vehicle's renderers in its own axes; centre relative to the vehicle.
  const engine::Bounds& Bounds() const { return bounds_; }
  float Size() const { return size_; }  // largest edge of Bounds (m)
  bool VehicleIsGrounded() const { return vehicleIsGrounded_; }
  float CurrentSpeed() const { return currentSpeed_; }    // m/s, vertical part included
  float VelocityAngle() const { return velocityAngle_; }  // deg, + when travelling to the right
  float PrevVelocityAngle() const { return prevVelocityAngle_; }
  // CurrentSpeed in km/h or mph, as the vehicle settings say.
  float SpeedInHour();
  // 0 below 1 m/s, -1 when |VelocityAngle| >= 90 (sideways counts as backwards), else +1.
  int VehicleDirection() const { return DirectionOf(currentSpeed_, velocityAngle_); }
  // Some renderer of BaseViews is on screen; evaluated at most every 0.5 s.
  bool VehicleIsVisible();
  // The first sound component in the vehicle's hierarchy (active objects only), or none. Cached;
  // looked up again while the cache reads none.
  game::VehicleSFX* VehicleSFX();

  // Signed angle (deg) about the up axis from the forward axis to the horizontal part of a velocity
  // given in the vehicle's axes; 0 when that part is below 0.1 m/s; straight backwards is -180.
  static float ComputeVelocityAngle(const engine::Vector3& localVelocity);
  static int DirectionOf(float currentSpeed, float velocityAngle);

 private:
  void MeasureBounds();

  engine::Ref<engine::RigidBody> rb_;
  engine::Ref<game::VehicleSFX> vehicleSFX_;
  engine::Bounds bounds_;
  float size_ = 0.0f;
  float lastCheckVisibleTime_ = 0.0f;
  bool vehicleIsVisible_ = false;
  bool vehicleIsGrounded_ = false;
  float currentSpeed_ = 0.0f;
  float velocityAngle_ = 0.0f;
  float prevVelocityAngle_ = 0.0f;
};

}  // namespace game
