/*
 * Takes a panel from fixed to loose to detached and back. SetUp records the mount pose, colliders
 * and owning car; SetDamageForce weighs impacts until MakeLoose gives the panel its own body and,
 * where it can, a hinge on the car. OnFrame then breaks the damageable children once and watches
 * the hinge, and TearOff ends the link. IsLoose_ and IsDetached_ hold the state: both clear while
 * fixed, only IsLoose_ set while hanging, both set after TearOff. RestoreObject returns the panel
 * to its recorded mount.
 */
#include "game/damage/detachable_object.h"

#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/core/random.h"
#include "engine/physics/collider.h"
#include "engine/physics/hinge_joint.h"
#include "engine/physics/rigid_body.h"
#include "engine/run/time.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "game/damage/damageable_object.h"
#include "game/damage/vehicle_damage_controller.h"
#include "game/vehicle/vehicle_controller.h"

namespace game {

namespace {
// The hinge point may wander this far (squared, m^2) from its mount before the panel tears off.
constexpr float kMaxHingeDriftSqr = 0.25f;
// Share of the car body's mass that loose panels never take away.
constexpr float kMinParentMassShare = 0.05f;
}  // namespace

void DetachableObject::OnStart() {
  SetUp();
}

// Runs once, from OnStart or from SetDamageForce or RestoreObject if one of them comes first; a
// second run could record a moved panel as the mount pose.
void DetachableObject::SetUp() {
  if (setUp_) return;
  setUp_ = true;
  TR_ = &transform();
  DestroyableChilds_.clear();
  for (DamageableObject* d : GetComponentsInChildren<DamageableObject>()) DestroyableChilds_.emplace_back(d);
  CollidersWithState_.clear();
  for (engine::Collider* c : GetComponentsInChildren<engine::Collider>(true))
    CollidersWithState_.emplace_back(engine::Ref<engine::Collider>(c), c->enabled());

  // The topmost body above the part is the car itself, even when the part sits on a sub-body.
  ParentBody_.Reset();
  for (engine::Transform* t = transform().parent(); t; t = t->parent())
    if (engine::RigidBody* rb = t->object().GetComponent<engine::RigidBody>()) ParentBody_ = rb;

  VehicleDamageController_ = GetComponentInParent<VehicleDamageController>();
  Vehicle_.Reset();
  if (VehicleDamageController* vdc = VehicleDamageController_.get()) Vehicle_ = vdc->GetComponent<VehicleController>();

  InitialPos_ = transform().localPosition();
  InitialRot_ = transform().localRotation();
  InitialParent_ = transform().parent();

  LooseHealth_ = LooseForce;
  if (LooseForce == 0.0f) MakeLoose();
}

// With UseLoseHealth hits add up: at LooseForce 100, hits of 60 and 50 leave 40, then -10, and the
// panel comes loose. Without it a single hit must reach 100. A LooseForce of 0 or less ignores
// hits.
void DetachableObject::SetDamageForce(float force) {
  if (!setUp_) SetUp();
  if (IsLoose_ || LooseForce <= 0.0f) return;
  if (UseLoseHealth) {
    LooseHealth_ -= force;
    if (LooseHealth_ <= 0.0f) MakeLoose();
  } else if (force >= LooseForce) {
    MakeLoose();
  }
}

// Without a parent body or any joints no hinge is made, so HingeDrifted reports true and the next
// OnFrame tears the panel off.
void DetachableObject::MakeLoose() {
  if (IsLoose_) return;
  IsLoose_ = true;

  engine::RigidBody* rb = GetComponent<engine::RigidBody>();
  if (!rb) rb = &object().AddComponent<engine::RigidBody>();
  RB_ = rb;
  rb->mass = Mass;
  rb->drag = Drag;
  rb->angularDrag = AngularDrag;

  if (DisableCollidersBeetwenLoseAndDetach)
    for (auto& [collider, wasEnabled] : CollidersWithState_)
      if (collider) collider->SetEnabled(false);

  engine::RigidBody* parentBody = ParentBody_.get();
  if (!parentBody) {
    transform().SetParent(nullptr, true);  // nothing to hang on: it falls free
    return;
  }
  TakeMassOffParentBody();
  // The panel moves on with the car instead of stopping dead in the air.
  rb->SetVelocity(parentBody->GetPointVelocity(transform().position()));
  rb->SetAngularVelocity(parentBody->angularVelocity());

  if (Joints.empty()) return;
  chosenJoint_ = Joints[static_cast<size_t>(random().Range(0, static_cast<int>(Joints.size())))];

  engine::HingeJoint& hinge = object().AddComponent<engine::HingeJoint>();
  const engine::Vector3 hingeWorld = transform().TransformPoint(chosenJoint_.hingeAnchor);
  hinge.autoConfigureConnectedAnchor = false;
  hinge.connectedBody = parentBody;
  hinge.anchor = chosenJoint_.hingeAnchor;
  hinge.axis = chosenJoint_.hingeAxis;
  // Where the hinge point really is, so rotated and nested panels hang where they were.
  hinge.connectedAnchor = parentBody->transform().InverseTransformPoint(hingeWorld);
  hinge.enableCollision = false;
  hinge.useLimits = chosenJoint_.useLimits;
  hinge.limits = {chosenJoint_.minLimit, chosenJoint_.maxLimit, chosenJoint_.bounciness};
  hinge.useSpring = chosenJoint_.useSpring;
  hinge.spring = {chosenJoint_.springForce, chosenJoint_.springDamper, chosenJoint_.springTargetPosition};
  hinge.breakForce = BreakForce;
  hinge.breakTorque = engine::math::kInfinity;
  Hinge_ = &hinge;

  // Kept in the parent's space, so it moves with the car and HingeDrifted can compare against it
  // later.
  if (engine::Transform* parent = transform().parent()) OnStartJointPos_ = parent->InverseTransformPoint(hingeWorld);
}

// The panel now has Mass on its own body, so the car gives that much up, down to a floor of 5%: a
// 1000 kg body losing 980 kg would drop to 20, so it keeps 50.
void DetachableObject::TakeMassOffParentBody() {
  engine::RigidBody& body = *ParentBody_;
  const float before = body.mass;
  const float floor = before * kMinParentMassShare;
  float after = before - Mass;
  if (after < floor) {
    engine::Log::Warning("[{0}] DetachableObject: Mass {1} kg would leave the car body {2} kg of {3}; keeping {4} kg",
                         object().name(), Mass, after, before, floor);
    after = floor;
  }
  body.mass = after;
}

void DetachableObject::OnFrame() {
  if (!IsLoose_ || IsDetached_) return;
  if (!ChildsIsDestroyed_) {
    // Glass and lamps on the panel break as it comes loose.
    for (const engine::Ref<DamageableObject>& child : DestroyableChilds_)
      if (DamageableObject* d = child.get()) d->Kill();
    ChildsIsDestroyed_ = true;
  }

  const bool tear = HingeDrifted();
  if (Hinge_ && chosenJoint_.UseDetachSpeed) {
    if (Vehicle_) {
      UpdateAirstream(tear);
      return;
    }
    if (!warnedNoVehicle_) {
      engine::Log::Warning("[{0}] DetachableObject: speed-dependent hinge without a VehicleController",
                           object().name());
      warnedNoVehicle_ = true;
    }
  }
  if (tear) TearOff();
}

// Compares where the hinge point was mounted with where the panel has it now, both in world space.
// The limit of 0.25 is squared, so a gap over 0.5 m counts as drift.
bool DetachableObject::HingeDrifted() const {
  const engine::HingeJoint* hinge = Hinge_.get();
  if (!hinge) return true;
  const engine::Transform* parent = transform().parent();
  if (!parent) return false;
  const engine::Vector3 mount = parent->TransformPoint(OnStartJointPos_);
  const engine::Vector3 now = transform().TransformPoint(hinge->anchor);
  return (mount - now).sqrMagnitude() > kMaxHingeDriftSqr;
}

// Blends the spring force with speed: with springForce 10, springForceMaxSpeed 50 and
// maxDetachSpeed 20, a speed of 10 gives a = 0.5 and a force of 30. Above maxDetachSpeed a stays
// at 1.
void DetachableObject::UpdateAirstream(bool tear) {
  engine::HingeJoint& hinge = *Hinge_;
  const VehicleController& vehicle = *Vehicle_;
  const PartJoint& j = chosenJoint_;
  const float speed = vehicle.CurrentSpeed();
  const float a = j.maxDetachSpeed == 0.0f ? 0.0f : engine::math::Clamp01(speed / j.maxDetachSpeed);
  // Negative when the car travels against the direction the airstream catches the panel in.
  const int p = j.carDirection * vehicle.VehicleDirection();
  hinge.spring = {j.springForce + a * (j.springForceMaxSpeed - j.springForce), hinge.spring.damper,
                  p >= 0 ? j.springTargetPositionMaxSpeed : j.springTargetPosition};
  hinge.useSpring = true;

  // The timer must run without a break: a frame at or below maxDetachSpeed, or against the
  // airstream, resets it to 0. A drifted hinge tears at once, whatever the timer says.
  if (speed > j.maxDetachSpeed && p >= 0) {
    DetachTimer_ += time().deltaTime();
    if (DetachTimer_ >= j.DetachTime || tear) TearOff();
    return;
  }
  DetachTimer_ = 0.0f;
  if (tear) TearOff();
}

void DetachableObject::OnJointBreak(float /*breakForce*/) {
  TearOff();
}

void DetachableObject::TearOff() {
  SetEnabled(false);
  IsDetached_ = true;
  if (engine::HingeJoint* hinge = Hinge_.get()) {
    hinge->SetEnabled(false);  // out of the world now, not at the end of the frame
    scene().Destroy(*hinge);
    Hinge_.Reset();
    if (engine::RigidBody* rb = RB_.get()) rb->SetVelocity(rb->velocity() * 0.5f);
  }
  // Turns on colliders that were recorded as off as well; RestoreObject puts back each recorded
  // state.
  for (auto& [collider, wasEnabled] : CollidersWithState_)
    if (collider) collider->SetEnabled(true);
  transform().SetParent(nullptr, true);
}

// A loose panel has its own body, so its contacts arrive here and are passed on to the car's
// damage controller and vehicle.
void DetachableObject::OnContactBegin(const engine::Collision& collision) {
  // Fixed panels reach the car through its body; detached ones are no longer part of it.
  if (!IsLoose_ || IsDetached_) return;
  if (VehicleDamageController* vdc = VehicleDamageController_.get()) vdc->OnCollision(collision, false);
  if (VehicleController* vehicle = Vehicle_.get()) vehicle->OnContactBegin(collision);
}

void DetachableObject::RestoreObject() {
  if (!setUp_) SetUp();
  if (engine::HingeJoint* hinge = Hinge_.get()) {
    hinge->SetEnabled(false);
    scene().Destroy(*hinge);
  }
  Hinge_.Reset();
  // Panels that are always loose keep their body.
  if (engine::RigidBody* rb = RB_.get(); rb && LooseForce > 0.0f) {
    rb->SetEnabled(false);  // its colliders rejoin the car body at the next step
    scene().Destroy(*rb);
    RB_.Reset();
  }

  SetEnabled(true);
  // Cleared before the MakeLoose call at the end, which returns at once while this is set.
  IsLoose_ = false;
  ChildsIsDestroyed_ = false;
  DetachTimer_ = 0.0f;
  // The recorded pose is local to this parent, so the parent goes back before position and
  // rotation are set.
  transform().SetParent(InitialParent_.get(), false);
  IsDetached_ = false;

  for (auto& [collider, wasEnabled] : CollidersWithState_)
    if (collider) collider->SetEnabled(wasEnabled);

  transform().SetLocalPosition(InitialPos_);
  transform().SetLocalRotation(InitialRot_);

  LooseHealth_ = LooseForce;
  if (LooseForce == 0.0f) MakeLoose();
}

// Keeps the share of loose health left: 40 of 100 becomes 80 when LooseForce goes to 200. If the
// old or new LooseForce is not positive, the new value is taken directly. This is worked out
// before LooseForce is overwritten, since it needs the old value. A hanging hinge gets the new
// break force at once.
void DetachableObject::Retune(float mass, float looseForce, float breakForce) {
  if (setUp_ && !IsLoose_ && looseForce != LooseForce)
    LooseHealth_ = LooseForce > 0.0f && looseForce > 0.0f ? LooseHealth_ / LooseForce * looseForce : looseForce;
  Mass = mass;
  LooseForce = looseForce;
  BreakForce = breakForce;
  if (engine::HingeJoint* hinge = Hinge_.get()) hinge->breakForce = breakForce;
}

engine::HingeJoint* DetachableObject::Hinge() const {
  return Hinge_.get();
}

}  // namespace game
