/*
 * Each physics step turns the collider's contact data into smoothed slip, suspension travel and a
 * surface record, then feeds grip, rolling resistance, brake torque and anti-roll force back to
 * the physics. The order within a step matters: the pose comes before the suspension reading, and
 * slip and surface come before the grip computed from them. The per-frame pass poses the visible
 * wheel from what the last step stored. Death switches the collider off and turns the visible
 * wheel into a free body; restoring takes those changes back.
 */
#include "game/vehicle/wheel.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/wheel_collider.h"
#include "engine/physics/wheel_friction_curve.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "game/vehicle/ground_entity.h"
#include "game/vehicle/vehicle_controller.h"

namespace game {
namespace {

// Tyre and spin sub-steps: many at low speed where slips are touchy, fewer above 40 m/s.
void ConfigureSubsteps(engine::WheelCollider& collider) {
  collider.ConfigureVehicleSubsteps(40.0f, 100, 20);
}

// Extremum slip as the friction model uses it (never 0).
float PeakSlip(const engine::WheelFrictionCurve& curve) {
  return engine::NormalizedFrictionCurve(curve).extremumSlip();
}

}  // namespace

float Wheel::SidewaysStiffnessFactor(float forwardSlipNormalized) {
  // At 1.5 times the peak slip the clamp gives 0.5 and the factor is 0.3 + 0.7 x 0.5 = 0.65.
  return 0.3f + 0.7f * engine::math::Clamp01(2.0f - forwardSlipNormalized);
}

float Wheel::EaseBrakeTorque(float present, float commanded, float dt) {
  // Covers a share of the remaining gap: from 0 toward 1000 N m with dt 0.02 the share is 0.04,
  // giving 40, then 40 + 960 x 0.04 = 78.4. The clamp stops a dt above 0.5 s from overshooting the
  // command.
  if (commanded > present) return present + (commanded - present) * engine::math::Clamp01(kBrakeSpeed * dt);
  return commanded;
}

float Wheel::SuspensionPosition(float localY, float centerY, float suspensionDistance) {
  // Without travel the range below would have zero width. Otherwise, with the mount at 0 and 0.2 m
  // of travel, a wheel at -0.05 reads 0.75.
  if (suspensionDistance <= 0.0f) return 0.0f;
  return engine::math::InverseLerp(centerY - suspensionDistance, centerY, localY);
}

float Wheel::SuspensionTilt(bool dependent, bool hasAntiRollWheel, float suspensionPos, float otherSuspensionPos,
                            float localX, float otherLocalX, float maxAngle) {
  if (dependent && hasAntiRollWheel) {
    // Always the wheel with the larger x minus the other, so both wheels of an axle get the same
    // tilt. With 0.7 at x = 0.8, 0.3 at x = -0.8 and a maximum of 10 degrees, both compute 0.4 and
    // tilt by 2.
    const float d = localX >= otherLocalX ? suspensionPos - otherSuspensionPos : otherSuspensionPos - suspensionPos;
    return maxAngle * d * 0.5f;
  }
  // Zero at half travel and at most half of maxAngle either way at the ends: full compression with
  // a maximum of 10 gives 5 degrees, and -5 on a wheel at negative x.
  const float tilt = (suspensionPos - 0.5f) * maxAngle;
  return localX < 0.0f ? -tilt : tilt;
}

void Wheel::OnCreate() {
  Vehicle = GetComponentInParent<VehicleController>();
  if (!Vehicle) {
    engine::Log::Error("[Wheel] Parents without CarController");
    scene().Destroy(*this);
    return;
  }
  wheelCollider_ = GetComponent<engine::WheelCollider>();
  if (!wheelCollider_) {
    engine::Log::Error("[{0}] Wheel without WheelCollider", object().name());
    InitDamageObject();
    SetEnabled(false);
    return;
  }
  ConfigureSubsteps(*wheelCollider_);
  ApplySettings();

  // The undamaged mount position. MoveMount measures the push from damage against it.
  localPositionOnAwake_ = transform().localPosition();
  InitialPos = localPositionOnAwake_;
  InitDamageObject();  // the wheel has no mesh centre of its own

  // The children's starting rotations and the view's parent are kept because damage turns the
  // children and death detaches the view; RestoreObject needs both to put the wheel back.
  if (engine::Transform* view = WheelView.get()) {
    for (engine::Transform* child : view->children()) {
      viewChilds_.emplace_back(child);
      initialChildRotations_.emplace_back(child, child->localRotation());
    }
    initialParent_ = view->parent();
  } else {
    engine::Log::Error("[{0}] Wheel without WheelView", object().name());
  }

  SetCurrentGroundConfig(GroundDetection::GetDefaultGroundConfig(scene()));
  Vehicle->AfterResetVehicleAction.Subscribe(this, [this] { OnResetAction(); });

  wheelCollider_->GetWorldPose(Position, Rotation);
  localPosition_ = Position - transform().position();
  suspensionPos_ = prevSuspensionPos_ = ReadSuspensionPos();
}

void Wheel::MoveMount(const engine::Vector3& restPosition) {
  // The push is the present position minus the old rest position. A wheel at x = 0.75 with rest
  // 0.80 that moves to rest 0.90 ends at 0.85. Before creation no rest position is recorded, so
  // there is no push to keep.
  const engine::Vector3 push =
      created() ? transform().localPosition() - localPositionOnAwake_ : engine::Vector3::Zero();
  transform().SetLocalPosition(restPosition + push);
  localPositionOnAwake_ = restPosition;
  InitialPos = restPosition;
}

void Wheel::ApplySettings() {
  // Values no car can mean: one line each, and the field falls back to what a plain wheel has.
  auto check = [this](const char* field, float& value, bool nonNegative) {
    // The value is taken by reference, so the fallback lands in the public field itself. The
    // finite test also catches NaN, which would otherwise spread into forces and rotations.
    if (std::isfinite(value) && (!nonNegative || value >= 0.0f)) return;
    engine::Log::Error("[{0}] Wheel {1} is {2}: it must be a finite number{3}; using 0", object().name(), field, value,
                       nonNegative ? " >= 0" : "");
    value = 0.0f;
  };
  check("SteerPercent", SteerPercent, false);
  check("MaxBrakeTorque", MaxBrakeTorque, true);
  check("AntiRollBar", AntiRollBar, true);
  check("MaxVisualDamageAngle", MaxVisualDamageAngle, false);
  check("MaxSuspensionWheelAngle", MaxSuspensionWheelAngle, false);
}

// Works from localPosition_, which must be refreshed first, and needs a collider: callers check
// for one.
float Wheel::ReadSuspensionPos() const {
  const engine::WheelCollider& c = *wheelCollider_;
  return SuspensionPosition(localPosition_.y, c.center.y, c.suspensionDistance);
}

void Wheel::ReadPose() {
  wheelCollider_->GetWorldPose(Position, Rotation);
}

void Wheel::OnStep() {
  engine::WheelCollider* collider = wheelCollider_.get();
  if (!collider) return;
  const float dt = time().deltaTime();

  ReadPose();
  localPosition_ = transform().InverseTransformPoint(Position);

  // The tyre cools unless this step finds it sliding on the ground.
  float targetTemperature = 0.0f;
  if (collider->GetGroundHit(hit_)) {
    // Averages the new reading with the previous result, so older readings halve in weight each
    // step: 0.4 followed by a reading of 0.2 gives 0.3. The smoothing depends on the number of
    // steps, not on dt.
    currentForwardSlip_ = (currentForwardSlip_ + engine::math::Abs(hit_.forwardSlip)) * 0.5f;
    currentSidewaysSlip_ = (currentSidewaysSlip_ + engine::math::Abs(hit_.sidewaysSlip)) * 0.5f;
    hitPoint_ = hit_.point;
    // 1 means the slip sits at the peak of the friction curve; above that, ForwardSlipNormalized
    // starts to cut the sideways grip.
    forwardSlipNormalized_ = currentForwardSlip_ / PeakSlip(collider->forwardFriction);
    sidewaysSlipNormalized_ = currentSidewaysSlip_ / PeakSlip(collider->sidewaysFriction);
    slipNormalized_ = engine::math::Max(forwardSlipNormalized_, sidewaysSlipNormalized_);

    // A contact without a collider, or one whose object has no ground entity, falls back to the
    // scene's default surface.
    IGroundEntity* entity = hit_.collider ? GroundDetection::GetGroundEntity(hit_.collider->object()) : nullptr;
    const GroundConfig& config =
        entity ? entity->GetGroundConfig(hit_.point) : GroundDetection::GetDefaultGroundConfig(scene());
    if (HasForwardSlip() || HasSideSlip()) targetTemperature = 1.0f;
    SetCurrentGroundConfig(config);

    prevSuspensionPos_ = suspensionPos_;
    suspensionPos_ = ReadSuspensionPos();
    suspensionPosDiff_ = suspensionPos_ - prevSuspensionPos_;
  } else {
    ClearSlips();
    SetCurrentGroundConfig(GroundDetection::GetDefaultGroundConfig(scene()));
    // In the air the suspension counts as fully extended with no movement, so the first step after
    // landing measures its travel from 0.
    suspensionPos_ = prevSuspensionPos_ = suspensionPosDiff_ = 0.0f;
  }

  // At 0.1 units per second, a cold tyre needs 10 s of unbroken sliding to reach 1.
  wheelTemperature_ = engine::math::MoveTowards(wheelTemperature_, targetTemperature, TemperatureChangeSpeed * dt);

  // Runs after the slip and surface updates above, since the grips are computed from both.
  ApplyGround();
  ApplyBrake(dt);
  ApplyAntiRoll();
}

void Wheel::ClearSlips() {
  currentForwardSlip_ = currentSidewaysSlip_ = 0.0f;
  forwardSlipNormalized_ = sidewaysSlipNormalized_ = slipNormalized_ = 0.0f;
}

void Wheel::ApplyGround() {
  engine::WheelCollider& c = *wheelCollider_;
  c.forwardGrip = ForwardGrip();
  c.sidewaysGrip = SidewaysGrip();
  c.rollingResistance = groundRollingResistance_;
}

void Wheel::ApplyBrake(float dt) {
  engine::WheelCollider& c = *wheelCollider_;
  // The collider's own brakeTorque holds the eased value between steps. Writing the command
  // straight to it elsewhere would skip the easing.
  c.brakeTorque = EaseBrakeTorque(c.brakeTorque, command_.brakeTorque, dt);
}

void Wheel::ApplyAntiRoll() {
  Wheel* other = AntiRollWheel.get();
  // Only a wheel on the ground pushes. Its partner may be in the air and then reads 0, which gives
  // the largest difference.
  if (!other || !IsGrounded()) return;
  engine::RigidBody* body = wheelCollider_->attachedRigidbody();
  if (!body) return;
  // The more compressed side is pushed up and the other down. With 1500 kg, AntiRollBar 1 and
  // travels of 0.6 and 0.4, this wheel gets 1500 x 3 x 0.2 = 900 N and its partner, if set up
  // alike, -900 N. The partner's travel may still be from the previous step, depending on which
  // wheel steps first.
  const engine::Vector3 force =
      transform().up() * (body->mass * 3.0f * AntiRollBar * (suspensionPos_ - other->SuspensionPos()));
  body->AddForceAtPosition(force, transform().position(), engine::ForceMode::Force);
}

void Wheel::OnLateFrame() {
  VehicleController* vehicle = Vehicle.get();
  engine::Transform* view = WheelView.get();
  // While the vehicle is off screen the spin angle stands still too, and it carries on from there
  // later.
  if (!vehicle || !view || !wheelCollider_ || !vehicle->VehicleIsVisible()) return;
  const float dt = time().deltaTime();

  ReadPose();
  const engine::Vector3 old = view->localPosition();
  // Closes 30 % of the gap per frame, whatever the frame time: 0.10 m off becomes 0.07 m.
  const engine::Vector3 placed = old + (localPosition_ - old) * 0.3f;
  view->SetLocalPosition(placed);

  // rpm x 360 / 60 = degrees per second.
  CurrentRotateAngle += RPM() * dt * 6.0f;

  const Wheel* other = AntiRollWheel.get();
  const float tilt = SuspensionTilt(DependentSuspension, other != nullptr, suspensionPos_,
                                    other ? other->SuspensionPos() : 0.0f, transform().localPosition().x,
                                    other ? other->transform().localPosition().x : 0.0f, MaxSuspensionWheelAngle);
  const engine::Quaternion tiltSteer = engine::Quaternion::AngleAxis(tilt, engine::Vector3::Forward()) *
                                       engine::Quaternion::AngleAxis(wheelCollider_->steerAngle, engine::Vector3::Up());
  // The rightmost rotation applies first: the wheel spins about its own axle, then steers, then
  // tilts. In another order the spin axis would not follow the steering.
  view->SetLocalRotation(tiltSteer * engine::Quaternion::AngleAxis(CurrentRotateAngle, engine::Vector3::Right()));

  if (engine::Transform* hub = WheelHub.get()) {
    hub->SetLocalPosition(placed);
    hub->SetLocalRotation(tiltSteer);
  }
}

void Wheel::SetMotorTorque(float motorTorque, bool forceSetTroque) {
  // On a wheel that is not driven an unforced call changes nothing, so a torque forced earlier
  // stays until another forced call replaces it.
  if (!(DriveWheel || forceSetTroque)) return;
  command_.motorTorque = motorTorque;
  if (wheelCollider_) wheelCollider_->motorTorque = motorTorque;
}

void Wheel::SetSteerAngle(float steerAngle) {
  if (!IsSteeringWheel()) return;
  // With SteerPercent -0.3, a car angle of 30 degrees turns this wheel by -9.
  command_.steerAngle = SteerPercent * steerAngle;
  if (wheelCollider_) wheelCollider_->steerAngle = command_.steerAngle;
}

void Wheel::SetHandBrake(bool handBrake) {
  // Shares its field with SetBrakeTorque, so the later call wins: releasing the handbrake, or
  // calling this on a wheel without one, also clears a pedal command set before it.
  command_.brakeTorque = handBrake && HandBrakeWheel ? MaxBrakeTorque : 0.0f;
}

void Wheel::SetBrakeTorque(float brakeTorque) {
  // The fraction is used as given, so the caller keeps it within 0..1.
  command_.brakeTorque = MaxBrakeTorque * brakeTorque;
}

float Wheel::RPM() const {
  return wheelCollider_ ? wheelCollider_->rpm() : 0.0f;
}

float Wheel::Radius() const {
  return wheelCollider_ ? wheelCollider_->radius : 0.0f;
}

bool Wheel::IsGrounded() const {
  // The dead test comes first: a wheel that came off never counts as grounded, whatever its
  // collider reports.
  return !IsDead() && wheelCollider_ && wheelCollider_->isGrounded();
}

bool Wheel::HasForwardSlip() const {
  // Compares the smoothed slip with the curve's asymptote, not its peak, so this turns true later
  // than ForwardSlipNormalized passes 1 on a curve whose asymptote lies beyond its peak.
  return wheelCollider_ && currentForwardSlip_ > wheelCollider_->forwardFriction.asymptoteSlip;
}

bool Wheel::HasSideSlip() const {
  return wheelCollider_ && currentSidewaysSlip_ > wheelCollider_->sidewaysFriction.asymptoteSlip;
}

bool Wheel::IsSteeringWheel() const {
  return !engine::math::Approximately(SteerPercent, 0.0f);
}

const GroundConfig& Wheel::DefaultGroundConfig() {
  return GroundDetection::GetDefaultGroundConfig(scene());
}

void Wheel::SetCurrentGroundConfig(const GroundConfig& config) {
  // Records are told apart by address. Editing the current record in place is therefore not picked
  // up, and because the pointer is kept, a record must outlive its use here.
  if (&config == currentGroundConfig_) return;
  currentGroundConfig_ = &config;
  groundStiffness_ = config.WheelStiffness;
  groundRollingResistance_ = config.RollingResistance;
}

void Wheel::OnResetAction() {
  // Slip is averaged over steps, so without this the sliding before the reset would still weigh on
  // the grip after it.
  ClearSlips();
  SetCurrentGroundConfig(GroundDetection::GetDefaultGroundConfig(scene()));
}

void Wheel::SetDamage(float damage) {
  // Clamped once up front so the health loss and the wobble use the same amount.
  const float d = GetClampedDamage(damage);
  MoveableDO::SetDamage(d);
  // Every hit wobbles the visible wheel, also once it is off.
  const float wobble = InitHealth() > 0.0f ? MaxVisualDamageAngle * d / InitHealth() : 0.0f;
  // Wobble adds up over hits, as each turn multiplies the child's present rotation. With 5 degrees
  // at full health, a hit of 20 out of 100 turns it by 1 degree.
  const engine::Quaternion turn = engine::Quaternion::AngleAxis(wobble, engine::Vector3::Up());
  for (const engine::Ref<engine::Transform>& child : viewChilds_)
    if (child) child->SetLocalRotation(child->localRotation() * turn);
}

engine::MeshCollider* Wheel::ViewMeshCollider() const {
  engine::Transform* view = WheelView.get();
  return view ? view->object().GetComponentInChildren<engine::MeshCollider>(true) : nullptr;
}

void Wheel::DoDeath() {
  MoveableDO::DoDeath();
  // Traction control and the gearbox read these; a wheel that came off neither spins nor slides.
  ClearSlips();
  // With the component disabled no step refreshes the contact, so the last one is cleared here.
  hit_ = {};
  SetEnabled(false);
  if (wheelCollider_) wheelCollider_->SetEnabled(false);
  engine::Transform* view = WheelView.get();
  if (!view) return;
  view->SetParent(nullptr, true);
  // The view's mesh collider is enabled for the loose wheel, since the WheelCollider has just been
  // switched off. RestoreObject disables it again.
  if (engine::MeshCollider* collider = ViewMeshCollider()) collider->SetEnabled(true);
  // The loose wheel falls and bounces on its own.
  auto& body = view->object().AddComponent<engine::RigidBody>();
  if (wheelCollider_) body.mass = wheelCollider_->mass;
}

void Wheel::RestoreObject() {
  MoveableDO::RestoreObject();
  // Sets the recorded rotations outright, which removes the wobble of all hits at once.
  for (const auto& [child, rotation] : initialChildRotations_)
    if (child) child->SetLocalRotation(rotation);
  SetEnabled(true);
  if (wheelCollider_) {
    wheelCollider_->SetEnabled(true);
    ConfigureSubsteps(*wheelCollider_);
  }
  engine::Transform* view = WheelView.get();
  if (!view) return;
  // Only the parent is put back here. OnLateFrame then eases the position toward the mount and
  // sets the rotation.
  view->SetParent(initialParent_.get(), true);
  if (engine::MeshCollider* collider = ViewMeshCollider()) collider->SetEnabled(false);
  // The body added at death has to go, or physics would keep moving the view apart from the car.
  if (engine::RigidBody* body = view->object().GetComponent<engine::RigidBody>()) scene().Destroy(*body);
}

}  // namespace game
