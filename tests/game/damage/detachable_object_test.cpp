/*
 * Takes one panel on a simulated car through its life: fixed, worn by damage, loose on a hinge
 * with a body of its own, torn off and restored. Build assembles the car, its optional components
 * and the panel in one creation batch; Frames then steps the runtime, and the tests read the
 * results through the fixture's pointers. The panel is set up on its first frame, so the tests run
 * at least one frame before SetDamageForce. Loops that build several cars destroy the car and run
 * a frame before the next one, since the cars are built at the same place in the same scene.
 */
#include "game/damage/detachable_object.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "../vehicle/vehicle_rig.h"
#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/hinge_joint.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene.h"
#include "game/core/settings.h"
#include "game/damage/damage_data.h"
#include "game/damage/damageable_object.h"
#include "game/damage/vehicle_damage_controller.h"
#include "game/vehicle/vehicle_controller.h"

namespace game {
namespace {

using engine::Quaternion;
using engine::Vector3;

constexpr float kDt = 0.02f;  // one physics step per frame
const Vector3 kCarSize{1.8f, 0.5f, 4.2f};
const Vector3 kCarStart{0, 5, 0};

// Holds the car at a set velocity; added before the vehicle so the vehicle measures it the same step.
class Cruise : public engine::Component {
 public:
  Vector3 velocity;
  // Written again in each step, so the pull of a loose panel cannot add up to a change of speed
  // during a timed drive.
  void OnStep() override {
    if (auto* rb = GetComponent<engine::RigidBody>()) rb->SetVelocity(velocity);
  }
};

// Optional components for Build to put on the car. None is on by default, so most of the panel's
// behaviour is tested with just a car body.
struct CarParts {
  bool damageController = false;
  bool vehicle = false;
  bool cruise = false;
};

// Where the panel sits: straight on the car, or below a holder object with a pose of its own.
struct Mount {
  const char* what = "on the car";
  // The car is 1.8 m wide and the panel 0.1 m thick, so x = -0.95 puts the panel flush against the
  // left side at -0.9.
  Vector3 position{-0.95f, 0, 0.3f};
  Quaternion rotation = Quaternion::Identity();
  bool holder = false;
  Vector3 holderPosition;
  Quaternion holderRotation = Quaternion::Identity();
};

// A vertical door hinge at the panel's front edge, opening outwards up to 70 degrees.
PartJoint DoorHinge() {
  PartJoint j;
  // In the panel's local space: the panel is 1 m long in z, so 0.5 is its front end.
  j.hingeAnchor = {0, 0, 0.5f};
  j.hingeAxis = {0, 1, 0};
  j.useLimits = true;
  j.minLimit = -70;
  j.maxLimit = 0;
  return j;
}

// A car body floating without gravity (1200 kg, box collider and mesh) with one panel below it
// (box collider 0.1 x 0.5 x 1 m, gravity on once loose).
class DetachTest : public ::testing::Test {
 protected:
  DetachTest() {
    rt.AddSystem(std::make_unique<engine::PhysicsSystem>());
    auto settings = std::make_shared<Settings>();
    settings->GameSettings = std::make_shared<GameSettings>();
    settings->ResourcesSettings = std::make_shared<ResourcesSettings>();
    // Registered before a test builds its car, so code that looks the settings up by this name
    // finds these default ones.
    rt.resources().Add(B::kSettingsName, settings);
  }

  // Everything is built in one creation batch: `configure` runs before any creation hook.
  DetachableObject& Build(const std::function<void(DetachableObject&)>& configure = {}, const CarParts& parts = {},
                          const Mount& mount = {}) {
    engine::Scene& s = rt.activeScene();
    // The batch ends as Build returns, so the creation hooks see the finished tree. The panel's
    // own set-up still waits for the first frame.
    engine::Scene::CreationBatch batch(s);
    car = &s.CreateObject("Car");
    car->transform().SetPosition(kCarStart);
    car->AddComponent<engine::BoxCollider>().size = kCarSize;
    car->AddComponent<engine::MeshFilter>().mesh = test::BoxMesh(kCarSize);
    car->AddComponent<engine::MeshRenderer>();
    body = &car->AddComponent<engine::RigidBody>();
    body->mass = 1200;
    body->useGravity = false;
    if (parts.cruise) cruise = &car->AddComponent<Cruise>();
    if (parts.vehicle) {
      vehicle = &car->AddComponent<VehicleController>();
      vehicle->COM = &s.CreateObject("COM", &car->transform()).transform();
    }
    if (parts.damageController) damage = &car->AddComponent<VehicleDamageController>();

    engine::Transform* parent = &car->transform();
    // With a holder the panel's parent is not the car, so the panel's local pose is no longer its
    // pose in car space.
    if (mount.holder) {
      engine::SceneObject& h = s.CreateObject("Side", parent);
      h.transform().SetLocalPosition(mount.holderPosition);
      h.transform().SetLocalRotation(mount.holderRotation);
      parent = &h.transform();
    }
    panelObject = &s.CreateObject("Door", parent);
    panelObject->transform().SetLocalPosition(mount.position);
    panelObject->transform().SetLocalRotation(mount.rotation);
    panelCollider = &panelObject->AddComponent<engine::BoxCollider>();
    panelCollider->size = {0.1f, 0.5f, 1.0f};
    panel = &panelObject->AddComponent<DetachableObject>();
    // Runs last, so a test can overwrite the panel's defaults and hang child objects below it
    // while the batch is still open.
    if (configure) configure(*panel);
    return *panel;
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) rt.Frame(kDt);
  }
  // Null while the panel is fixed, since it gets a body as it comes loose; the tests use this as a
  // sign of the state.
  engine::RigidBody* PanelBody() const { return panelObject->GetComponent<engine::RigidBody>(); }
  // The body a ray from the car's left side meets at the door.
  engine::RigidBody* BodyHitAtTheDoor() {
    const Vector3 door = panelObject->transform().position();
    // Starts 2 m left of the door and reaches 1 m past its centre. A miss and another collider in
    // the way both give nullptr. For a fixed panel the result is the car's body, for a loose one
    // the panel's own.
    auto hit = engine::Physics::Of(rt.activeScene())->Raycast(door + Vector3(-2, 0, 0), Vector3::Right(), 3.0f);
    if (!hit || hit->collider != panelCollider) return nullptr;
    return hit->rigidbody;
  }
  // The hinge point the panel was mounted at, in world space.
  Vector3 HingeMount(const PartJoint& j) const { return panelObject->transform().TransformPoint(j.hingeAnchor); }

  engine::Runtime rt;
  engine::SceneObject* car = nullptr;
  engine::RigidBody* body = nullptr;
  // This and the next two pointers stay null until a Build asks for the component. A later Build
  // without it leaves the old pointer in place, so read them only for parts the current car was
  // given.
  Cruise* cruise = nullptr;
  VehicleController* vehicle = nullptr;
  VehicleDamageController* damage = nullptr;
  engine::SceneObject* panelObject = nullptr;
  engine::BoxCollider* panelCollider = nullptr;
  DetachableObject* panel = nullptr;
};

// ---- Wear ----

TEST_F(DetachTest, DamageWearsThePanelLooseAsItsReserveSays) {
  struct Case {
    const char* what;
    float looseForce;
    bool useLoseHealth;
    std::vector<float> hits;
    int looseAfter;  // index of the hit that loosens it; -1: never
  };
  // LooseForce is the size of the reserve when UseLoseHealth is set: 0.6 + 0.6 = 1.2 uses up 1.
  // Otherwise it is a threshold for a single hit, so any number of 0.6 hits does nothing. A
  // negative value rules out loosening by damage in both modes.
  const Case cases[] = {
      {"reserve: two hits of 0.6 add up", 1, true, {0.6f, 0.6f}, 1},
      {"reserve: one hit using it up exactly", 1, true, {1.0f}, 0},
      {"single hit: 0.6 twice never", 1, false, {0.6f, 0.6f, 0.6f}, -1},
      {"single hit: 1.0 does", 1, false, {0.6f, 1.0f}, 1},
      {"never by damage, reserve", -1, true, {5, 50, 500}, -1},
      {"never by damage, single hit", -1, false, {500}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DetachableObject& p = Build([&](DetachableObject& d) {
      d.LooseForce = c.looseForce;
      d.UseLoseHealth = c.useLoseHealth;
      d.Joints = {DoorHinge()};
    });
    Frames(1);
    for (size_t i = 0; i < c.hits.size(); ++i) {
      p.SetDamageForce(c.hits[i]);
      // Stays true for the hits after the loosening one, so the loop also checks that further
      // damage does not fix the panel again.
      const bool loose = c.looseAfter >= 0 && static_cast<int>(i) >= c.looseAfter;
      EXPECT_EQ(p.IsLoose(), loose) << "after hit " << i;
      EXPECT_EQ(PanelBody() != nullptr, loose) << "after hit " << i;
    }
    const float health = p.LooseHealth();
    p.SetDamageForce(0.3f);
    EXPECT_EQ(p.LooseHealth(), health) << "nothing more is counted once loose or when damage cannot loosen it";
    rt.activeScene().Destroy(*car);
    Frames(1);
  }
}

// A re-tuned car: a worn panel keeps the share of its reserve it has left, a hanging one's hinge takes
// the new break force.
TEST_F(DetachTest, RetuningAPanelScalesItsReserveAndReachesItsHinge) {
  DetachableObject& p = Build([](DetachableObject& d) {
    d.LooseForce = 10.0f;
    d.Joints = {DoorHinge()};
  });
  Frames(1);
  p.SetDamageForce(4.0f);
  ASSERT_FLOAT_EQ(p.LooseHealth(), 6.0f);
  // The arguments are mass, loose force and break force. The hit left 6 of 10, so the new reserve
  // of 20 holds 12.
  p.Retune(15.0f, 20.0f, 900.0f);
  EXPECT_FLOAT_EQ(p.LooseHealth(), 12.0f) << "60 % of the reserve left, of the new one";
  EXPECT_EQ(p.Mass, 15.0f);
  // Exactly the scaled reserve. Had the re-tune refilled it to 20, the panel would still be fixed
  // after this hit.
  p.SetDamageForce(12.0f);
  ASSERT_TRUE(p.IsLoose());
  ASSERT_TRUE(p.Hinge());
  p.Retune(15.0f, 20.0f, 3000.0f);
  EXPECT_EQ(p.Hinge()->breakForce, 3000.0f);
  p.RestoreObject();
  EXPECT_FLOAT_EQ(p.LooseHealth(), 20.0f) << "a restore refills the new reserve";
}

TEST_F(DetachTest, LooseForceZeroHangsLooseFromTheStartAndAgainAfterEveryRestore) {
  DetachableObject& p = Build([](DetachableObject& d) {
    // Zero means loose without any damage, unlike a negative value, which means that damage cannot
    // loosen the panel.
    d.LooseForce = 0;
    d.Joints = {DoorHinge()};
  });
  EXPECT_FALSE(p.IsLoose()) << "set up on the first frame";
  Frames(1);
  ASSERT_TRUE(p.IsLoose());
  ASSERT_NE(p.Hinge(), nullptr);
  engine::RigidBody* own = PanelBody();
  ASSERT_NE(own, nullptr);
  Frames(10);
  EXPECT_FALSE(p.IsDetached());

  // Kept for comparing addresses only: the restore replaces the hinge, so this pointer must not be
  // followed afterwards.
  engine::HingeJoint* first = p.Hinge();
  p.RestoreObject();
  EXPECT_TRUE(p.IsLoose()) << "loose again at once";
  ASSERT_NE(p.Hinge(), nullptr);
  EXPECT_NE(p.Hinge(), first) << "a new hinge from the restored pose";
  EXPECT_EQ(PanelBody(), own) << "an always-loose panel keeps its body";
  Frames(20);
  EXPECT_TRUE(p.IsLoose());
  EXPECT_FALSE(p.IsDetached());
  EXPECT_TRUE(p.Hinge()->isBuilt());
}

// ---- Coming loose ----

TEST_F(DetachTest, ALoosePanelGetsItsOwnBodyMovingWithTheCar) {
  DetachableObject& p = Build([](DetachableObject& d) {
    d.Mass = 3;
    d.Drag = 0.2f;
    d.AngularDrag = 0.7f;
    d.Joints = {DoorHinge()};
  });
  Frames(1);
  EXPECT_EQ(BodyHitAtTheDoor(), body) << "a fixed panel is part of the car body";
  const Vector3 v{0, 0, 10}, w{0, 1, 0};
  // Both a speed and a spin, so that a panel given just the car's linear velocity would fail the
  // checks below.
  body->SetVelocity(v);
  body->SetAngularVelocity(w);
  Frames(1);

  p.SetDamageForce(1);
  engine::RigidBody* rb = PanelBody();
  ASSERT_NE(rb, nullptr);
  EXPECT_EQ(rb->mass, 3.0f);
  EXPECT_EQ(rb->drag, 0.2f);
  EXPECT_EQ(rb->angularDrag, 0.7f);
  // The panel's mass moves from the car to its own body: 1200 - 3 = 1197, so the total stays the
  // same.
  EXPECT_FLOAT_EQ(body->mass, 1197.0f);
  const Vector3 at = panelObject->transform().position();
  // The velocity of a point on a rigid body is v + w x r, with r measured from the centre of mass.
  // The door is about 1 m away from it, so a spin of 1 rad/s adds about 1 m/s; the check for more
  // than 0.5 below relies on that.
  const Vector3 expected = body->velocity() + Vector3::Cross(body->angularVelocity(), at - body->worldCenterOfMass());
  EXPECT_LT(Vector3::Distance(rb->velocity(), expected), 1e-3f) << "the car's velocity at the panel";
  EXPECT_GT(Vector3::Distance(rb->velocity(), v), 0.5f) << "the spin counts too";
  EXPECT_LT(Vector3::Distance(rb->angularVelocity(), w), 1e-3f);

  Frames(1);
  EXPECT_EQ(BodyHitAtTheDoor(), rb) << "the car body's compound gave up the panel's collider";
  EXPECT_EQ(panelCollider->attachedRigidbody(), rb);
}

TEST_F(DetachTest, TakingThePanelsMassOffNeverLeavesTheCarBelowAFloor) {
  struct Case {
    float carMass, panelMass, expected;
    bool warns;
  };
  // The floor is 5 % of the car's mass, 0.5 for a 10 kg car. Taking off 9.5 just reaches it and is
  // silent; 10 - 10 = 0 and 10 - 20 = -10 are raised to the floor with a warning.
  const Case cases[] = {
      {1200, 3, 1197, false},
      {10, 9.5f, 0.5f, false},  // exactly 5 % left
      {10, 20, 0.5f, true},
      {10, 10, 0.5f, true},
  };
  for (const Case& c : cases) {
    // A new capture for each case, so the count below covers this car alone.
    engine::LogCapture cap;
    DetachableObject& p = Build([&](DetachableObject& d) { d.Mass = c.panelMass; });
    // Build sets 1200, so the mass of the case has to be written afterwards, before the panel
    // comes loose and takes its share.
    body->mass = c.carMass;
    Frames(1);
    p.SetDamageForce(1);
    EXPECT_FLOAT_EQ(body->mass, c.expected) << c.carMass << " - " << c.panelMass;
    EXPECT_EQ(cap.Contains(engine::LogLevel::Warning, "[Door] DetachableObject: Mass"), c.warns)
        << c.carMass << " - " << c.panelMass;
    EXPECT_EQ(cap.Count(engine::LogLevel::Warning), c.warns ? 1 : 0);
    rt.activeScene().Destroy(*car);
    Frames(1);
  }
}

TEST_F(DetachTest, TheHingeIsBuiltFromAJointPickedAtRandom) {
  PartJoint a = DoorHinge();
  a.minLimit = -60;
  a.maxLimit = 5;
  a.bounciness = 0.3f;
  a.useSpring = true;
  a.springForce = 40;
  a.springDamper = 3;
  a.springTargetPosition = -20;
  PartJoint b = DoorHinge();
  b.hingeAnchor = {0, 0.25f, 0};
  b.hingeAxis = {0, 0, 1};
  // The limits are off but still filled in: the hinge has to take the values over whatever the
  // flag says.
  b.useLimits = false;
  b.minLimit = -10;
  b.maxLimit = 10;
  DetachableObject& p = Build([&](DetachableObject& d) {
    d.BreakForce = 70;
    d.Joints = {a, b};
  });
  Frames(1);
  std::set<float> picked;  // by the anchor height, which tells the two apart
  // If both set-ups are equally likely, the chance that 16 picks give the same one throughout is 2
  // / 2^16, or 1 in 32768.
  for (int round = 0; round < 16; ++round) {
    p.SetDamageForce(1);
    engine::HingeJoint* h = p.Hinge();
    ASSERT_NE(h, nullptr);
    const PartJoint& j = p.ChosenJoint();
    const bool isA = j.hingeAnchor == a.hingeAnchor;
    ASSERT_TRUE(isA || j.hingeAnchor == b.hingeAnchor);
    const PartJoint& want = isA ? a : b;
    picked.insert(j.hingeAnchor.y);
    EXPECT_FALSE(h->autoConfigureConnectedAnchor);
    EXPECT_EQ(h->connectedBody.get(), body);
    EXPECT_EQ(h->anchor, want.hingeAnchor);
    EXPECT_EQ(h->axis, want.hingeAxis);
    EXPECT_FALSE(h->enableCollision);
    EXPECT_EQ(h->useLimits, want.useLimits);
    EXPECT_EQ(h->limits.min, want.minLimit);
    EXPECT_EQ(h->limits.max, want.maxLimit);
    EXPECT_EQ(h->limits.bounciness, want.bounciness);
    EXPECT_EQ(h->useSpring, want.useSpring);
    EXPECT_EQ(h->spring.spring, want.springForce);
    EXPECT_EQ(h->spring.damper, want.springDamper);
    EXPECT_EQ(h->spring.targetPosition, want.springTargetPosition);
    EXPECT_EQ(h->breakForce, 70.0f);
    // Torque cannot break the hinge; BreakForce is the one strength the panel sets.
    EXPECT_EQ(h->breakTorque, engine::math::kInfinity);
    // The joint is a component at once, but isBuilt is checked after physics has stepped with it.
    Frames(2);
    EXPECT_TRUE(h->isBuilt());
    // Puts the panel back on the car and drops the hinge, so the next round's hit makes a new
    // pick.
    p.RestoreObject();
    EXPECT_EQ(p.Hinge(), nullptr);
    Frames(1);
  }
  EXPECT_EQ(picked.size(), 2u) << "both set-ups come up";
}

// The hinge holds the panel where its hinge point really was, however the panel is turned or nested.
TEST_F(DetachTest, TheHingeHoldsThePanelAtItsRealHingePoint) {
  const Mount mounts[] = {
      {"on the car", {-0.95f, 0, 0.3f}, Quaternion::Identity(), false, {}, Quaternion::Identity()},
      {"turned on the car",
       {-0.6f, 0.1f, 1.2f},
       Quaternion::AngleAxis(90, Vector3::Up()),
       false,
       {},
       Quaternion::Identity()},
      {"below a turned, tilted holder",
       {-0.3f, 0, 0.4f},
       Quaternion::AngleAxis(15, Vector3::Forward()),
       true,
       {-0.6f, 0.2f, -0.5f},
       Quaternion::AngleAxis(30, Vector3::Up()) * Quaternion::AngleAxis(20, Vector3::Right())},
  };
  for (const Mount& m : mounts) {
    SCOPED_TRACE(m.what);
    DetachableObject& p = Build([](DetachableObject& d) { d.Joints = {DoorHinge()}; }, {}, m);
    Frames(1);
    // Taken while the panel is still fixed. Once loose, the panel's transform moves and would give
    // its current hinge point instead of the original one.
    const Vector3 mount = HingeMount(DoorHinge());
    p.SetDamageForce(1);
    engine::HingeJoint* h = p.Hinge();
    ASSERT_NE(h, nullptr);
    // The connected anchor is in the car's space, so it is mapped through the car and not through
    // the panel's parent, which is a turned holder in the last case.
    EXPECT_LT(Vector3::Distance(car->transform().TransformPoint(h->connectedAnchor), mount), 1e-4f);
    // Half a second (25 x 0.02 s), time for a wrong anchor to drag the panel visibly away from its
    // mount.
    Frames(25);
    EXPECT_FALSE(p.IsDetached());
    ASSERT_EQ(p.Hinge(), h);
    EXPECT_TRUE(h->isBuilt());
    EXPECT_LT(Vector3::Distance(h->worldAnchor(), mount), 0.02f) << "the panel did not jump";
    EXPECT_LT(Vector3::Distance(h->connectedWorldAnchor(), mount), 0.02f);
    rt.activeScene().Destroy(*car);
    Frames(1);
  }
}

// A boot lid hinged at its front edge drops under its own weight until the limit stops it.
TEST_F(DetachTest, ALooseLidSwingsOnItsHingeUnderPhysics) {
  struct Case {
    bool useLimits;
    float minLimit;
  };
  // Both cases carry the same -40 limit, but in the second the flag is off, so the lid has to
  // swing past it.
  for (const Case c : {Case{true, -40}, Case{false, -40}}) {
    SCOPED_TRACE(c.useLimits ? "limited" : "free");
    PartJoint lid;
    lid.hingeAnchor = {0, 0, 0.4f};
    lid.hingeAxis = {1, 0, 0};
    lid.useLimits = c.useLimits;
    lid.minLimit = c.minLimit;
    lid.maxLimit = 60;
    Mount m;
    // The car's top is at 0.25 and the lid is 0.05 thick, so a centre at 0.28 leaves a gap of 5 mm
    // and the lid does not start inside the car.
    m.position = {0, 0.28f, -1.6f};
    DetachableObject& p = Build(
        [&](DetachableObject& d) {
          d.Mass = 2;
          d.BreakForce = 1e5f;
          d.Joints = {lid};
        },
        {}, m);
    // Replaces the door's size before the first frame. At 0.8 m length the hinge at z = 0.4 lies
    // on the front edge, and the lid's centre should keep 0.4 m from it.
    panelCollider->size = {1.4f, 0.05f, 0.8f};
    Frames(1);
    p.SetDamageForce(1);
    engine::HingeJoint* h = p.Hinge();
    ASSERT_NE(h, nullptr);
    // Extremes over the whole swing, so a short slip of the hinge or an overshoot is caught even
    // if the last frame looks right.
    float lowest = 0, worstGap = 0, furthest = 0;
    for (int i = 0; i < 100; ++i) {
      Frames(1);
      lowest = std::min(lowest, h->angle());
      worstGap = std::max(worstGap, Vector3::Distance(h->worldAnchor(), h->connectedWorldAnchor()));
      furthest = std::max(furthest, Vector3::Distance(panelObject->transform().position(), h->connectedWorldAnchor()));
    }
    EXPECT_FALSE(p.IsDetached());
    EXPECT_LT(worstGap, 0.02f) << "the hinge holds";
    EXPECT_LT(furthest, 0.41f) << "the lid stays at its mount (0.4 m from the hinge)";
    if (c.useLimits) {
      // The stop may give a little: 6 degrees of overshoot are accepted, so a -40 limit allows
      // down to -46.
      EXPECT_GT(lowest, c.minLimit - 6) << "stopped at the limit";
      EXPECT_NEAR(h->angle(), c.minLimit, 6.0f) << "resting on the stop";
    } else {
      EXPECT_LT(lowest, -80.0f) << "drops far past where a limit would be";
    }
    rt.activeScene().Destroy(*car);
    Frames(1);
  }
}

// ---- Tearing off ----

TEST_F(DetachTest, APanelDraggedOffItsMountTearsOff) {
  struct Case {
    float pull;  // m the panel is pushed away from the car
    bool tears;
  };
  // The distance at which the panel tears lies between the two pulls: 0.3 m is tolerated, 3 m is
  // not.
  for (const Case c : {Case{3.0f, true}, Case{0.3f, false}}) {
    SCOPED_TRACE(c.pull);
    DetachableObject& p = Build([](DetachableObject& d) {
      d.BreakForce = engine::math::kInfinity;  // only the drift can tear it
      d.Joints = {DoorHinge()};
    });
    Frames(1);
    p.SetDamageForce(1);
    Frames(5);
    ASSERT_NE(p.Hinge(), nullptr);
    // Moves the panel directly to the car's left, so it is off its mount without any break having
    // been reported by the hinge.
    panelObject->transform().SetPosition(panelObject->transform().position() + Vector3(-c.pull, 0, 0));
    Frames(1);
    EXPECT_EQ(p.IsDetached(), c.tears);
    EXPECT_EQ(p.Hinge() == nullptr, c.tears);
    EXPECT_EQ(panelObject->transform().parent() == nullptr, c.tears);
    // Tearing off disables the component, which is why a restore also has to enable it again.
    EXPECT_EQ(p.enabled(), !c.tears);
    rt.activeScene().Destroy(*car);
    Frames(1);
  }
}

TEST_F(DetachTest, AHingeBreakingUnderForceTearsThePanelOff) {
  struct Case {
    float breakForce;  // N; the 2 kg panel weighs about 20 N
    bool tears;
  };
  for (const Case c : {Case{5, true}, Case{200, false}}) {
    SCOPED_TRACE(c.breakForce);
    DetachableObject& p = Build([&](DetachableObject& d) {
      d.Mass = 2;
      d.BreakForce = c.breakForce;
      d.Joints = {DoorHinge()};
    });
    Frames(1);
    p.SetDamageForce(1);
    // 0.6 s of free fall is about 1.8 m (0.5 x 9.81 x 0.36), so the 1 m asked for below leaves
    // room for the time the hinge needs to break.
    Frames(30);
    EXPECT_EQ(p.IsDetached(), c.tears);
    EXPECT_EQ(p.enabled(), !c.tears);
    EXPECT_EQ(panelObject->transform().parent() == nullptr, c.tears);
    EXPECT_EQ(panelObject->GetComponent<engine::HingeJoint>() == nullptr, c.tears);
    if (c.tears) {
      EXPECT_LT(panelObject->transform().position().y, kCarStart.y - 1.0f) << "it fell";
    } else {
      // The hinge axis is vertical, so gravity cannot swing the door and its height has to stay.
      EXPECT_NEAR(panelObject->transform().position().y, kCarStart.y, 0.05f);
    }
    rt.activeScene().Destroy(*car);
    Frames(1);
  }
}

TEST_F(DetachTest, TearingOffTheHingeHalvesThePanelsVelocity) {
  DetachableObject& p = Build([](DetachableObject& d) { d.Joints = {DoorHinge()}; });
  Frames(1);
  body->SetVelocity({0, 0, 10});
  p.SetDamageForce(1);
  Frames(3);
  engine::RigidBody* rb = PanelBody();
  // Read directly before the break, with no frame in between, so the halving is the only change
  // the comparison can see.
  const Vector3 before = rb->velocity();
  // Guards against an empty pass: a panel at rest would satisfy the halving check as well.
  ASSERT_GT(before.z, 9.0f);
  p.OnJointBreak(40);  // as the engine reports a break
  EXPECT_TRUE(p.IsDetached());
  EXPECT_EQ(p.Hinge(), nullptr);
  EXPECT_LT(Vector3::Distance(rb->velocity(), before * 0.5f), 1e-4f);
  EXPECT_EQ(panelObject->transform().parent(), nullptr);
}

TEST_F(DetachTest, WithoutAHingeOrACarBodyThePanelFallsOffTheFrameAfter) {
  for (bool carBody : {true, false}) {
    SCOPED_TRACE(carBody ? "no hinge set-up" : "no body on the car");
    // Build without a callback leaves the panel without joints, so no hinge can be made in either
    // round.
    DetachableObject& p = Build();
    // Destroys just the body component, not the car object. The pointer is not valid afterwards,
    // so the lines below use it only when carBody is set.
    if (!carBody) rt.activeScene().Destroy(*body);
    Frames(1);
    const float carMass = carBody ? body->mass : 0;
    p.SetDamageForce(1);
    EXPECT_TRUE(p.IsLoose());
    EXPECT_EQ(p.Hinge(), nullptr);
    EXPECT_FALSE(p.IsDetached());
    EXPECT_EQ(panelObject->transform().parent() == nullptr, !carBody) << "no car body: unparented at once";
    if (carBody) {
      // The mass leaves the car as the panel comes loose, even though no hinge was made and the
      // panel is not detached yet.
      EXPECT_FLOAT_EQ(body->mass, carMass - p.Mass);
    }
    Frames(1);
    EXPECT_TRUE(p.IsDetached());
    EXPECT_EQ(panelObject->transform().parent(), nullptr);
    rt.activeScene().Destroy(*car);
    Frames(1);
  }
}

// ---- The airstream ----

// A hood hinged at its rear edge whose spring stiffens with speed.
PartJoint HoodHinge() {
  PartJoint j;
  // The hood built below is 1 m long in z, so -0.5 is its rear edge.
  j.hingeAnchor = {0, 0, -0.5f};
  j.hingeAxis = {1, 0, 0};
  // Off in the set-up; the panel switches the spring on itself when it can measure the car's
  // speed. The test without a vehicle relies on it staying off.
  j.useSpring = false;
  j.springForce = 10;
  j.springDamper = 1;
  j.springTargetPosition = 0;  // closed
  j.UseDetachSpeed = true;
  j.springTargetPositionMaxSpeed = -40;  // the front edge lifted by the air
  // The strength runs from springForce at standstill to this value at maxDetachSpeed: at 10 of 20
  // m/s it is 10 + (50 - 10) x 0.5 = 30.
  j.springForceMaxSpeed = 50;
  j.maxDetachSpeed = 20;
  // With 1, forward travel along +z counts as the airstream's direction; reversing leads to the
  // closed target and resets the timer.
  j.carDirection = 1;
  j.DetachTime = 2;
  return j;
}

// Adds a hood with a speed-dependent hinge and a way to drive the car at a set speed for a set
// time. By default the car has all the optional components, because the hinge needs the vehicle to
// know the speed.
class AirstreamTest : public DetachTest {
 protected:
  DetachableObject& BuildHood(const CarParts& parts = {true, true, true}) {
    Mount m;
    m.position = {0, 0.28f, 1.6f};
    DetachableObject& p = Build(
        [](DetachableObject& d) {
          d.BreakForce = engine::math::kInfinity;  // no air forces here: only the timer tears it
          d.Joints = {HoodHinge()};
        },
        parts, m);
    panelCollider->size = {1.4f, 0.05f, 1.0f};
    return p;
  }
  void Drive(const Vector3& velocity, float seconds) {
    if (cruise) cruise->velocity = velocity;
    // Set on the body too, so the speed is right before the first step and also on cars without a
    // Cruise, which then simply coast.
    body->SetVelocity(velocity);
    // Rounded, because a quotient such as 0.1 / 0.02 may come out just below 5 in floating point
    // and would lose a frame if it were cut off.
    Frames(static_cast<int>(std::lround(seconds / kDt)));
  }
};

TEST_F(AirstreamTest, SpeedSetsTheSpringAndOnlyFastForwardTravelRunsTheTimer) {
  struct Case {
    Vector3 velocity;
    float strength, target;
    bool timing;
  };
  // 25 m/s is above maxDetachSpeed, yet the strength stays at 50, so the speed share is capped at
  // 1. The strength depends on the amount of speed alone; the direction picks the target.
  const Case cases[] = {
      {{0, 0, 25}, 50, -40, true},                                // fast forward: full strength, airstream target
      {{0, 0, -25}, 50, 0, false},                                // fast reverse: the other target, no timer
      {{0, 0, 10}, 30, -40, false},                               // half of maxDetachSpeed: halfway
      {{0, 0, -10}, 30, 0, false},  {{0, 0, 0}, 10, -40, false},  // standing counts as the airstream's direction
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(engine::ToText(c.velocity));
    DetachableObject& p = BuildHood();
    // A few frames at speed first, so the vehicle has measured it before the hood comes loose.
    Drive(c.velocity, 0.1f);
    p.SetDamageForce(1);
    // Well under the DetachTime of 2 s, so even the timed case still has a hinge to read.
    Drive(c.velocity, 0.5f);
    engine::HingeJoint* h = p.Hinge();
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(h->useSpring);
    EXPECT_NEAR(h->spring.spring, c.strength, 0.2f);
    EXPECT_EQ(h->spring.damper, 1.0f);
    EXPECT_EQ(h->spring.targetPosition, c.target);
    if (c.timing) {
      // Two frames of slack, since the count may start or end a frame off the drive.
      EXPECT_NEAR(p.DetachTimer(), 0.5f, 2 * kDt);
    } else {
      EXPECT_EQ(p.DetachTimer(), 0.0f);
    }
    EXPECT_FALSE(p.IsDetached());
    rt.activeScene().Destroy(*car);
    Frames(1);
  }
}

TEST_F(AirstreamTest, FastForwardTearsTheHoodOffAfterDetachTimeAndReversingResetsTheTimer) {
  DetachableObject& p = BuildHood();
  const Vector3 forward{0, 0, 25}, reverse{0, 0, -25};
  Drive(forward, 0.1f);
  p.SetDamageForce(1);
  Drive(forward, 1.2f);
  EXPECT_NEAR(p.DetachTimer(), 1.2f, 2 * kDt);
  Drive(reverse, 0.2f);
  EXPECT_EQ(p.DetachTimer(), 0.0f) << "against the airstream the timer starts over";
  EXPECT_EQ(p.Hinge()->spring.targetPosition, 0.0f);
  // Altogether 3 s of fast forward travel, above DetachTime; the hood stays on because the
  // reversing in between cleared the first 1.2 s.
  Drive(forward, 1.8f);
  EXPECT_FALSE(p.IsDetached()) << "1.2 s + 1.8 s, but not in one go";
  EXPECT_EQ(p.Hinge()->spring.targetPosition, -40.0f);
  // 1.8 + 0.3 = 2.1 s without a break passes the limit of 2 s.
  Drive(forward, 0.3f);
  EXPECT_TRUE(p.IsDetached()) << "2 s in one go";
  EXPECT_EQ(panelObject->transform().parent(), nullptr);
}

TEST_F(AirstreamTest, WithoutAVehicleTheHoodOnlyTearsByDrift) {
  struct Case {
    const char* what;
    CarParts parts;
  };
  const Case cases[] = {
      {"damage controller without a vehicle", {true, false, false}},
      {"no damage controller", {false, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine::LogCapture cap;
    DetachableObject& p = BuildHood(c.parts);
    Drive({0, 0, 25}, 0.1f);
    p.SetDamageForce(1);
    // Longer than DetachTime, so a running timer would have torn the hood off by now.
    Drive({0, 0, 25}, 3.0f);
    EXPECT_FALSE(p.IsDetached());
    EXPECT_EQ(p.DetachTimer(), 0.0f);
    ASSERT_NE(p.Hinge(), nullptr);
    EXPECT_FALSE(p.Hinge()->useSpring) << "the spring stays as set up";
    EXPECT_EQ(p.Hinge()->spring.spring, 10.0f);
    // One warning after 150 loose frames: the missing vehicle is reported once, not per frame.
    EXPECT_EQ(cap.Count(engine::LogLevel::Warning), 1);
    EXPECT_TRUE(cap.Contains(engine::LogLevel::Warning,
                             "[Door] DetachableObject: speed-dependent hinge without a VehicleController"));
    panelObject->transform().SetPosition(panelObject->transform().position() + Vector3(0, 3, 0));
    Frames(1);
    EXPECT_TRUE(p.IsDetached()) << "the drift test still applies";
    rt.activeScene().Destroy(*car);
    Frames(1);
  }
}

// ---- What comes loose with the panel ----

TEST_F(DetachTest, GlassAndLampsOnThePanelBreakAsItComesLoose) {
  std::vector<DamageableObject*> parts;
  DamageableObject* spare = nullptr;
  DetachableObject& p = Build([&](DetachableObject& d) {
    engine::Scene& s = rt.activeScene();
    d.Joints = {DoorHinge()};
    // One part on the panel itself, one on a child and one on a grandchild, so the search has to
    // cover the whole subtree.
    parts.push_back(&d.object().AddComponent<DamageableObject>());
    engine::SceneObject& window = s.CreateObject("Window", &d.transform());
    parts.push_back(&window.AddComponent<DamageableObject>());
    engine::SceneObject& lamp = s.CreateObject("Lamp", &window.transform());
    parts.push_back(&lamp.AddComponent<DamageableObject>());
    engine::SceneObject& stored = s.CreateObject("Stored", &d.transform());
    stored.SetActive(false);
    spare = &stored.AddComponent<DamageableObject>();
    // The batch is still open, so 40 also becomes the full health that RestoreObject refills
    // later.
    for (DamageableObject* o : parts) o->Health = 40;
  });
  std::vector<int> deaths(parts.size(), 0);
  std::vector<float> changes(parts.size(), 0);
  // The handlers keep references into both vectors, which is why these got their full size before
  // the loop.
  for (size_t i = 0; i < parts.size(); ++i) {
    parts[i]->OnDeathAction.Subscribe([&deaths, i] { ++deaths[i]; });
    parts[i]->OnChangeHealthAction.Subscribe([&changes, i](float d) { changes[i] += d; });
  }
  Frames(1);
  p.SetDamageForce(1);
  for (int d : deaths) EXPECT_EQ(d, 0) << "broken by the panel's next frame";
  // More frames than needed: a panel that broke its parts again in later frames would push the
  // counts below above 1.
  Frames(3);
  for (size_t i = 0; i < parts.size(); ++i) {
    EXPECT_TRUE(parts[i]->IsDead()) << i;
    EXPECT_EQ(deaths[i], 1) << i;
    EXPECT_EQ(changes[i], -40.0f) << i;
  }
  EXPECT_FALSE(spare->IsDead()) << "inactive objects are not on the car";

  // The damage controller refills them with the car; the next time the panel comes loose they break again.
  for (DamageableObject* d : parts) d->RestoreObject();
  // This car has no damage controller, so the test has refilled the parts by hand. The panel's own
  // restore has to make it ready to break them once more.
  p.RestoreObject();
  Frames(1);
  for (DamageableObject* d : parts) EXPECT_FALSE(d->IsDead());
  p.SetDamageForce(1);
  Frames(1);
  for (size_t i = 0; i < parts.size(); ++i) EXPECT_EQ(deaths[i], 2) << i;
}

TEST_F(DetachTest, CollidersAreAllOnOnceDetachedAndBackAsRecordedAfterRestore) {
  for (bool disableWhileLoose : {false, true}) {
    SCOPED_TRACE(disableWhileLoose ? "off while loose" : "kept while loose");
    engine::Collider* trim = nullptr;
    engine::Collider* hidden = nullptr;
    DetachableObject& p = Build([&](DetachableObject& d) {
      engine::Scene& s = rt.activeScene();
      d.Joints = {DoorHinge()};
      d.DisableCollidersBeetwenLoseAndDetach = disableWhileLoose;
      engine::SceneObject& t = s.CreateObject("Trim", &d.transform());
      trim = &t.AddComponent<engine::BoxCollider>();
      // One collider is on, one is switched off and one sits on an inactive object, so a restore
      // that just turned everything on would be noticed.
      trim->SetEnabled(false);
      engine::SceneObject& h = s.CreateObject("Hidden", &d.transform());
      h.SetActive(false);
      hidden = &h.AddComponent<engine::BoxCollider>();
    });
    // Reads the collider's own switch, not whether its object is active; that is why the hidden
    // one counts as on.
    auto states = [&] { return std::vector<bool>{panelCollider->enabled(), trim->enabled(), hidden->enabled()}; };
    const std::vector<bool> recorded{true, false, true};
    Frames(1);
    EXPECT_EQ(states(), recorded);
    p.SetDamageForce(1);
    const std::vector<bool> off{false, false, false};
    EXPECT_EQ(states(), disableWhileLoose ? off : recorded);
    Frames(2);
    p.OnJointBreak(100);
    // Includes the trim that was off from the start, so the recorded states must survive until the
    // restore.
    EXPECT_EQ(states(), (std::vector<bool>{true, true, true})) << "detached: every collider on";
    Frames(5);
    p.RestoreObject();
    EXPECT_EQ(states(), recorded);
    rt.activeScene().Destroy(*car);
    Frames(1);
  }
}

// ---- Restore ----

TEST_F(DetachTest, RestorePutsADetachedPanelBackOnTheCarReadyToComeLooseAgain) {
  Mount m;
  // A turn of its own, so a restore that forgot the rotation would fail.
  m.rotation = Quaternion::AngleAxis(10, Vector3::Up());
  DetachableObject& p = Build(
      [](DetachableObject& d) {
        d.Mass = 2;
        // The first hit of 2 uses this up at once. After the restore a hit of 1 leaves 0.5, so it
        // takes a second one. Without joints the panel then falls off a frame later.
        d.LooseForce = 1.5f;
      },
      {}, m);
  Frames(1);
  p.SetDamageForce(2);
  Frames(30);
  ASSERT_TRUE(p.IsDetached());
  ASSERT_LT(panelObject->transform().position().y, kCarStart.y - 1) << "fell off";

  p.RestoreObject();
  EXPECT_FALSE(p.IsLoose());
  EXPECT_FALSE(p.IsDetached());
  EXPECT_TRUE(p.enabled());
  EXPECT_EQ(p.LooseHealth(), 1.5f);
  EXPECT_EQ(panelObject->transform().parent(), &car->transform());
  EXPECT_EQ(panelObject->transform().localPosition(), m.position);
  EXPECT_EQ(p.InitialPos(), m.position);
  EXPECT_LT(Quaternion::Angle(panelObject->transform().localRotation(), m.rotation), 1e-3f);
  // Unlike an always-loose panel, which keeps its body through a restore.
  EXPECT_EQ(PanelBody(), nullptr) << "its body is gone";

  // The car covers 1 m in the ten frames (5 m/s x 0.2 s), so a panel left standing in the world
  // would show a large offset.
  body->SetVelocity({3, 0, 4});
  Frames(10);
  EXPECT_LT(Vector3::Distance(panelObject->transform().localPosition(), m.position), 1e-3f) << "rides with the car";
  EXPECT_EQ(BodyHitAtTheDoor(), body) << "part of the car body again";

  p.SetDamageForce(1);
  EXPECT_FALSE(p.IsLoose()) << "the reserve is full again";
  p.SetDamageForce(1);
  EXPECT_TRUE(p.IsLoose());
  Frames(1);
  // The door is off the car again, so whatever the ray finds must not be the car's body.
  EXPECT_NE(BodyHitAtTheDoor(), body);
}

// ---- Contacts ----

TEST_F(DetachTest, OnlyALooseAttachedPanelPassesItsContactsToTheCar) {
  enum class State { kFixed, kLoose, kDetached };
  struct Case {
    const char* what;
    State state;
    bool forwarded;
  };
  const Case cases[] = {
      {"fixed: the car hears it itself", State::kFixed, false},
      {"loose", State::kLoose, true},
      {"detached: no longer the car's", State::kDetached, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DetachableObject& p = Build([](DetachableObject& d) { d.Joints = {DoorHinge()}; }, {true, true, false});
    // Stands clear of the car and is not moved: the contact is put together by hand, and the rock
    // supplies the other collider and body for it.
    engine::SceneObject& rock = rt.activeScene().CreateObject("Rock");
    rock.transform().SetPosition(kCarStart + Vector3(-4, 0, 0));
    auto& rockCollider = rock.AddComponent<engine::BoxCollider>();
    auto& rockBody = rock.AddComponent<engine::RigidBody>();
    rockBody.mass = 1200;
    rockBody.useGravity = false;
    Frames(1);
    if (c.state != State::kFixed) p.SetDamageForce(1);
    Frames(1);
    if (c.state == State::kDetached) p.OnJointBreak(100);

    int damaged = 0;
    std::vector<const engine::Collision*> heard;
    // Both handlers refer to locals of this round; the car that holds them is destroyed before the
    // round ends.
    damage->OnDamageAction.Subscribe([&](const DamageData&) { ++damaged; });
    vehicle->CollisionAction.Subscribe(
        [&](VehicleController&, const engine::Collision& col) { heard.push_back(&col); });

    // The rock hits the door's outside at 6 m/s, straight in.
    engine::Collision col;
    // Half the panel's thickness of 0.1 m, which puts the point on the door's outer face.
    const Vector3 point = panelObject->transform().position() + Vector3(-0.05f, 0, 0);
    col.contacts.push_back({point, Vector3::Right(), 0.0f, panelCollider, &rockCollider});
    col.relativeVelocity = {6, 0, 0};
    col.impulse = {30, 0, 0};
    // This field and the next two describe the rock; the ones starting with "this" describe the
    // panel's side.
    col.collider = &rockCollider;
    col.rigidbody = &rockBody;
    col.otherObject = &rock;
    col.thisCollider = panelCollider;
    // Depends on the state: the car's body while the panel is fixed, its own once it is loose.
    col.thisRigidbody = panelCollider->attachedRigidbody();
    // Called directly, so the three states get the same contact whatever the simulation would have
    // produced.
    p.OnContactBegin(col);

    if (c.forwarded) {
      EXPECT_GE(damaged, 1) << "the damage controller took the hit";
      ASSERT_EQ(heard.size(), 1u);
      EXPECT_EQ(heard[0], &col) << "the vehicle raised it as its own";
    } else {
      EXPECT_EQ(damaged, 0);
      EXPECT_TRUE(heard.empty());
    }
    rt.activeScene().Destroy(*car);
    rt.activeScene().Destroy(rock);
    Frames(1);
  }
}

TEST_F(DetachTest, ARealHitOnAHangingDoorReachesTheVehicle) {
  DetachableObject& p = Build(
      [](DetachableObject& d) {
        d.BreakForce = 1e5f;  // a hinge torn off by the hit is no longer the car's
        d.Joints = {DoorHinge()};
      },
      {true, true, false});
  engine::SceneObject& ball = rt.activeScene().CreateObject("Ball");
  // At the door's height and z. The ball's near face is at -2.35 and the door's outer face at
  // -1.0, so at 4 m/s the 1.35 m take about 17 frames of the 40 allowed below.
  ball.transform().SetPosition(kCarStart + Vector3(-2.5f, 0, 0.3f));
  ball.AddComponent<engine::BoxCollider>().size = {0.3f, 0.3f, 0.3f};
  auto& ballBody = ball.AddComponent<engine::RigidBody>();
  ballBody.useGravity = false;
  ballBody.mass = 5;
  Frames(1);
  p.SetDamageForce(1);
  Frames(1);
  int viaDoor = 0;
  vehicle->CollisionAction.Subscribe([&](VehicleController&, const engine::Collision& col) {
    // Counts just contacts on the door's collider, so a hit on the car's own box cannot pass the
    // test.
    if (col.thisCollider == panelCollider) ++viaDoor;
  });
  ballBody.SetVelocity({4, 0, 0});
  // Ends with the frame that brings the first door contact, so the count of 1 also means that this
  // frame raised it a single time.
  for (int i = 0; i < 40 && viaDoor == 0; ++i) Frames(1);
  EXPECT_EQ(viaDoor, 1);
}

}  // namespace
}  // namespace game
