/*
 * Checks the aerodynamic part at three levels: the force formula alone, its push on a moving body,
 * and its behaviour with no vehicle to act on. The formula test calls LocalForce with plain speeds
 * and needs no runtime. The body test compares a measured change of velocity with force x step /
 * mass, and the last test reads the captured log.
 */
#include "game/vehicle/aerodynamic_force.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigid_body.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene.h"
#include "game/vehicle/vehicle_controller.h"

namespace game {
namespace {

using engine::Vector3;

// The force is the full value times speed / 100, held at the full value above that: 25 m/s gives a
// quarter of -1000 N, and 160 m/s gives no more than 100 does.
TEST(AerodynamicForce, GrowsLinearlyWithSpeedAndIsFullFromMaxSpeed) {
  struct Case {
    float speed;     // m/s
    float expected;  // N along the part's up axis with the defaults
  };
  const Case cases[] = {{0, 0}, {25, -250}, {50, -500}, {100, -1000}, {160, -1000}};
  AerodynamicForce aero;
  for (const Case& c : cases) {
    const Vector3 f = aero.LocalForce(c.speed);
    EXPECT_NEAR(f.y, c.expected, 1e-3f) << c.speed << " m/s";
    EXPECT_EQ(f.z, 0.0f) << "no forward force by default";
  }
  // Half of the top speed gives half of -300 N; the minus sign points it backwards along the
  // part's forward axis.
  aero.MaxForvardForce = -300.0f;  // a drag chute
  EXPECT_NEAR(aero.LocalForce(50.0f).z, -150.0f, 1e-3f);
}

// A body in free flight without gravity at 50 m/s: a wing tilted 30 deg about the flight direction
// presses it along its own down axis with half the force, and nothing else changes its momentum.
TEST(AerodynamicForce, PushesTheVehicleBodyAlongThePartsAxes) {
  engine::Runtime runtime;
  runtime.AddSystem(std::make_unique<engine::PhysicsSystem>());
  engine::Scene& s = runtime.activeScene();
  engine::RigidBody* body = nullptr;
  engine::Transform* wingTransform = nullptr;
  {
    // The scope closes the batch before the first frame, when collider, body, controller and wing
    // are all in place.
    engine::Scene::CreationBatch batch(s);
    engine::SceneObject& car = s.CreateObject("Car");
    car.AddComponent<engine::BoxCollider>().size = {1.8f, 0.5f, 4.0f};
    body = &car.AddComponent<engine::RigidBody>();
    body->mass = 1000.0f;
    body->useGravity = false;
    car.AddComponent<VehicleController>();
    engine::SceneObject& wing = s.CreateObject("Wing", &car.transform());
    wing.transform().SetLocalRotation(engine::Quaternion::AngleAxis(30.0f, Vector3::Forward()));
    wing.AddComponent<AerodynamicForce>();
    wingTransform = &wing.transform();
  }
  runtime.Frame(0.02f);
  body->SetVelocity({0, 0, 50});
  // Any spin would turn the wing during the step and bend the direction of the force away from the
  // expected one.
  body->SetAngularVelocity({});
  const float dt = 0.02f;
  runtime.Frame(dt);  // the vehicle measures 50 m/s
  const Vector3 before = body->velocity();
  runtime.Frame(dt);
  const Vector3 dv = body->velocity() - before;
  // 500 N on 1000 kg for 0.02 s is 0.01 m/s. The 30 deg tilt splits it into 0.005 m/s sideways and
  // about 0.0087 m/s down, both well above the tolerance.
  const Vector3 expected = wingTransform->rotation() * Vector3(0, -500.0f, 0) * (dt / 1000.0f);
  EXPECT_NEAR(dv.x, expected.x, 1e-3f);
  EXPECT_NEAR(dv.y, expected.y, 1e-3f);
  EXPECT_NEAR(dv.z, 0.0f, 1e-3f);
}

// The whole list of errors is compared after two frames, so a message repeated on the second frame
// would fail too. The test holds on to the object and not the component, which is gone by the end.
TEST(AerodynamicForce, WithoutAVehicleSaysSoAndGoes) {
  engine::LogCapture log;
  engine::Runtime runtime;
  runtime.AddSystem(std::make_unique<engine::PhysicsSystem>());
  engine::Scene& s = runtime.activeScene();
  engine::SceneObject& loose = s.CreateObject("Loose");
  loose.AddComponent<AerodynamicForce>();
  runtime.Frame(0.02f);
  runtime.Frame(0.02f);
  EXPECT_EQ(log.Texts(engine::LogLevel::Error), std::vector<std::string>{"VehicleController not found"});
  EXPECT_EQ(loose.GetComponent<AerodynamicForce>(), nullptr) << "the component removes itself";
}

}  // namespace
}  // namespace game
