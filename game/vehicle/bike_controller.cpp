/*
 * Balances and drives the two-wheeler on top of the car's own step. Each physics step measures the
 * velocity change, tests it for a crash, compares the present lean with the target lean and writes
 * the result straight into the body's angular velocity. The late frame only poses the handlebar
 * and forks from the wheels. A crash stops the balancing until ResetVehicle clears it, and a
 * missing or dead wheel suspends it too.
 */
#include "game/vehicle/bike_controller.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/wheel_hit.h"
#include "engine/run/time.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "game/vehicle/wheel.h"

namespace game {

using engine::Quaternion;
using engine::Vector3;
namespace math = engine::math;

float BikeController::PresentLean(const Vector3& n, const Vector3& up, const Vector3& forward) {
  // A zero-length normal or up vector has no angle, so it counts as no lean.
  if (std::sqrt(n.sqrMagnitude() * up.sqrMagnitude()) < 1e-15f) return 0.0f;
  const float angle = Vector3::Angle(n, up);
  return Vector3::Dot(Vector3::Cross(n, up), forward) >= 0.0f ? angle : -angle;
}

// With maxLean 40 and the front wheel down, a travel angle of 2.5 deg gives 20 deg and 5 deg or
// more gives 40; with the wheel up, full steering of 1 gives -40.
float BikeController::TargetLean(float maxLean, bool frontGrounded, float velocityAngle, float horizontal) {
  return frontGrounded ? maxLean * math::Clamp(velocityAngle / 5.0f, -1.0f, 1.0f) : -maxLean * horizontal;
}

// The jolt is compared squared, so the default 100 means a change of more than 10 m/s in one step.
// It counts in the air too; the reverse test needs ground contact.
bool BikeController::IsCrash(const BikeConfig& bike, const Vector3& previous, const Vector3& present, bool grounded) {
  return (previous - present).sqrMagnitude() > bike.MaxSqrGForceForCrash ||
         (present.z < -bike.MaxReverseSpeedForCrash && grounded);
}

Wheel* BikeController::FrontWheel() const {
  return Wheels.size() > 0 ? Wheels[0].get() : nullptr;
}
Wheel* BikeController::RearWheel() const {
  return Wheels.size() > 1 ? Wheels[1].get() : nullptr;
}

void BikeController::OnCreate() {
  CarController::OnCreate();
  // These errors do not stop creation; with fewer than two wheels OnStep returns before any
  // balancing.
  if (Wheels.size() < 2) engine::Log::Error("[{0}] BikeController needs a front and a rear wheel", object().name());
  if (Bike.SpeedRollAngle.keys().empty() || Bike.RollAngualrLimit.keys().empty())
    engine::Log::Error("[{0}] BikeController without SpeedRollAngle or RollAngualrLimit curve", object().name());
  // The made pivot takes the fork's place with no rotation of its own, so the fork's local
  // rotation carries the whole swing measured in OnLateFrame.
  if (engine::Transform* fork = RearFork.get(); fork && !RearForkParent) {
    engine::SceneObject& pivot = scene().CreateObject(fork->object().name() + "_Parent", fork->parent());
    pivot.transform().SetLocalPosition(fork->localPosition());
    pivot.transform().SetLocalRotation(Quaternion::Identity());
    fork->SetParent(&pivot.transform(), true);
    RearForkParent = &pivot.transform();
  }
  if (Handlebar) handlebarAwakeRotation_ = Handlebar->localRotation();
  if (FrontFork) frontForkAwakePosition_ = FrontFork->localPosition();
  // Records the arm's built angle relative to the wheel, which OnLateFrame multiplies in so the
  // arm keeps its modelled pose.
  if (const Wheel* rear = RearWheel(); rear && RearFork) {
    const Vector3 d = -RearFork->InverseTransformPoint(rear->transform().position());
    const Vector3 e = Quaternion::LookRotation(d, Vector3::Up()).eulerAngles();
    rearForkAwakeLockRotation_ = Quaternion::Euler(-e.x, e.y, e.z);
  }
}

void BikeController::SetCom(const engine::Transform* marker) {
  if (engine::RigidBody* body = RB(); body && marker) body->SetCenterOfMass(marker->localPosition());
}

void BikeController::OnStep() {
  CarController::OnStep();
  engine::RigidBody* body = RB();
  if (!body) return;
  const float dt = time().deltaTime();
  Vector3 v = transform().InverseTransformDirection(body->velocity());
  // The first step (after creation or a reset) has no velocity of its own to compare with: a bike
  // placed in motion is not a jolt.
  const Vector3 p = measured_ ? prevVelocity_ : v;
  // Stored before the early returns below, so the next step compares with this one even when
  // balancing is skipped.
  prevVelocity_ = v;
  measured_ = true;
  Wheel* front = FrontWheel();
  Wheel* rear = RearWheel();
  if (inCrash_ || !front || !rear || front->IsDead() || rear->IsDead()) return;

  if (IsCrash(Bike, p, v, VehicleIsGrounded())) {
    // Set before the event, so handlers already see InCrash() as true and later steps return above
    // without raising it again. The controls are blocked only after the handlers have run.
    inCrash_ = true;
    OnCrashAction.SafeInvoke();
    SetBlockControl(true);
    // Puts the centre of mass back on its normal marker, since rider lean may have left it
    // shifted.
    SetCom(COM.get());
    return;
  }

  // World up stands in for the ground normal while no wheel touches; otherwise the normals of the
  // grounded wheels are averaged.
  Vector3 n = Vector3::Up();
  if (VehicleIsGrounded()) {
    Vector3 sum;
    int count = 0;
    for (const engine::Ref<Wheel>& w : Wheels)
      if (w && w->IsGrounded()) {
        sum += w->GetHit().normal;
        ++count;
      }
    if (count > 0) n = sum / static_cast<float>(count);
  }
  const float lean = PresentLean(n, transform().up(), transform().forward());
  const float maxLean = Bike.SpeedRollAngle.Evaluate(CurrentSpeed());
  const float target = TargetLean(maxLean, front->IsGrounded(), VelocityAngle(), HorizontalControl());

  if (const ICarControl* control = CarControl.get()) {
    // Yaw gain depends on the front wheel alone, so it also works in a wheelie, while pitch gain
    // below needs the whole vehicle off the ground.
    additionalYawAngular_ = front->IsGrounded() ? 0.0f : Bike.MaxYawAngularInAir * dt * control->Horizontal();
    if (VehicleIsGrounded()) {
      // With the front 0.5 m higher and the default 1 m, h is 0.5: leaning back moves the centre
      // only halfway to the rear marker, while leaning forward still moves it fully to the front
      // one.
      const float h =
          (front->transform().position().y - rear->transform().position().y) / Bike.MaxHeightDiffWheelsForChangeCom;
      const Vector3 normal = COM ? COM->localPosition() : body->centerOfMass();
      if (control->Pitch() > 0.0f && FrontComPosition)
        body->SetCenterOfMass(Vector3::Lerp(FrontComPosition->localPosition(), normal, math::Clamp01(-h)));
      else if (control->Pitch() < 0.0f && RearComPosition)
        body->SetCenterOfMass(Vector3::Lerp(RearComPosition->localPosition(), normal, math::Clamp01(h)));
      else
        body->SetCenterOfMass(normal);
      additionalPitchAngular_ = 0.0f;
    } else {
      additionalPitchAngular_ = Bike.MaxPitchAngularInAir * dt * control->Pitch();
    }
  }

  if (CurrentGear() == -1) {
    // Reversing comes from the body velocity set below; the wheel gets only a tiny backward torque
    // while it stands at exactly zero RPM, and none once it turns.
    rear->SetMotorTorque(rear->RPM() == 0.0f ? -0.001f : 0.0f);
    if (const ICarControl* control = CarControl.get()) {
      const float reverse = -(control->BrakeReverse() * Bike.TargetReverseSpeed);
      // Only the forward component is changed; at 0.02 s a step it moves by at most 0.1 m/s, so
      // reaching 3 m/s takes 30 steps.
      v.z = math::MoveTowards(v.z, reverse, kReversePush * dt);
      body->SetVelocity(transform().TransformDirection(v));
    }
  }

  const Vector3 omega = transform().InverseTransformDirection(body->angularVelocity());
  const float error = target - lean;
  // The curve gives the size of the rate and the error its sign: target 20 and lean 5 read the
  // curve at 15 and roll positively. The rate replaces the body's own roll, while pitch and yaw
  // are kept.
  const float roll = (error >= 0.0f ? 1.0f : -1.0f) * Bike.RollAngualrLimit.Evaluate(std::abs(error));
  const Vector3 w = transform().TransformDirection({omega.x + additionalPitchAngular_, omega.y, roll});

  // A lean of 45 deg shifts both wheels by -0.05 m at the default offset.
  const float offset = -Bike.WheelOffsetInMaxRoll * math::Clamp(lean / 90.0f, -1.0f, 1.0f);
  for (Wheel* wheel : {rear, front}) {
    Vector3 local = wheel->transform().localPosition();
    local.x = offset;
    wheel->transform().SetLocalPosition(local);
  }
  // The yaw gain is added after the change to world axes, so it turns about world up, unlike
  // pitch, which follows the bike's own axis.
  body->SetAngularVelocity({w.x, w.y + additionalYawAngular_, w.z});
}

void BikeController::OnLateFrame() {
  if (!VehicleIsVisible()) return;
  if (engine::Transform* bar = Handlebar.get())
    bar->SetLocalRotation(handlebarAwakeRotation_ * Quaternion::AngleAxis(CurrentSteerAngle(), Vector3::Up()));
  if (const Wheel* front = FrontWheel(); front && !front->IsDead())
    if (engine::Transform* fork = FrontFork.get()) {
      const Vector3 p = front->transform().InverseTransformPoint(front->Position);
      // Covers half the remaining distance each frame, which smooths the suspension's movement.
      fork->SetLocalPosition(Vector3::Lerp(fork->localPosition(), p + frontForkAwakePosition_, 0.5f));
    }
  if (const Wheel* rear = RearWheel(); rear && !rear->IsDead())
    if (engine::Transform* fork = RearFork.get(); fork && RearForkParent) {
      const Vector3 p = RearForkParent->InverseTransformPoint(rear->Position);
      // The sideways part is dropped so the arm swings only up and down, and the direction is
      // negated because it points from the wheel back to the pivot.
      const Quaternion target = rearForkAwakeLockRotation_ * Quaternion::LookRotation({0, -p.y, -p.z}, Vector3::Up());
      fork->SetLocalRotation(Quaternion::Slerp(fork->localRotation(), target, 0.5f));
    }
}

// Undoes what the crash branch of OnStep set, so balancing and the rider's controls resume.
void BikeController::ResetVehicle() {
  CarController::ResetVehicle();
  inCrash_ = false;
  SetBlockControl(false);
  prevVelocity_ = Vector3();
  measured_ = false;
}

}  // namespace game
