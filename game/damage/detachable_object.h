#pragma once
// A panel (door, hood, boot lid, bumper) that starts fixed to the car, is worn loose by damage,
// then hangs on a hinge picked from Joints, swinging against its limits and pushed by its spring,
// until the hinge breaks, is dragged off its mount, or the airstream tears the panel away.
//
// Fixed -> Loose (own body, on a hinge) -> Detached (free body, this component disabled).
// RestoreObject returns any state to Fixed (straight to Loose for LooseForce 0).
#include <map>
#include <vector>

#include "engine/core/quaternion.h"
#include "engine/core/vector3.h"
#include "engine/physics/collision.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "game/damage/part_joint.h"

namespace engine {
class Collider;
class HingeJoint;
class RigidBody;
class Transform;
}  // namespace engine

namespace game {

class DamageableObject;
class VehicleController;
class VehicleDamageController;

class DetachableObject : public engine::Component {
 public:
  float Mass = 0.1f;          // kg of the loose part; taken off the car body when it comes loose
  float Drag = 0.0f;          // linear drag of the loose part (1/s)
  float AngularDrag = 0.05f;  // angular drag of the loose part (1/s)
  // Looseness reserve (or single-hit threshold); exactly 0: loose from the start; below 0: never
  // loosened by damage.
  float LooseForce = 1.0f;
  float BreakForce = 25.0f;       // N at which the hinge breaks (torque unlimited)
  std::vector<PartJoint> Joints;  // one is picked at random on loosening; none: the part falls off
  std::vector<engine::Vector3> DamageCheckPoints{engine::Vector3::Zero()};  // part-local impact probes (m)
  bool UseLoseHealth = true;  // damage adds up against LooseForce; false: one hit must reach it
  bool DisableCollidersBeetwenLoseAndDetach = false;

  void OnStart() override;
  void OnFrame() override;
  void OnContactBegin(const engine::Collision& collision) override;
  void OnJointBreak(float breakForce) override;

  void SetDamageForce(float force);
  void RestoreObject();
  // New strength and mass on a live part (a re-tuned car): a fixed part keeps the share of its
  // looseness reserve it has left, a hanging one's hinge takes the new break force, a loose one keeps
  // its body's mass until it is restored.
  void Retune(float mass, float looseForce, float breakForce);

  bool IsLoose() const { return IsLoose_; }
  bool IsDetached() const { return IsDetached_; }
  engine::HingeJoint* Hinge() const;
  engine::Vector3 InitialPos() const { return InitialPos_; }
  float LooseHealth() const { return LooseHealth_; }
  float DetachTimer() const { return DetachTimer_; }
  const PartJoint& ChosenJoint() const { return chosenJoint_; }

 private:
  void SetUp();
  void MakeLoose();
  void TearOff();
  bool HingeDrifted() const;
  // The airstream stiffens the spring with speed and, kept up long enough, tears the part off.
  void UpdateAirstream(bool tear);
  void TakeMassOffParentBody();

  bool setUp_ = false;
  bool warnedNoVehicle_ = false;
  bool ChildsIsDestroyed_ = false;
  std::vector<engine::Ref<DamageableObject>> DestroyableChilds_;
  std::vector<std::pair<engine::Ref<engine::Collider>, bool>> CollidersWithState_;
  engine::Ref<engine::Transform> TR_;
  engine::Ref<engine::RigidBody> RB_;
  engine::Ref<engine::RigidBody> ParentBody_;
  engine::Ref<VehicleDamageController> VehicleDamageController_;
  engine::Ref<VehicleController> Vehicle_;
  engine::Vector3 OnStartJointPos_;
  float LooseHealth_ = 0.0f;
  bool IsLoose_ = false;
  bool IsDetached_ = false;
  engine::Ref<engine::HingeJoint> Hinge_;
  engine::Vector3 InitialPos_;
  PartJoint chosenJoint_;
  float DetachTimer_ = 0.0f;
  engine::Quaternion InitialRot_ = engine::Quaternion::Identity();
  engine::Ref<engine::Transform> InitialParent_;
};

}  // namespace game
