/*
 * Runs a trailer's hitch as a small state machine driven by whether a car and a joint are present.
 * ConnectVehicle records the car and builds the joint; OnStep then compares the two references
 * each step and settles any mismatch, so a broken joint, an unhook and a vanished car are all
 * resolved there. While the joint still has free play, WheelCommands shrinks it and lets the
 * wheels roll. OnStep calls it last, so that the wheels follow the hitch state left by that step.
 */
#include "game/vehicle/trailer_controller.h"

#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/physics/configurable_joint.h"
#include "engine/physics/rigid_body.h"
#include "engine/run/time.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "game/feedback/car_lighting.h"
#include "game/vehicle/car_controller.h"
#include "game/vehicle/wheel.h"

namespace game {
namespace {

constexpr float kSamePoint = 1e-10f;  // m²

}  // namespace

void TrailerController::OnCreate() {
  VehicleController::OnCreate();
  if (!TrailerSupportObject) engine::Log::Error("[{0}] trailer without TrailerSupportObject", object().name());
  supportTargetPos_ = DisconnectedSupportPosition;
  if (!CarLighting) CarLighting = GetComponent<game::CarLighting>();
}

// Unhooking does not remove the joint here: the next OnStep finds a joint without a car and
// destroys it. If CreateJoint refuses, the car stays recorded without a joint, and OnStep then
// asks that car to unhook. The previous car's lamps are released before the new chain is made, so
// hooking up to the same car again ends with the chain in place.
void TrailerController::ConnectVehicle(CarController* car) {
  CarController* previous = connectedToCar_.get();
  connectedToCar_ = car;
  hasCar_ = car != nullptr;
  if (previous) ReleaseLights(previous);
  if (car) {
    CreateJoint();
    if (auto* lighting = car->GetComponent<game::CarLighting>()) lighting->SetAdditionalLighting(CarLighting.get());
  }
  supportTargetPos_ = car ? ConnectedSupportPosition : DisconnectedSupportPosition;
}

// A null car is allowed, for a towing car that no longer exists; the trailer's own lamps still go
// out.
void TrailerController::ReleaseLights(CarController* from) {
  if (from)
    if (auto* lighting = from->GetComponent<game::CarLighting>()) lighting->SetAdditionalLighting(nullptr);
  if (game::CarLighting* own = CarLighting.get()) own->SwithOffAllLights();
}

float TrailerController::HitchDistance() const {
  const CarController* car = connectedToCar_.get();
  const engine::Transform* own = TrailerConnectorPosition.get();
  const engine::Transform* theirs = car ? car->TrailerConnectorPosition.get() : nullptr;
  return own && theirs ? (own->position() - theirs->position()).magnitude() : 0.0f;
}

void TrailerController::CreateJoint() {
  CarController* car = connectedToCar_.get();
  if (!car) return;
  engine::RigidBody* carBody = car->RB();
  if (!carBody || !RB() || !TrailerConnectorPosition || !car->TrailerConnectorPosition) {
    engine::Log::Error("[{0}] trailer cannot hitch to {1}: a rigid body or a TrailerConnectorPosition is missing",
                       object().name(), car->object().name());
    return;
  }
  DestroyJoint();  // one joint at a time, even when hooked up again in the step of an unhook

  // The joint's rest pose is built with both bodies aligned.
  const engine::Quaternion rotation = transform().rotation();
  transform().SetRotation(car->transform().rotation());

  auto& joint = object().AddComponent<engine::ConfigurableJoint>();
  joint_ = &joint;
  joint.configuredInWorldSpace = false;
  joint.connectedBody = carBody;
  joint.autoConfigureConnectedAnchor = false;
  // Anchors are expressed in each body's own space, so the car's hitch point, like the trailer's,
  // has to be a direct child of its root.
  joint.connectedAnchor = car->TrailerConnectorPosition->localPosition();
  joint.anchor = TrailerConnectorPosition->localPosition();
  joint.axis = JointConfig.Axis;
  joint.xMotion = JointConfig.XMotion;
  joint.yMotion = JointConfig.YMotion;
  joint.zMotion = JointConfig.ZMotion;
  joint.angularXMotion = JointConfig.AngularXMotion;
  joint.angularYMotion = JointConfig.AngularYMotion;
  joint.angularZMotion = JointConfig.AngularZMotion;
  joint.highAngularXLimit = {JointConfig.HighAngularXLimit};
  joint.lowAngularXLimit = {JointConfig.LowAngularXLimit};
  joint.angularYLimit = {JointConfig.AngularYLimit};
  joint.angularZLimit = {JointConfig.AngularZLimit};

  transform().SetRotation(rotation);

  // Measured after the real rotation is back. The starting limit equals the present gap, so the
  // joint is not stretched when it appears and WheelCommands can close it gradually.
  joint.linearLimit = {HitchDistance()};
  joint.linearLimitSpring = {kLimitSpring, kLimitDamper};
  joint.breakForce = JointConfig.BrakeForce;
  joint.breakTorque = JointConfig.BreakTorque;
  joint.enableCollision = false;  // car and trailer never push each other apart at the hitch
  afterJointCreate_ = true;
  holdTime_ = 0.0f;
}

void TrailerController::DestroyJoint() {
  if (engine::ConfigurableJoint* joint = joint_.get()) scene().Destroy(*joint);
  // Cleared at once, so the rest of the step already sees no joint.
  joint_ = nullptr;
  afterJointCreate_ = false;
}

void TrailerController::OnStep() {
  VehicleController::OnStep();
  const float dt = time().deltaTime();
  MoveSupport(dt);

  CarController* car = connectedToCar_.get();
  if (hasCar_ && !car) {
    // The towing car is gone (destroyed while hooked up): let go as an unhook would.
    engine::Log::Info("[{0}] towing car is gone; the trailer is let go", object().name());
    hasCar_ = false;
    ReleaseLights(nullptr);
    supportTargetPos_ = DisconnectedSupportPosition;
  }

  engine::ConfigurableJoint* joint = joint_.get();
  if (!joint && car) {
    // Broken under load: the car unhooks, as if its driver had asked.
    car->TryConnectDisconnectTrailer();
    // The call can end in ConnectVehicle, so the car is read again before the checks below rely on
    // it.
    car = connectedToCar_.get();
  }
  if (joint && !car) {
    DestroyJoint();
    joint = nullptr;
  }

  // Velocities are zeroed on each step of the hold, so the trailer gathers no speed while the
  // joint draws it in. The hold ends at kHitchMet, but the free play goes on shrinking afterwards
  // until it is 0.
  if (afterJointCreate_ && joint && car) {
    if (engine::RigidBody* body = RB()) {
      body->SetVelocity({});
      body->SetAngularVelocity({});
    }
    holdTime_ += dt;
    if (HitchDistance() < kHitchMet) {
      afterJointCreate_ = false;
    } else if (holdTime_ >= MaxPullInTime) {
      engine::Log::Warning("[{0}] trailer hitch still {1} m from {2}'s after {3} s; the trailer is let go",
                           object().name(), HitchDistance(), car->object().name(), MaxPullInTime);
      afterJointCreate_ = false;
      car->TryConnectDisconnectTrailer();
      car = connectedToCar_.get();
      joint = joint_.get();
    }
  }
  WheelCommands(dt);
}

void TrailerController::MoveSupport(float dt) {
  engine::SceneObject* support = TrailerSupportObject.get();
  if (!support) return;
  engine::Transform& leg = support->transform();
  const engine::Vector3 p = leg.localPosition();
  const engine::Vector3 d = supportTargetPos_ - p;
  if (d.sqrMagnitude() < kSamePoint) return;
  const float step = kSupportSpeed * dt, distance = d.magnitude();
  // Lands exactly on the target when the rest is shorter than one step, so the leg cannot
  // overshoot and swing back.
  leg.SetLocalPosition(distance <= step ? supportTargetPos_ : p + d * (step / distance));
}

void TrailerController::WheelCommands(float dt) {
  float motor = 0.0f, brake = 1.0f;  // free: the parked trailer holds itself
  engine::ConfigurableJoint* joint = joint_.get();
  const CarController* car = connectedToCar_.get();
  if (joint && joint->linearLimit.limit > 0.0f) {
    float& limit = joint->linearLimit.limit;
    // Shrinking by a share alone would never reach 0, hence the cut-off. At ConnectSpeed 2 and dt
    // 0.02 a gap of 0.8 m becomes 0.768 m, then about 0.737 m. This writes straight into the
    // joint, and once it is 0 the wheels follow the car's pedal and gear.
    limit = limit < kPullInDone ? 0.0f : limit - limit * engine::math::Clamp01(ConnectSpeed * dt);
    motor = kRollingTorque;
    brake = 0.0f;
  } else if (car) {
    brake = car->CurrentBrake();
    motor = car->CurrentGear() == 0 ? 0.0f : kRollingTorque;
  }
  for (const engine::Ref<Wheel>& wheel : Wheels)
    if (Wheel* w = wheel.get()) {
      w->SetMotorTorque(motor, true);
      w->SetBrakeTorque(brake);
    }
}

}  // namespace game
