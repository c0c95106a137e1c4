// Joints against the physics they should produce: spring sag, hinge angles, limits, springs,
// breaking, collision between connected bodies, per-step retuning and clean removal.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/physics/configurable_joint.h"
#include "engine/physics/hinge_joint.h"
#include "physics_fixture.h"

namespace engine {
namespace {

using testing::ContactLog;
using testing::kStep;
using testing::PhysicsTest;

constexpr float kG = 9.81f;

struct BreakLog : Component {
  int breaks = 0;
  float force = 0;
  void OnJointBreak(float f) override {
    ++breaks;
    force = f;
  }
};

class JointTest : public PhysicsTest {
 protected:
  // A 1 x 2 x 0.1 m door whose left edge hangs on a vertical hinge to the world.
  HingeJoint& Door(float mass = 20.0f, const Vector3& at = {0.5f, 2, 0}) {
    door = &DynamicBox("Door", at, {1, 2, 0.1f}, mass);
    HingeJoint& h = door->object().AddComponent<HingeJoint>();
    h.anchor = {-0.5f, 0, 0};
    h.axis = Vector3::Up();
    return h;
  }
  // Hangs a box from the world by its top face, sliding only along y.
  ConfigurableJoint& Hanging(float mass, const Vector3& at = {0, 5, 0}) {
    box = &DynamicBox("Box", at, Vector3::One(), mass);
    ConfigurableJoint& j = box->object().AddComponent<ConfigurableJoint>();
    j.anchor = {0, 0.5f, 0};
    j.xMotion = j.zMotion = ConfigurableJointMotion::Locked;
    j.angularXMotion = j.angularYMotion = j.angularZMotion = ConfigurableJointMotion::Locked;
    j.yMotion = ConfigurableJointMotion::Limited;
    return j;
  }

  // Sets the door turning about its hinge (its centre moving with it, so the hinge takes no jolt).
  void Spin(float radiansPerSecond) {
    const Vector3 w(0, radiansPerSecond, 0);
    door->SetAngularVelocity(w);
    door->SetVelocity(Vector3::Cross(w, door->worldCenterOfMass() - Vector3(0, door->position().y, 0)));
  }

  RigidBody* door = nullptr;
  RigidBody* box = nullptr;
};

// ---- Configurable joint ----

TEST_F(JointTest, SoftLinearLimitSagsByWeightOverStiffness) {
  struct Case {
    float mass, stiffness;
  };
  const Case cases[] = {{5, 1000}, {20, 5000}, {50, 4000}, {200, 40000}};
  for (const Case& c : cases) {
    ConfigurableJoint& j = Hanging(c.mass);
    j.linearLimit.limit = 0;
    j.linearLimitSpring.spring = c.stiffness;
    j.linearLimitSpring.damper = 1.4f * std::sqrt(c.stiffness * c.mass);  // 0.7 of critical
    const float start = box->position().y;
    Step(150);
    const float sag = start - box->position().y;
    const float expected = c.mass * kG / c.stiffness;
    EXPECT_NEAR(sag, expected, 0.02f * expected) << "m " << c.mass << " k " << c.stiffness;
    EXPECT_NEAR(j.linearOffset().y, -expected, 0.02f * expected);
    EXPECT_NEAR(j.currentForce().y, c.mass * kG, 0.02f * c.mass * kG) << "the joint carries the weight";
    EXPECT_NEAR(box->position().x, 0.0f, 1e-4f) << "locked axes hold";
    scene().Destroy(box->object());
    Step();
  }
}

TEST_F(JointTest, LinearLimitRetunedEveryStepWithoutRebuilding) {
  ConfigurableJoint& j = Hanging(10);
  j.linearLimit.limit = 0.5f;
  Step(60);
  EXPECT_NEAR(box->position().y, 4.5f, 0.02f) << "falls to the hard limit";
  const Vector3 builtAnchor = j.connectedAnchor;
  // Shortened: a rebuild would take the hanging pose as the new rest pose and leave the box there.
  j.linearLimit.limit = 0.1f;
  Step(30);
  EXPECT_NEAR(box->position().y, 4.9f, 0.02f);
  EXPECT_TRUE(ExactlyEqual(j.connectedAnchor, builtAnchor));
  // Softened at once: a 2000 N/m spring past the 0.1 m limit.
  j.linearLimitSpring = {2000, 2.8f * std::sqrt(2000.0f * 10.0f)};
  Step(100);
  EXPECT_NEAR(box->position().y, 4.9f - 10 * kG / 2000, 0.005f);
}

// The joint frame follows this body's rotation at build time: a body turned 90 degrees about y
// slides along its own x axis, which is world -z.
TEST_F(JointTest, ConfigurableFrameFollowsTheBodyRotationAtBuild) {
  world().gravity = Vector3::Zero();
  box = &DynamicBox("Slider", {0, 1, 0}, Vector3::One(), 1);
  box->SetRotation(Quaternion::AngleAxis(90, Vector3::Up()));
  ConfigurableJoint& j = box->object().AddComponent<ConfigurableJoint>();
  j.yMotion = j.zMotion = ConfigurableJointMotion::Locked;
  j.angularYMotion = j.angularZMotion = ConfigurableJointMotion::Locked;
  j.angularXMotion = ConfigurableJointMotion::Free;
  Step();
  const Vector3 localX = Quaternion::AngleAxis(90, Vector3::Up()) * Vector3::Right();
  ASSERT_NEAR(localX.z, -1.0f, 1e-5f);
  box->SetVelocity({1, 0, -1});  // half of it along the free axis
  box->SetAngularVelocity(localX * 2.0f);
  Step(25);
  EXPECT_NEAR(box->position().x, 0.0f, 1e-3f) << "world x is locked";
  EXPECT_NEAR(box->position().z, -0.5f, 0.02f) << "1 m/s along local x for 0.5 s";
  EXPECT_NEAR(j.linearOffset().x, 0.5f, 0.02f);
  EXPECT_NEAR(j.angles().x, 2.0f * 0.5f * math::kRad2Deg, 3.0f) << "positive turn about the axis, engine sense";
  EXPECT_NEAR(j.angles().y, 0.0f, 0.5f);
}

TEST_F(JointTest, HitchWithExplicitAnchorsPullsTheTrailerToTheCar) {
  world().gravity = Vector3::Zero();
  RigidBody& car = DynamicBox("Car", {0, 1, 0}, {2, 1, 4}, 1500);
  car.constraints = RigidbodyConstraints::kFreezeRotation | RigidbodyConstraints::kFreezePositionY;
  RigidBody& trailer = DynamicBox("Trailer", {0, 1, -4.5f}, {2, 1, 3}, 300);
  ConfigurableJoint& hitch = trailer.object().AddComponent<ConfigurableJoint>();
  hitch.connectedBody = &car;
  hitch.autoConfigureConnectedAnchor = false;
  hitch.anchor = {0, 0, 2.0f};            // trailer's drawbar, 0.5 m short of the ball
  hitch.connectedAnchor = {0, 0, -2.0f};  // the car's tow ball
  hitch.xMotion = hitch.yMotion = hitch.zMotion = ConfigurableJointMotion::Locked;
  Step(30);
  EXPECT_LT(Vector3::Distance(hitch.worldAnchor(), hitch.connectedWorldAnchor()), 0.01f);
  EXPECT_NEAR(hitch.worldAnchor().z, car.position().z - 2.0f, 0.01f);
  // The car drives off: the trailer follows at the ball.
  for (int i = 0; i < 50; ++i) {
    car.SetVelocity({0, 0, 5});
    Step();
  }
  EXPECT_LT(Vector3::Distance(hitch.worldAnchor(), hitch.connectedWorldAnchor()), 0.02f);
  EXPECT_NEAR(trailer.position().z, car.position().z - 4.0f, 0.05f);
}

// ---- Hinge ----

// The angle reads the engine's rotation sense: the door's turn about the axis is AngleAxis(angle, axis).
TEST_F(JointTest, HingeAngleAndVelocityMatchTheDoorsTurn) {
  HingeJoint& h = Door();
  Step();
  ASSERT_TRUE(h.isBuilt());
  EXPECT_NEAR(h.angle(), 0.0f, 1e-3f);
  Spin(2);
  Step(10);
  EXPECT_GT(h.angle(), 5.0f);
  EXPECT_LT(Quaternion::Angle(door->rotation(), Quaternion::AngleAxis(h.angle(), Vector3::Up())), 0.5f);
  EXPECT_NEAR(h.velocity(), door->angularVelocity().y * math::kRad2Deg, 0.5f);
  EXPECT_NEAR(Vector3::Distance(h.worldAnchor(), {0, 2, 0}), 0.0f, 0.01f) << "the hinge stays put";
}

TEST_F(JointTest, HingeLimitsStopAHardSwing) {
  struct Case {
    bool useLimits;
    float spin;  // rad/s about the axis
    float stop;  // degrees the swing must end at
  };
  const Case cases[] = {
      {true, 5, 60},    // swung open hard against the stop
      {true, -5, -30},  // the other way against min
      {true, 12, 60},   // harder still
      {false, 5, 0},    // no limits: swings far past
  };
  for (const Case& c : cases) {
    HingeJoint& h = Door();
    h.useLimits = c.useLimits;
    h.limits = {-30, 60, 0};
    Step();
    Spin(c.spin);
    float furthest = 0;
    int peakStep = 0;
    for (int i = 0; i < 40; ++i) {
      Step();
      if (std::abs(h.angle()) > std::abs(furthest)) furthest = h.angle(), peakStep = i;
    }
    if (c.useLimits) {
      // One Bullet sub-step of travel past the stop at most, then pushed back onto it.
      const float slack = std::abs(c.spin) * 0.01f * math::kRad2Deg + 1.0f;
      EXPECT_LT(std::abs(furthest) - std::abs(c.stop), slack) << "spin " << c.spin;
      EXPECT_LT(peakStep, 39) << "spin " << c.spin << ": it did stop";
      EXPECT_NEAR(h.angle(), c.stop, 0.15f * std::abs(c.stop)) << "spin " << c.spin << ": still near the stop";
    } else {
      EXPECT_GT(std::abs(h.angle()), 100.0f);
    }
    scene().Destroy(door->object());
    Step();
  }
}

TEST_F(JointTest, HingeSpringReturnsTheDoorToItsTarget) {
  struct Case {
    float mass, spring, damper, target;
  };
  const Case cases[] = {
      {20, 200, 40, 0},
      {20, 200, 40, 30},
      {20, 500, 60, -45},
      {2, 5000, 10, 40},  // far too stiff for an explicit spring on a light door
  };
  for (const Case& c : cases) {
    HingeJoint& h = Door(c.mass);
    h.useSpring = true;
    h.spring = {c.spring, c.damper, c.target};
    Step();
    Spin(3);
    float worst = 0;
    for (int i = 0; i < 200; ++i) {
      Step();
      worst = std::max(worst, std::abs(h.angle()));
    }
    EXPECT_NEAR(h.angle(), c.target, 1.0f) << "k " << c.spring;
    EXPECT_LT(std::abs(h.velocity()), 1.0f);
    EXPECT_LT(worst, 180.0f) << "stable";
    scene().Destroy(door->object());
    Step();
  }
}

TEST_F(JointTest, HingeSpringWorksAgainstALimit) {
  HingeJoint& h = Door();
  h.useLimits = true;
  h.limits = {0, 20, 0};
  h.useSpring = true;
  h.spring = {300, 50, 80};  // pulls past the stop
  Step(100);
  EXPECT_NEAR(h.angle(), 20.0f, 1.5f);
}

// Break thresholds: force on the body and the bending moment about the anchor, which for a door
// hanging on a vertical hinge is m g times its half width (the torque about its centre is zero).
TEST_F(JointTest, HingeBreaksOnlyWhenForceOrTorqueIsExceeded) {
  struct Case {
    const char* what;
    float breakForce, breakTorque;
    float kick;   // N s outward along the door, from the hinge
    float twist;  // N m s bending the door about the hinge's z, felt in the first sub-step only
    bool breaks;
  };
  const float weight = 20 * kG, moment = weight * 0.5f;
  const Case cases[] = {
      {"hangs still under its weight", 2 * weight, math::kInfinity, 0, 0, false},
      {"kick of 3x breakForce x step", 2 * weight, math::kInfinity, 3 * 2 * weight * kStep, 0, true},
      {"kick of a third of it", 2 * weight, math::kInfinity, 2 * weight * kStep / 3, 0, false},
      {"bending moment above breakTorque", math::kInfinity, 0.8f * moment, 0, 0, true},
      {"bending moment below breakTorque", math::kInfinity, 1.25f * moment, 0, 0, false},
      {"bending kick above breakTorque", math::kInfinity, 3 * moment, 0, 10 * 3 * moment * kStep, true},
  };
  for (const Case& c : cases) {
    HingeJoint& h = Door();
    h.breakForce = c.breakForce;
    h.breakTorque = c.breakTorque;
    BreakLog& log = door->object().AddComponent<BreakLog>();
    Step(25);
    if (c.kick > 0 || c.twist > 0) {
      door->AddForce({c.kick, 0, 0}, ForceMode::Impulse);
      door->AddTorque({0, 0, c.twist}, ForceMode::Impulse);
      Step(3);
    }
    Step(25);
    SceneObject& o = door->object();
    if (c.breaks) {
      EXPECT_EQ(log.breaks, 1) << c.what;
      EXPECT_EQ(o.GetComponent<HingeJoint>(), nullptr) << c.what << ": the joint is destroyed";
      EXPECT_LT(door->position().y, 1.5f) << c.what << ": the door fell";
      if (c.kick > 0) {
        EXPECT_GE(log.force, c.breakForce) << c.what;
      }
    } else {
      EXPECT_EQ(log.breaks, 0) << c.what;
      ASSERT_EQ(o.GetComponent<HingeJoint>(), &h) << c.what;
      EXPECT_TRUE(h.isBuilt());
      EXPECT_NEAR(door->position().y, 2.0f, 0.01f) << c.what;
      EXPECT_NEAR(h.currentForce().magnitude(), weight, 0.02f * weight) << c.what;
      EXPECT_NEAR(h.currentTorque().magnitude(), moment, 0.03f * moment) << c.what;
    }
    scene().Destroy(o);
    Step();
  }
}

TEST_F(JointTest, ConnectedBodiesCollideOnlyWithEnableCollision) {
  for (bool collide : {false, true}) {
    RigidBody& frame = DynamicBox("Frame", {0, 3, 0}, {1, 1, 1}, 100);
    frame.isKinematic = true;
    // Overlapping the frame by 0.2 m, hinged to it at the shared edge.
    RigidBody& flap = DynamicBox("Flap", {0.8f, 3, 0}, {1, 1, 1}, 5);
    ContactLog& log = flap.object().AddComponent<ContactLog>();
    HingeJoint& h = flap.object().AddComponent<HingeJoint>();
    h.connectedBody = &frame;
    h.anchor = {-0.5f, 0.5f, 0};
    h.axis = Vector3::Forward();
    h.enableCollision = collide;
    Step(20);
    EXPECT_EQ(log.Count("begin") > 0, collide) << "enableCollision " << collide;
    scene().Destroy(frame.object());
    scene().Destroy(flap.object());
    Step();
  }
}

// ---- Life ----

TEST_F(JointTest, JointLeavesCleanlyWhateverIsDestroyedOrDisabled) {
  enum What { ConnectedObject, ConnectedBody, OwnBody, JointItself, OwnObject, DisableConnected };
  struct Case {
    What what;
    const char* name;
  };
  const Case cases[] = {
      {ConnectedObject, "connected object destroyed"},
      {ConnectedBody, "connected RigidBody destroyed"},
      {OwnBody, "own RigidBody destroyed"},
      {JointItself, "joint destroyed"},
      {OwnObject, "own object destroyed"},
      {DisableConnected, "connected body disabled and back"},
  };
  for (const Case& c : cases) {
    LogCapture quiet;
    RigidBody& frame = DynamicBox("Frame", {0, 5, 0}, {1, 1, 1}, 50);
    frame.useGravity = false;
    frame.constraints = RigidbodyConstraints::kFreezeAll;
    HingeJoint& h = Door(20, {0.5f, 3, 0});
    h.connectedBody = &frame;
    h.anchor = {-0.5f, 1.0f, 0};  // top corner, under the frame
    Step(5);
    ASSERT_TRUE(h.isBuilt()) << c.name;
    switch (c.what) {
      case ConnectedObject:
        scene().Destroy(frame.object());
        break;
      case ConnectedBody:
        scene().Destroy(frame);
        break;
      case OwnBody:
        scene().Destroy(*door);
        break;
      case JointItself:
        scene().Destroy(h);
        break;
      case OwnObject:
        scene().Destroy(door->object());
        break;
      case DisableConnected:
        frame.SetEnabled(false);
        break;
    }
    Step(25);
    if (c.what == ConnectedObject || c.what == ConnectedBody || c.what == DisableConnected) {
      EXPECT_FALSE(h.isBuilt()) << c.name;
      EXPECT_LT(door->position().y, 2.5f) << c.name << ": nothing holds the door";
    }
    if (c.what == DisableConnected) {
      frame.SetEnabled(true);
      Step();
      EXPECT_TRUE(h.isBuilt()) << c.name << ": rebuilt when the body is back";
    }
    if (c.what == ConnectedObject || c.what == ConnectedBody) {
      Step(5);
      EXPECT_FALSE(h.isBuilt()) << c.name << ": does not fall back to the world";
    }
    for (SceneObject* o : scene().roots()) scene().Destroy(*o);
    Step();
  }
}

TEST_F(JointTest, JointFollowsItsObjectToAnotherScene) {
  for (bool disableAtOnce : {false, true}) {
    HingeJoint& h = Door();
    Step(5);
    ASSERT_TRUE(h.isBuilt());
    SceneObject& o = door->object();
    rt.KeepAcrossLoads(o);
    if (disableAtOnce) h.SetEnabled(false);  // before the old world steps again
    Step(10);
    EXPECT_EQ(door->world(), PhysicsSystem::WorldOf(rt.persistentScene()));
    EXPECT_EQ(h.isBuilt(), !disableAtOnce);
    if (!disableAtOnce) {
      EXPECT_NEAR(door->position().y, 2.0f, 0.01f) << "still hangs";
    }
    rt.persistentScene().Destroy(o);
    Step();
  }
}

TEST_F(JointTest, JointWithoutABodyLogsOnceAndWaits) {
  LogCapture cap;
  SceneObject& o = scene().CreateObject("Loose");
  HingeJoint& h = o.AddComponent<HingeJoint>();
  Step(5);
  EXPECT_FALSE(h.isBuilt());
  EXPECT_EQ(cap.Count(LogLevel::Error), 1);
  EXPECT_TRUE(cap.Contains(LogLevel::Error, "needs a RigidBody"));
  o.AddComponent<BoxCollider>();
  o.AddComponent<RigidBody>();
  Step();
  EXPECT_TRUE(h.isBuilt());
}

TEST_F(JointTest, ReenabledJointIsBuiltAgainFromThePoseOfThatMoment) {
  HingeJoint& h = Door();
  Step(2);
  h.SetEnabled(false);
  EXPECT_FALSE(h.isBuilt());
  door->SetPosition({5, 2, 0});
  Step(30);
  EXPECT_LT(door->position().y, 1.0f) << "free while disabled";
  door->SetPosition({5, 2, 0});
  door->SetVelocity({});
  h.SetEnabled(true);
  Step(20);
  EXPECT_TRUE(h.isBuilt());
  EXPECT_NEAR(door->position().y, 2.0f, 0.01f);
  EXPECT_NEAR(h.connectedAnchor.x, 4.5f, 1e-3f) << "auto-configured again at the new place";
}

}  // namespace
}  // namespace engine
