#include "engine/physics/wheel_collider.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace engine {

namespace detail {

// The wheels of one world, stepped by a single BeforeStep hook. The world owns the group, so the
// group dies with the world; wheels only hold weak pointers to it.
//
// Wheels step in the order they registered, vehicle by vehicle: a vehicle comes in where its first
// wheel registered, its wheels in their own order. Never in address order, which differs from run to
// run and would change the order forces add up in, and so the drive.
struct WheelGroup {
  PhysicsWorld* world = nullptr;
  int hookId = 0;
  std::vector<WheelCollider*> wheels;  // in registration order, regrouped by body when dirty
  bool dirty = false;

  static std::shared_ptr<WheelGroup> Of(PhysicsWorld& world);

  // Gathers each body's wheels behind the first one, keeping registration order otherwise.
  void GroupByBody() {
    std::vector<WheelCollider*> grouped;
    grouped.reserve(wheels.size());
    for (size_t i = 0; i < wheels.size(); ++i) {
      const RigidBody* body = wheels[i]->body_.get();
      bool seen = false;
      for (size_t k = 0; k < i && !seen; ++k) seen = wheels[k]->body_.get() == body;
      if (seen) continue;
      for (size_t k = i; k < wheels.size(); ++k)
        if (wheels[k]->body_.get() == body) grouped.push_back(wheels[k]);
    }
    wheels = std::move(grouped);
  }

  void Step(float dt) {
    for (WheelCollider* w : wheels)
      if (w->IsLive()) w->ResolveBody();
    if (dirty) {
      GroupByBody();
      dirty = false;
    }
    // Each run of wheels on one body is a vehicle; its live wheels share the body's mass.
    for (size_t i = 0; i < wheels.size();) {
      const RigidBody* body = wheels[i]->body_.get();
      size_t end = i;
      int live = 0;
      for (; end < wheels.size() && wheels[end]->body_.get() == body; ++end) live += wheels[end]->IsLive() ? 1 : 0;
      for (size_t k = i; k < end; ++k)
        if (wheels[k]->IsLive()) wheels[k]->Step(*world, dt, live);
      i = end;
    }
  }
};

std::shared_ptr<WheelGroup> WheelGroup::Of(PhysicsWorld& world) {
  std::shared_ptr<WheelGroup>& group = world.wheelGroup();
  if (group) return group;
  group = std::make_shared<WheelGroup>();
  group->world = &world;
  // The hook holds the group only while it steps, as a wheel leaving mid-step may let it go.
  group->hookId =
      world.AddStepHook(StepPhase::BeforeStep, [weak = std::weak_ptr<WheelGroup>(group)](PhysicsWorld&, float dt) {
        if (auto stepped = weak.lock()) stepped->Step(dt);
      });
  return group;
}

}  // namespace detail

namespace {

constexpr float kMinRadius = 0.01f;  // m

// Mass a push along `d` at `point` moves on `body` (kg): 1 / (1/m + (r x d) . I^-1 (r x d)).
float EffectiveMass(const RigidBody& body, const Vector3& point, const Vector3& d) {
  const Vector3 moments = body.inertiaTensor();
  if (!(moments.x > 0.0f && moments.y > 0.0f && moments.z > 0.0f)) return body.mass;
  const Quaternion axes = body.transform().rotation() * body.inertiaTensorRotation();
  const Vector3 u = Quaternion::Inverse(axes) * Vector3::Cross(point - body.worldCenterOfMass(), d);
  const float turn = u.x * u.x / moments.x + u.y * u.y / moments.y + u.z * u.z / moments.z;
  return 1.0f / (1.0f / body.mass + turn);
}

// What a push along the ground at the patch moves (kg), the smaller of rolling and sideways, shared
// alike by the body's wheels.
float MovedMass(const RigidBody& body, const Vector3& point, const WheelFrame& frame, int wheelsOnBody) {
  if (!(body.mass > 0.0f)) return 0.0f;
  const float moved = std::min(EffectiveMass(body, point, frame.forward), EffectiveMass(body, point, frame.sideways));
  return moved / static_cast<float>(std::max(wheelsOnBody, 1));
}

}  // namespace

WheelCollider::WheelCollider() = default;
WheelCollider::~WheelCollider() {
  Unregister();
}

void WheelCollider::OnEnable() {
  model_.Reset();
  grounded_ = false;
  compression_ = 0.0f;
  body_ = object().GetComponentInParent<RigidBody>();
  Register();
}

void WheelCollider::OnDisable() {
  Unregister();
  grounded_ = false;
}

void WheelCollider::OnDestroy() {
  Unregister();
}

void WheelCollider::Register() {
  PhysicsWorld* world = PhysicsSystem::WorldOf(scene());
  if (!world) return;  // the world logs the missing system
  std::shared_ptr<detail::WheelGroup> group = group_.lock();
  if (group && group->world == world) return;
  Unregister();
  group = detail::WheelGroup::Of(*world);
  // A wheel joining a vehicle takes the vehicle's sub-step setting.
  if (!substepsConfigured_) {
    for (const WheelCollider* other : group->wheels)
      if (other->substepsConfigured_ && other->body_.get() == body_.get() && body_.get()) {
        substeps_ = other->substeps_;
        substepsConfigured_ = true;
        break;
      }
  }
  group->wheels.push_back(this);
  group->dirty = true;
  group_ = group;
}

void WheelCollider::Unregister() {
  std::shared_ptr<detail::WheelGroup> group = group_.lock();  // keeps it alive while its hook goes
  group_.reset();
  if (!group) return;
  std::erase(group->wheels, this);
  if (group->wheels.empty()) {
    group->world->RemoveHook(group->hookId);
    group->world->wheelGroup().reset();
  }
}

RigidBody* WheelCollider::ResolveBody() {
  RigidBody* body = body_.get();
  if (body) return body;
  // The body may have been added after the wheel, or replaced.
  body = object().GetComponentInParent<RigidBody>();
  if (body) {
    body_ = body;
    if (auto group = group_.lock()) group->dirty = true;
  } else if (!warnedNoBody_) {
    warnedNoBody_ = true;
    Log::Warning("WheelCollider '{0}': no RigidBody on its object or above; the wheel does nothing", name());
  }
  return body;
}

void WheelCollider::CheckSettings() {
  const bool ok = forwardFriction.IsValid() && sidewaysFriction.IsValid() && radius >= kMinRadius && mass > 0.0f &&
                  suspensionDistance >= 0.0f && suspensionSpring.spring >= 0.0f && suspensionSpring.damper >= 0.0f &&
                  std::isfinite(motorTorque) && std::isfinite(brakeTorque) && brakeTorque >= 0.0f &&
                  std::isfinite(steerAngle) && forwardGrip >= 0.0f && sidewaysGrip >= 0.0f && rollingResistance >= 0.0f;
  if (ok) {
    warnedSettings_ = false;
  } else if (!warnedSettings_) {
    warnedSettings_ = true;
    Log::Error(
        "WheelCollider '{0}': bad settings (radius {1} m, mass {2} kg, suspension {3} m, spring {4}, damper {5}, "
        "brake {6} N m, a negative grip or rolling resistance, or a friction curve with negative or unordered "
        "values); using safe fallbacks",
        name(), radius, mass, suspensionDistance, suspensionSpring.spring, suspensionSpring.damper, brakeTorque);
  }
}

WheelModelSettings WheelCollider::ModelSettings() const {
  WheelModelSettings s;
  s.radius = std::max(radius, kMinRadius);
  s.mass = mass;
  s.suspensionDistance = std::max(suspensionDistance, 0.0f);
  s.suspensionSpring = suspensionSpring;
  s.forwardFriction = forwardFriction;
  s.sidewaysFriction = sidewaysFriction;
  return s;
}

void WheelCollider::Step(PhysicsWorld& world, float dt, int wheelsOnBody) {
  RigidBody* body = body_.get();
  if (!body || !body->isInWorld()) {
    grounded_ = false;
    return;
  }
  CheckSettings();
  const WheelModelSettings settings = ModelSettings();
  const WheelDrive drive{motorTorque, brakeTorque};
  const Quaternion bodyRotation = body->transform().rotation();
  const Vector3 up = bodyRotation * Vector3::Up();
  const Vector3 mount = transform().TransformPoint(center);
  const float reach = settings.suspensionDistance + settings.radius;

  const auto ground = world.Raycast(mount, -up, reach, kDefaultRaycastLayers, QueryTriggers::Ignore, body);
  if (!ground) {
    grounded_ = false;
    compression_ = 0.0f;
    model_.StepAirborne(settings, drive, dt);
    return;
  }

  compression_ = reach - ground->distance;
  Vector3 patchVelocity = body->GetPointVelocity(ground->point);
  if (ground->rigidbody) patchVelocity -= ground->rigidbody->GetPointVelocity(ground->point);
  WheelContact contact;
  contact.compression = compression_;
  contact.compressionRate = -Vector3::Dot(patchVelocity, ground->normal);

  const WheelFrame frame = ComputeWheelFrame(bodyRotation * Vector3::Forward(), up, steerAngle, ground->normal);
  contact.forwardSpeed = Vector3::Dot(patchVelocity, frame.forward);
  contact.sidewaysSpeed = Vector3::Dot(patchVelocity, frame.sideways);
  contact.patchMass = body->mass / static_cast<float>(std::max(wheelsOnBody, 1));
  contact.movedMass = MovedMass(*body, ground->point, frame, wheelsOnBody);
  contact.forwardGrip = forwardGrip;
  contact.sidewaysGrip = sidewaysGrip;
  contact.rollingResistance = rollingResistance;

  const float speed = body->velocity().magnitude();
  const int substeps = speed < substeps_.speedThreshold ? substeps_.below : substeps_.above;
  const WheelForces forces = model_.StepGrounded(settings, contact, drive, dt, substeps);

  const Vector3 force =
      ground->normal * forces.suspension + frame.forward * forces.forward + frame.sideways * forces.sideways;
  const Vector3 at = ground->point + up * forceAppPointDistance;
  body->AddForceAtPosition(force, at);
  if (ground->rigidbody) ground->rigidbody->AddForceAtPosition(-force, ground->point);

  grounded_ = true;
  hit_.point = ground->point;
  hit_.normal = ground->normal;
  hit_.forwardDir = frame.forward;
  hit_.sidewaysDir = frame.sideways;
  hit_.force = forces.suspension;
  hit_.forwardSlip = forces.forwardSlip;
  hit_.sidewaysSlip = forces.sidewaysSlip;
  hit_.collider = ground->collider;
}

bool WheelCollider::GetGroundHit(WheelHit& hit) const {
  if (!grounded_) return false;
  hit = hit_;
  return true;
}

float WheelCollider::suspensionCompression() const {
  return grounded_ ? std::clamp(compression_, 0.0f, std::max(suspensionDistance, 0.0f)) : 0.0f;
}

void WheelCollider::GetWorldPose(Vector3& position, Quaternion& rotation) const {
  const RigidBody* body = body_.get();
  const Quaternion bodyRotation = body ? body->transform().rotation() : transform().rotation();
  const Vector3 down = bodyRotation * Vector3::Down();
  position = transform().TransformPoint(center) + down * (std::max(suspensionDistance, 0.0f) - suspensionCompression());
  rotation = bodyRotation * Quaternion::AngleAxis(steerAngle, Vector3::Up()) *
             Quaternion::AngleAxis(model_.spinAngle(), Vector3::Right());
}

void WheelCollider::ConfigureVehicleSubsteps(float speedThreshold, int stepsBelowThreshold, int stepsAboveThreshold) {
  if (!(speedThreshold >= 0.0f) || stepsBelowThreshold < 1 || stepsAboveThreshold < 1) {
    Log::Error("ConfigureVehicleSubsteps({0}, {1}, {2}): the threshold must be >= 0 m/s and the steps >= 1",
               speedThreshold, stepsBelowThreshold, stepsAboveThreshold);
  }
  Substeps s;
  if (speedThreshold >= 0.0f) s.speedThreshold = speedThreshold;  // NaN and negatives keep the default
  s.below = std::max(stepsBelowThreshold, 1);
  s.above = std::max(stepsAboveThreshold, 1);
  substeps_ = s;
  substepsConfigured_ = true;
  RigidBody* body = body_.get();
  if (!body) body = object().GetComponentInParent<RigidBody>(true);
  if (!body) return;
  for (WheelCollider* wheel : body->object().GetComponentsInChildren<WheelCollider>(true)) {
    if (wheel->body_.get() != body && wheel->object().GetComponentInParent<RigidBody>(true) != body) continue;
    wheel->substeps_ = s;
    wheel->substepsConfigured_ = true;
  }
}

}  // namespace engine
