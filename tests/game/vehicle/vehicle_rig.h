/*
 * Assembles a complete small scene in the constructor and hands the test raw pointers to its
 * parts. Settings are registered first, then ground, floor, car and wheels are created, and
 * configure runs last with those pointers filled in. Afterwards Run and Frames advance the runtime
 * by the fixed step. The pointers lead into the runtime the rig holds, so they are usable only
 * while the rig lives, and a piece switched off in RigOptions leaves its pointer null.
 */
#pragma once
// Test rig: a 1200 kg car body (box collider, box mesh) on four Wheels over a static floor, in a
// headless runtime with physics stepped at 50 Hz, one step per frame. The vehicle component is
// chosen by the test (VehicleController or CarController); everything is built inside one creation
// batch, so settings written by `configure` are in place when the creation hooks run.
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/mesh.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/wheel_collider.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene.h"
#include "game/core/settings.h"
#include "game/vehicle/ground_detection.h"
#include "game/vehicle/i_car_control.h"
#include "game/vehicle/vehicle_controller.h"
#include "game/vehicle/wheel.h"

namespace game::test {

// The bits of i choose the corner: bit 0 the sign of x, bit 1 of y, bit 2 of z, so corner 5 is
// (+x, -y, +z). The index table relies on this numbering.
inline std::shared_ptr<engine::Mesh> BoxMesh(const engine::Vector3& size, const engine::Vector3& centre = {}) {
  const engine::Vector3 h = size * 0.5f;
  std::vector<engine::Vector3> p;
  for (int i = 0; i < 8; ++i)
    p.push_back(centre + engine::Vector3(i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z));
  // Twelve triangles, two per face, over eight shared corners. Each is ordered so that the cross
  // product of its edges points out of the box: 0, 2, 1 gives -z. Swapping two indices would turn
  // that triangle inwards.
  const std::vector<int> t = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                              2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
  return std::make_shared<engine::Mesh>(p, t);
}

// A driver whose pedals the test sets.
class TestDriver : public engine::Component, public ICarControl {
 public:
  // The defaults are neutral, so a rig with a driver commands nothing until the test writes a
  // field; the getters return whatever is there at the moment of the call.
  float acceleration = 0, brakeReverse = 0, horizontal = 0, pitch = 0;
  bool handBrake = false, boost = false;
  float Acceleration() const override { return acceleration; }
  float BrakeReverse() const override { return brakeReverse; }
  float Horizontal() const override { return horizontal; }
  float Pitch() const override { return pitch; }
  bool HandBrake() const override { return handBrake; }
  bool Boost() const override { return boost; }
};

struct RigOptions {
  engine::Vector3 position{0, 0, 0};  // of the car's origin at rest height above it
  float heading = 0.0f;               // deg about up
  bool withFloor = true;
  bool withCom = true;
  bool withBody = true;
  bool withMesh = true;
  bool withWheels = true;
  bool withDriver = false;
  int aiLayer = 8;
};

template <typename Vehicle>
class VehicleRig {
 public:
  static constexpr float kDt = 0.02f;
  // The order must match the corners and names arrays in the constructor, since these values index
  // wheels and colliders.
  enum { kFrontLeft, kFrontRight, kRearLeft, kRearRight };

  explicit VehicleRig(const RigOptions& o = {}, const std::function<void(VehicleRig&)>& configure = {}) : options(o) {
    runtime.AddSystem(std::make_unique<engine::PhysicsSystem>());
    auto settings = std::make_shared<Settings>();
    settings->GameSettings = std::make_shared<GameSettings>();
    settings->GameSettings->LayerForAiDetection = o.aiLayer;
    settings->ResourcesSettings = std::make_shared<ResourcesSettings>();
    // Added before the car exists, so the vehicle can find its settings when its creation hooks
    // run.
    runtime.resources().Add("Settings", settings);
    this->settings = settings;

    engine::Scene& s = runtime.activeScene();
    // The batch ends when this local goes out of scope, after configure has returned at the bottom
    // of the constructor. Closing it sooner would run the hooks before a test's changes were made.
    engine::Scene::CreationBatch batch(s);
    ground = &s.CreateObject("GroundDetection").AddComponent<GroundDetection>();
    GroundConfig asphalt;
    asphalt.GroundType = GroundType::Asphalt;
    asphalt.WheelStiffness = 1.0f;
    ground->Configs = {asphalt};

    if (o.withFloor) {
      floor = &s.CreateObject("Floor");
      // The floor is 1 m thick, so centring it at -0.5 puts its top at height 0, the level the
      // mount height is reckoned from.
      floor->transform().SetPosition({0, -0.5f, 0});
      floor->AddComponent<engine::BoxCollider>().size = {400, 1, 400};
    }

    car = &s.CreateObject("Car");
    car->transform().SetPositionAndRotation(o.position + engine::Vector3(0, RestMountHeight(), 0),
                                            engine::Quaternion::AngleAxis(o.heading, engine::Vector3::Up()));
    car->AddComponent<engine::BoxCollider>().size = bodySize;
    if (o.withMesh) {
      // The mesh is raised by 0.2 while the collider gets no offset here, which lets a test tell
      // which of the two a measurement came from.
      car->AddComponent<engine::MeshFilter>().mesh = BoxMesh(bodySize, {0, 0.2f, 0});
      bodyRenderer = &car->AddComponent<engine::MeshRenderer>();
    }
    if (o.withBody) {
      body = &car->AddComponent<engine::RigidBody>();
      body->mass = 1200.0f;
    }
    if (o.withDriver) driver = &car->AddComponent<TestDriver>();
    vehicle = &car->AddComponent<Vehicle>();
    vehicle->VehicleName = "Rig";
    if (o.withCom) {
      engine::SceneObject& com = s.CreateObject("COM", &car->transform());
      com.transform().SetLocalPosition({0, -0.2f, 0.1f});
      vehicle->COM = &com.transform();
    }

    if (o.withWheels) {
      const float x = 0.8f, z = 1.3f;
      const engine::Vector3 corners[4] = {{-x, 0, z}, {x, 0, z}, {-x, 0, -z}, {x, 0, -z}};
      const char* names[4] = {"WheelFL", "WheelFR", "WheelRL", "WheelRR"};
      for (int i = 0; i < 4; ++i) {
        engine::SceneObject& w = s.CreateObject(names[i], &car->transform());
        w.transform().SetLocalPosition(corners[i]);
        colliders[static_cast<size_t>(i)] = &w.AddComponent<engine::WheelCollider>();
        Wheel& wheel = w.AddComponent<Wheel>();
        engine::SceneObject& view = s.CreateObject(std::string(names[i]) + "View", &w.transform());
        engine::SceneObject& rim = s.CreateObject("Rim", &view.transform());
        // A rim with a rotation of its own shows whether a restore returns to the starting pose or
        // merely clears it.
        rim.transform().SetLocalRotation(engine::Quaternion::AngleAxis(10.0f, engine::Vector3::Forward()));
        wheel.WheelView = &view.transform();
        wheels[static_cast<size_t>(i)] = &wheel;
        vehicle->Wheels.push_back(&wheel);
      }
      // Steering at the front, drive and handbrake at the rear: tests count on this split when
      // they pick a wheel that should ignore a command.
      wheels[kFrontLeft]->SteerPercent = wheels[kFrontRight]->SteerPercent = 1.0f;
      for (int i : {kRearLeft, kRearRight}) {
        wheels[static_cast<size_t>(i)]->DriveWheel = true;
        wheels[static_cast<size_t>(i)]->HandBrakeWheel = true;
      }
      for (Wheel* w : wheels) w->MaxBrakeTorque = 1500.0f;
    }
    // Runs after the defaults above, so whatever it writes overrides them.
    if (configure) configure(*this);
  }

  // Mount height above the ground at which the springs carry a quarter of the car each.
  static float RestMountHeight() {
    const engine::WheelCollider defaults;
    // Each spring carries 1200 x 9.81 / 4 = 2943 N; a rate of 29430 N/m, for example, would sag
    // 0.1 m. The 1200 must stay equal to the body's mass set in the constructor, or the car starts
    // too high or too low and bounces.
    const float sag = 1200.0f * 9.81f / (4.0f * defaults.suspensionSpring.spring);
    // The spring pushes with no force at its target position, so the sag is added on top of that
    // share of the travel.
    const float compression = defaults.suspensionSpring.targetPosition * defaults.suspensionDistance + sag;
    return defaults.suspensionDistance + defaults.radius - compression;
  }

  void Run(float seconds) {
    // Rounded because a quotient such as 0.6 / 0.02 can land just under 30 in float, and a plain
    // cast would then drop a frame.
    const int frames = static_cast<int>(std::lround(seconds / kDt));
    for (int i = 0; i < frames; ++i) runtime.Frame(kDt);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) runtime.Frame(kDt);
  }

  RigOptions options;
  engine::Vector3 bodySize{1.8f, 0.5f, 4.2f};
  engine::Runtime runtime;
  // The same object that is registered as the resource, so a test can change a setting while the
  // car is running.
  std::shared_ptr<Settings> settings;
  GroundDetection* ground = nullptr;
  engine::SceneObject* floor = nullptr;
  engine::SceneObject* car = nullptr;
  engine::RigidBody* body = nullptr;
  engine::MeshRenderer* bodyRenderer = nullptr;
  TestDriver* driver = nullptr;
  Vehicle* vehicle = nullptr;
  std::array<engine::WheelCollider*, 4> colliders{};
  std::array<Wheel*, 4> wheels{};
};

}  // namespace game::test
