#pragma once
// Test rig: a 1200 kg box car on four WheelColliders (wheelbase 2.6 m, track 1.6 m) on a static box
// floor, optionally tilted, in a headless runtime stepped at 50 Hz.
#include <array>
#include <cmath>
#include <memory>

#include "engine/core/quaternion.h"
#include "engine/core/vector3.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/wheel_collider.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace engine::test {

struct WheelRigOptions {
  float mass = 1200.0f;                // kg
  float wheelbase = 2.6f;              // m
  float track = 1.6f;                  // m
  Vector3 bodySize{1.8f, 0.5f, 4.2f};  // m
  float floorPitch = 0.0f;             // degrees the floor (and the car on it) is tilted about x; negative climbs ahead
  float floorRoll = 0.0f;              // degrees about z
  Vector3 floorPosition;               // a point on the floor's top surface
  Vector3 carOffset;                   // along the floor, from floorPosition
};

class WheelRig {
 public:
  enum Wheel { kFrontLeft, kFrontRight, kRearLeft, kRearRight };
  static constexpr float kDt = 0.02f;

  explicit WheelRig(const WheelRigOptions& o = {}) : options(o) {
    runtime.AddSystem(std::make_unique<PhysicsSystem>());
    Scene& scene = runtime.activeScene();
    const Quaternion tilt = Quaternion::Euler(o.floorPitch, 0.0f, o.floorRoll);
    const Vector3 normal = tilt * Vector3::Up();

    // A strip of 40 m tiles from 60 m behind to 180 m ahead: Bullet's box ray test loses precision
    // with box size (about 0.3 mm at 40 m, 40 mm at 400 m).
    for (int i = -1; i < 5; ++i) {
      SceneObject& tile = scene.CreateObject("Floor");
      tile.transform().SetPositionAndRotation(o.floorPosition + tilt * Vector3(0.0f, -0.5f, 40.0f * i), tilt);
      tile.AddComponent<BoxCollider>().size = Vector3(40.0f, 1.0f, 40.0f);
      if (i == 0) floor = &tile;
    }

    car = &scene.CreateObject("Car");
    car->transform().SetPositionAndRotation(o.floorPosition + tilt * o.carOffset + normal * RestMountHeight(), tilt);
    auto& box = car->AddComponent<BoxCollider>();
    box.size = o.bodySize;
    body = &car->AddComponent<RigidBody>();
    body->mass = o.mass;
    body->angularDrag = 0.0f;

    const float x = 0.5f * o.track, z = 0.5f * o.wheelbase;
    const Vector3 corners[4] = {{-x, 0, z}, {x, 0, z}, {-x, 0, -z}, {x, 0, -z}};
    const char* names[4] = {"WheelFL", "WheelFR", "WheelRL", "WheelRR"};
    for (int i = 0; i < 4; ++i) {
      SceneObject& w = scene.CreateObject(names[i], &car->transform());
      w.transform().SetLocalPosition(corners[i]);
      wheels[i] = &w.AddComponent<WheelCollider>();
    }
  }

  // Mount height above the ground at which the springs carry a quarter of the car each.
  float RestMountHeight() const {
    const WheelCollider defaults;
    const float sag = options.mass * 9.81f / (4.0f * defaults.suspensionSpring.spring);
    const float compression = defaults.suspensionSpring.targetPosition * defaults.suspensionDistance + sag;
    return defaults.suspensionDistance + defaults.radius - compression;
  }

  void Run(float seconds) {
    const int steps = static_cast<int>(std::lround(seconds / kDt));
    for (int i = 0; i < steps; ++i) runtime.Frame(kDt);
  }

  template <typename F>
  void ForEachWheel(F&& f) {
    for (WheelCollider* w : wheels) f(*w);
  }
  void SetBrake(float torque) {
    ForEachWheel([&](WheelCollider& w) { w.brakeTorque = torque; });
  }

  Vector3 position() const { return body->position(); }
  Vector3 forward() const { return body->rotation() * Vector3::Forward(); }
  // Speed along the car's forward axis (m/s).
  float forwardSpeed() const { return Vector3::Dot(body->velocity(), forward()); }
  // Middle of the rear axle on the ground plane of the mounts.
  Vector3 rearAxle() const { return body->position() + body->rotation() * Vector3(0, 0, -0.5f * options.wheelbase); }

  WheelRigOptions options;
  Runtime runtime;
  SceneObject* floor = nullptr;  // the tile the car starts on
  SceneObject* car = nullptr;
  RigidBody* body = nullptr;
  std::array<WheelCollider*, 4> wheels{};
};

}  // namespace engine::test
