// Rigid bodies: forces and their modes, kinematic motion, constraints, mass distribution, sleeping.
#include "engine/physics/rigid_body.h"

#include <gtest/gtest.h>

#include "physics_fixture.h"

namespace engine {
namespace {

using testing::kStep;
using testing::PhysicsTest;

// Steps a small physics world and compares what bodies do with results worked out by hand. A
// typical test builds boxes through the fixture's helpers, runs a step with the new body in place,
// applies one input such as a force or a velocity, then steps again and reads the outcome. Inputs
// only show up after a step, so the order of set, step and check matters. Results are read from
// the body and from the object's Transform, which must agree.
class PhysicsRigidBodyTest : public PhysicsTest {
 protected:
  // GoogleTest builds a new fixture for each test, so this runs before every test body. Tests that
  // need falling or resting contact set gravity again themselves; elsewhere a body's motion comes
  // from the test's own input.
  PhysicsRigidBodyTest() { world().gravity = Vector3::Zero(); }
};

TEST_F(PhysicsRigidBodyTest, ForceModesChangeVelocityAsTheirUnitsSay) {
  // With a step of 0.02 s, the Force row expects 100 / 4 * 0.02 = 0.5 m/s and both Acceleration
  // rows expect 2 m/s. Modes that ignore mass appear with two masses, so a stray division by mass
  // would fail one of them.
  struct Case {
    ForceMode mode;
    float mass;
    float push;
    float expectedSpeed;  // after one step
  };
  const Case cases[] = {
      {ForceMode::Impulse, 4.0f, 4.0f, 1.0f},         // m * 1 N s gives 1 m/s
      {ForceMode::VelocityChange, 4.0f, 1.0f, 1.0f},  // ignores mass
      {ForceMode::VelocityChange, 50.0f, 1.0f, 1.0f},
      {ForceMode::Force, 4.0f, 100.0f, 100.0f / 4.0f * kStep},  // F / m * dt
      {ForceMode::Acceleration, 4.0f, 100.0f, 100.0f * kStep},  // a * dt, whatever the mass
      {ForceMode::Acceleration, 50.0f, 100.0f, 100.0f * kStep},
  };
  for (const Case& c : cases) {
    RigidBody& rb = DynamicBox("Box", {0, 0, 0}, Vector3::One(), c.mass);
    rb.angularDrag = 0;
    Step();  // in the world
    rb.AddForce({c.push, 0, 0}, c.mode);
    Step();
    EXPECT_NEAR(rb.velocity().x, c.expectedSpeed, 1e-4f) << static_cast<int>(c.mode) << " mass " << c.mass;
    Step();
    EXPECT_NEAR(rb.velocity().x, c.expectedSpeed, 1e-4f) << "applied once, not again in the next step";
    // Every case puts its box at the origin, so the old one has to go first or the two would
    // overlap and contact could disturb the measured speed. The reference rb must not be used
    // after this.
    scene().Destroy(rb.object());
    Step();
  }
}

TEST_F(PhysicsRigidBodyTest, OffCentreForceSpinsTheRightWay) {
  RigidBody& rb = DynamicBox("Box", {0, 0, 0});
  // Angular drag would eat into the spin, which is compared closely with -0.5 / (1/6) = -3 rad/s
  // below.
  rb.angularDrag = 0;
  Step();
  // Pushing the right-hand side (+x) forward (+z) turns the box's forward toward -x: a negative
  // (anticlockwise seen from above) turn about +y in this left-handed world.
  rb.AddForceAtPosition({0, 0, 1}, {0.5f, 0, 0}, ForceMode::Impulse);
  Step();
  EXPECT_NEAR(rb.velocity().z, 1.0f, 1e-3f);
  EXPECT_NEAR(rb.angularVelocity().y, -0.5f / (1.0f / 6), 1e-2f) << "r x J / I of a unit cube";
  EXPECT_NEAR(rb.angularVelocity().x, 0, 1e-4f);
  Step(5);
  const Vector3 forward = rb.rotation() * Vector3::Forward();
  EXPECT_LT(forward.x, -0.05f);
  // Both vectors have unit length, so a dot product within 1e-5 of 1 on either side means the same
  // direction.
  EXPECT_LT(Vector3::Dot(rb.transform().forward(), forward), 1.0f + 1e-5f);
  EXPECT_GT(Vector3::Dot(rb.transform().forward(), forward), 1.0f - 1e-5f) << "Transform matches the body";
  // Velocity of the material at the pushed edge: faster than the centre.
  EXPECT_GT(rb.GetPointVelocity(rb.transform().TransformPoint({0.5f, 0, 0})).z, rb.velocity().z);
}

// Rotations reach Bullet component-wise; the left-handed reading must survive the trip.
TEST_F(PhysicsRigidBodyTest, RotatedBodyKeepsItsForward) {
  RigidBody& rb = DynamicBox("Plank", {0, 0, 0}, {0.5f, 0.5f, 4.0f});
  rb.transform().SetRotation(Quaternion::AngleAxis(90, Vector3::Up()));  // forward turns to +x
  Step(3);
  EXPECT_NEAR((rb.rotation() * Vector3::Forward()).x, 1.0f, 1e-4f);
  // The ray tells the two orientations apart: turned, the 4 m side reaches x = -2; unturned, the
  // 0.5 m side would be hit at x = -0.25.
  auto hit = world().Raycast({-10, 0, 0}, Vector3::Right(), 20);
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->point.x, -2.0f, 1e-3f) << "the long side lies along x";
  rb.SetAngularVelocity({0, 1, 0});  // positive about up: clockwise seen from above
  // Five steps at 1 rad/s give 0.1 rad, about 5.7 degrees, so the 5 degree bound leaves little
  // room for damping.
  Step(5);
  EXPECT_GT(Vector3::SignedAngle(Vector3::Right(), rb.transform().forward(), Vector3::Up()), 5.0f);
}

TEST_F(PhysicsRigidBodyTest, ExplosionPushesAwayAndTheUpwardsModifierLifts) {
  RigidBody& flat = DynamicBox("Flat", {3, 0, 0});
  RigidBody& lifted = DynamicBox("Lifted", {-3, 0, 0});
  RigidBody& beyond = DynamicBox("Beyond", {0, 0, 20});
  Step();
  // Flat's centre is 3 m away, giving 10 * (1 - 0.3) = 7 m/s for a mass of 1. Beyond is 20 m away,
  // outside the 10 m radius, and must stay exactly at rest.
  for (RigidBody* rb : {&flat, &beyond}) rb->AddExplosionForce(10, {0, 0, 0}, 10, 0, ForceMode::Impulse);
  lifted.AddExplosionForce(10, {0, 0, 0}, 10, 3, ForceMode::Impulse);
  Step();
  EXPECT_GT(flat.velocity().x, 0);
  EXPECT_NEAR(flat.velocity().y, 0, 1e-4f);
  EXPECT_NEAR(flat.velocity().magnitude(), 10 * (1 - 3.0f / 10), 1e-3f) << "linear falloff over the radius";
  EXPECT_LT(lifted.velocity().x, 0);
  EXPECT_GT(lifted.velocity().y, 0.5f * -lifted.velocity().x);
  EXPECT_EQ(beyond.velocity(), Vector3::Zero());
}

TEST_F(PhysicsRigidBodyTest, KinematicMovePositionPushesADynamicBox) {
  world().gravity = {0, -9.81f, 0};
  Floor();
  SceneObject& pusherObject = StaticBox("Pusher", {-2, 0.5f, 0}, {1, 1, 1});
  RigidBody& pusher = pusherObject.AddComponent<RigidBody>();
  pusher.isKinematic = true;
  RigidBody& box = DynamicBox("Box", {0, 0.5f, 0});
  Step(5);
  for (int i = 0; i < 50; ++i) {
    // The target is taken from the current position each time, so the moves add up: 50 * 0.04 m
    // carries the pusher from x = -2 to 0. Its front face then stands at 0.5, which puts the
    // centre of the unit box ahead of it near x = 1.
    pusher.MovePosition(pusher.position() + Vector3(2.0f * kStep, 0, 0));
    Step();
  }
  EXPECT_NEAR(pusher.transform().position().x, 0.0f, 1e-3f) << "moved 2 m in 1 s";
  EXPECT_NEAR(pusher.velocity().x, 2.0f, 0.05f);
  EXPECT_GT(box.transform().position().x, 0.9f) << "pushed ahead of the pusher";
  EXPECT_EQ(pusher.transform().position().y, 0.5f) << "never pushed back";
}

TEST_F(PhysicsRigidBodyTest, FrozenAxesHold) {
  world().gravity = {0, -9.81f, 0};
  Floor();
  RigidBody& box = DynamicBox("Box", {0, 2, 0});
  box.constraints = RigidbodyConstraints::kFreezeRotation | RigidbodyConstraints::kFreezePositionX;
  Step();
  // Applied off centre and with an x part, this would both spin the box and shift it along x if
  // the constraints did not hold.
  box.AddForceAtPosition({10, 0, 10}, box.position() + Vector3(0.5f, 0.5f, 0), ForceMode::Impulse);
  box.SetAngularVelocity({3, 3, 3});
  // 1.2 s is enough to land: the 1.5 m drop to a resting height of 0.5 takes about 0.55 s.
  Step(60);
  EXPECT_TRUE(SameRotation(box.rotation(), Quaternion::Identity()));
  EXPECT_NEAR(box.transform().position().x, 0, 1e-4f);
  EXPECT_GT(box.transform().position().z, 1.0f) << "free axes still move";
  EXPECT_NEAR(box.transform().position().y, 0.5f, 0.02f);
}

TEST_F(PhysicsRigidBodyTest, VelocityWrittenInOnStepIsIntegratedInThatStep) {
  // Sets the velocity from inside the step callback, once per raised flag. If it took effect only
  // a step later, z would still be 0 at the check instead of 5 * 0.02 = 0.1.
  struct Launcher : Component {
    RigidBody* body = nullptr;
    bool fire = false;
    void OnStep() override {
      if (fire) body->SetVelocity({0, 0, 5}), fire = false;
    }
  };
  RigidBody& rb = DynamicBox("Box", {0, 0, 0});
  Launcher& l = rb.object().AddComponent<Launcher>();
  l.body = &rb;
  Step();
  l.fire = true;
  Step();
  EXPECT_NEAR(rb.transform().position().z, 5 * kStep, 1e-4f);
}

TEST_F(PhysicsRigidBodyTest, CentreOfMassAndInertiaFollowTheColliders) {
  RigidBody& rb = DynamicBox("Rod", {0, 0, 0}, {0.2f, 0.2f, 2.0f}, 3.0f);
  Step();
  const Vector3 moments = rb.inertiaTensor();
  // Solid box moments, m * (a^2 + b^2) / 12: 0.02 about the long axis and 1.01 across it.
  const float along = 3.0f * (0.2f * 0.2f + 0.2f * 0.2f) / 12, across = 3.0f * (0.2f * 0.2f + 2 * 2) / 12;
  Vector3 sorted = moments;
  // Taking the smallest and largest moment keeps this independent of the order of the principal
  // axes; the world tensor below ties them to z and x.
  EXPECT_NEAR(std::min({sorted.x, sorted.y, sorted.z}), along, along * 0.3f);
  EXPECT_NEAR(std::max({sorted.x, sorted.y, sorted.z}), across, across * 0.05f);
  const Matrix4x4 world = rb.worldInertiaTensor();
  EXPECT_NEAR(world(2, 2), along, along * 0.3f) << "the rod lies along z";
  EXPECT_NEAR(world(0, 0), across, across * 0.05f);

  // A shifted centre of mass: a push through it does not spin, one through the origin does.
  rb.SetCenterOfMass({0, 0, 0.5f});
  Step();
  EXPECT_NEAR(rb.worldCenterOfMass().z, 0.5f, 1e-4f);
  EXPECT_NEAR(rb.transform().position().z, 0.0f, 1e-4f) << "the object stays where it was";
  rb.AddForceAtPosition({1, 0, 0}, {0, 0, 0.5f}, ForceMode::Impulse);
  Step();
  EXPECT_NEAR(rb.angularVelocity().magnitude(), 0, 1e-4f);
  // The first push left the rod drifting along x, so the origin is read afresh. It lies 0.5 m from
  // the centre of mass, which gives the push its lever arm.
  rb.AddForceAtPosition({1, 0, 0}, rb.transform().position(), ForceMode::Impulse);
  Step();
  EXPECT_GT(rb.angularVelocity().magnitude(), 0.1f);
}

TEST_F(PhysicsRigidBodyTest, BodiesComeAndGoAtRunTimeAndNestedBodiesAreTheirOwn) {
  world().gravity = {0, -9.81f, 0};
  SceneObject& parent = scene().CreateObject("Parent");
  parent.transform().SetPosition({0, 10, 0});
  parent.AddComponent<BoxCollider>();
  Step(10);
  EXPECT_EQ(parent.transform().position().y, 10.0f) << "a collider alone is static";
  RigidBody& rb = parent.AddComponent<RigidBody>();
  SceneObject& child = scene().CreateObject("Child", &parent.transform());
  child.transform().SetLocalPosition({3, 0, 0});
  child.AddComponent<SphereCollider>();
  RigidBody& childBody = child.AddComponent<RigidBody>();
  // Without gravity of its own, the child could only sink by being dragged along with its falling
  // parent.
  childBody.useGravity = false;
  Step(10);
  // Free fall over 0.2 s is 0.196 m. The tolerance absorbs the error of integrating in steps,
  // which makes the drop slightly different.
  EXPECT_NEAR(parent.transform().position().y, 10.0f - 0.5f * 9.81f * 0.2f * 0.2f, 0.05f);
  EXPECT_NEAR(childBody.position().y, 10.0f, 1e-3f) << "the child floats on its own";
  EXPECT_EQ(child.GetComponent<Collider>()->attachedRigidbody(), &childBody);
  // Destroys only the component; the parent object and its collider stay. The step after it comes
  // before y is sampled, so the exact comparison covers only the time without a body.
  scene().Destroy(rb);
  Step();
  const float y = parent.transform().position().y;
  Step(10);
  EXPECT_EQ(parent.transform().position().y, y) << "static again once its body is gone";
  EXPECT_NEAR(childBody.position().y, 10.0f, 1e-3f);
}

TEST_F(PhysicsRigidBodyTest, SleepAndWakeUp) {
  RigidBody& rb = DynamicBox("Box", {0, 0, 0});
  Step();
  // This speed must not outlive the sleep: if it did, the push after waking would make 2 m/s and
  // the box would end at 0.04 instead of 0.02.
  rb.SetVelocity({1, 0, 0});
  rb.Sleep();
  EXPECT_TRUE(rb.IsSleeping());
  Step(5);
  EXPECT_EQ(rb.transform().position().x, 0.0f);
  rb.WakeUp();
  rb.AddForce({1, 0, 0}, ForceMode::VelocityChange);
  Step();
  EXPECT_FALSE(rb.IsSleeping());
  EXPECT_NEAR(rb.transform().position().x, kStep, 1e-4f);
}

TEST_F(PhysicsRigidBodyTest, DragDampsPerSecond) {
  RigidBody& rb = DynamicBox("Box", {0, 0, 0});
  rb.drag = 2.0f;
  Step();
  rb.SetVelocity({10, 0, 0});
  Step(50);
  // v *= 1 / (1 + drag * dt) per step, for 1 s: ~ e^-2.
  EXPECT_NEAR(rb.velocity().x, 10.0f * std::pow(1.0f / (1.0f + 2.0f * kStep / 2), 100), 1e-3f);
  EXPECT_NEAR(rb.velocity().x, 10.0f * std::exp(-2.0f), 0.05f);
}

}  // namespace
}  // namespace engine
