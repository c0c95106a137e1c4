// Colliders: compound bodies from child colliders, run-time changes, bounds, triggers on bodies.
#include "engine/physics/collider.h"

#include <gtest/gtest.h>

#include "physics_fixture.h"

namespace engine {
namespace {

using testing::ContactLog;
using testing::PhysicsTest;

// Adds nothing to the fixture; it gives these tests their own suite name.
class PhysicsColliderTest : public PhysicsTest {};

// A body with two wheels-like child colliders below its own box.
struct Cart {
  // These point to objects the scene owns; one of them stops being valid when a test destroys that
  // wheel.
  RigidBody* body;
  SceneObject* left;
  SceneObject* right;
};

// `at` is the position of the body. The wheels' centres are 0.5 m below it with a radius of 0.25,
// so the cart stands with its body at 0.75 m.
Cart MakeCart(Scene& scene, const Vector3& at) {
  SceneObject& root = scene.CreateObject("Cart");
  root.transform().SetPosition(at);
  root.AddComponent<BoxCollider>().size = {2, 0.5f, 1};
  Cart cart{&root.AddComponent<RigidBody>(), nullptr, nullptr};
  // The sign gives the side, the name and the pointer that is filled in: -1 is left, 1 is right.
  for (float side : {-1.0f, 1.0f}) {
    SceneObject& w = scene.CreateObject(side < 0 ? "Left" : "Right", &root.transform());
    w.transform().SetLocalPosition({side, -0.5f, 0});
    w.AddComponent<SphereCollider>().radius = 0.25f;
    (side < 0 ? cart.left : cart.right) = &w;
  }
  return cart;
}

TEST_F(PhysicsColliderTest, ChildCollidersFormOneBodyThatReportsToBothObjects) {
  SceneObject& floor = Floor();
  Cart cart = MakeCart(scene(), {0, 1.5f, 0});
  ContactLog& bodyLog = cart.body->object().AddComponent<ContactLog>();
  ContactLog& wheelLog = cart.left->AddComponent<ContactLog>();
  ContactLog& floorLog = floor.AddComponent<ContactLog>();
  Step(60);
  // Resting on the two spheres: their bottoms at 0, the box 0.5 m above them.
  EXPECT_NEAR(cart.body->transform().position().y, 0.75f, 0.02f);
  EXPECT_NEAR(cart.left->transform().position().y, 0.25f, 0.02f) << "children move with the body";
  EXPECT_EQ(cart.left->GetComponent<Collider>()->attachedRigidbody(), cart.body);
  // The cart's own box does not reach the floor, so two begins means one per wheel and no bounce
  // that starts a contact again.
  EXPECT_EQ(bodyLog.Count("begin"), 2) << "one per touching child collider";
  EXPECT_EQ(wheelLog.Count("begin"), 1) << "the child's own object hears only its own contacts";
  EXPECT_EQ(floorLog.Count("begin"), 2);
  const Collision& c = wheelLog.First("begin")->record;
  EXPECT_EQ(c.thisCollider, cart.left->GetComponent<Collider>());
  // A contact found on a child still names the body that the child belongs to.
  EXPECT_EQ(c.thisRigidbody, cart.body);
  // World-space bounds: the centre has the wheel's offset of -1, and the half height is its
  // radius.
  const Bounds b = cart.left->GetComponent<Collider>()->bounds();
  EXPECT_NEAR(b.center.x, -1.0f, 0.01f);
  EXPECT_NEAR(b.extents.y, 0.25f, 0.01f);
}

TEST_F(PhysicsColliderTest, DisablingAChildColliderRebuildsTheCompound) {
  Floor();
  Cart cart = MakeCart(scene(), {0, 1.0f, 0});
  Step(50);
  ASSERT_NEAR(cart.body->transform().position().y, 0.75f, 0.02f);
  cart.left->GetComponent<Collider>()->SetEnabled(false);
  cart.right->GetComponent<Collider>()->SetEnabled(false);
  // A body at rest may be asleep, and a sleeping one would stay at 0.75 m with nothing under it.
  cart.body->WakeUp();
  Step(50);
  // Half the height of its 0.5 m box.
  EXPECT_NEAR(cart.body->transform().position().y, 0.25f, 0.02f) << "rests on its box now";
  cart.left->GetComponent<Collider>()->SetEnabled(true);
  cart.right->GetComponent<Collider>()->SetEnabled(true);
  Step(50);
  EXPECT_NEAR(cart.body->transform().position().y, 0.75f, 0.03f) << "wheels back: pushed up onto them";
  scene().Destroy(*cart.right);
  Step(60);
  EXPECT_LT(cart.body->rotation().eulerAngles().z, 360.0f);
  // Resting on the left wheel and the box's right lower edge gives a tilt of about 14 degrees, so
  // 5 is a loose bound.
  EXPECT_GT(Quaternion::Angle(cart.body->rotation(), Quaternion::Identity()), 5.0f) << "tips onto the missing side";
}

TEST_F(PhysicsColliderTest, SettingChangesTakeEffectAtTheNextStep) {
  Floor();
  RigidBody& box = DynamicBox("Box", {0, 0.5f, 0});
  Step(20);
  auto* collider = box.object().GetComponent<BoxCollider>();
  // The box grows both ways from its centre, so its lower part starts 1 m inside the floor and the
  // body has to rise from 0.5 to 1.5.
  collider->size = {1, 3, 1};
  box.WakeUp();
  Step(40);
  EXPECT_NEAR(box.transform().position().y, 1.5f, 0.02f);
  EXPECT_NEAR(collider->bounds().size().y, 3.0f, 0.01f);
  // The 3 m box becomes 1.5 m tall, with its centre at 0.75.
  box.transform().SetLocalScale({1, 0.5f, 1});
  Step(40);
  EXPECT_NEAR(box.transform().position().y, 0.75f, 0.02f) << "scale applies to the shape";
  // 0.25 in local space is 0.125 after the 0.5 scale. The shape moves up against the body, so the
  // body comes to rest that much lower.
  collider->center = {0, 0.25f, 0};
  box.WakeUp();
  Step(40);
  EXPECT_NEAR(box.transform().position().y, 0.75f - 0.125f, 0.02f) << "centre is in scaled local space";
}

TEST_F(PhysicsColliderTest, TriggerOnABodyRidesWithItAndPushesNothing) {
  // Without gravity the body needs no floor and flies straight along z.
  world().gravity = Vector3::Zero();
  RigidBody& body = DynamicBox("Body", {0, 0, 0});
  SceneObject& sensor = scene().CreateObject("Sensor", &body.transform());
  sensor.transform().SetLocalPosition({0, 0, 2});
  sensor.AddComponent<SphereCollider>().isTrigger = true;
  ContactLog& bodyLog = body.object().AddComponent<ContactLog>();
  RigidBody& target = DynamicSphere("Target", {0, 0, 6}, 0.25f);
  body.SetVelocity({0, 0, 2});
  // Both loops below share this count, so 400 is the limit for the two together.
  int steps = 0;
  while (bodyLog.Count("enter") == 0 && steps < 200) Step(), ++steps;
  ASSERT_EQ(bodyLog.Count("enter"), 1) << "the body's object hears its child trigger";
  EXPECT_EQ(bodyLog.First("enter")->other, "Target");
  // The sensor's radius of 0.5 and the target's 0.25 add up to the 0.75 m between their centres.
  EXPECT_NEAR(sensor.transform().position().z, 6.0f - 0.75f, 0.05f) << "met where the sensor rode to";
  Step(10);
  // Exactly zero, since nothing else in the scene could have moved the target.
  EXPECT_EQ(target.velocity(), Vector3::Zero()) << "the trigger passes through";
  while (bodyLog.Count("begin") == 0 && steps < 400) Step(), ++steps;
  EXPECT_EQ(bodyLog.Count("begin"), 1) << "then the box itself hits";
  EXPECT_GT(target.velocity().z, 0.5f);
}

TEST_F(PhysicsColliderTest, CapsuleStandsOnItsAxis) {
  Floor();
  struct Case {
    // 0, 1 and 2 stand for x, y and z. Along y the 2 m capsule rests at half its height; along the
    // others it lies on its 0.5 m radius.
    int direction;
    float restHeight;
  };
  for (const Case& c : {Case{1, 1.0f}, Case{0, 0.5f}, Case{2, 0.5f}}) {
    SceneObject& o = scene().CreateObject("Capsule");
    o.transform().SetPosition({0, 3, 0});
    auto& cap = o.AddComponent<CapsuleCollider>();
    cap.radius = 0.5f;
    cap.height = 2.0f;
    cap.direction = c.direction;
    auto& rb = o.AddComponent<RigidBody>();
    // Keeps the capsule in the pose it was made in; free to turn, the upright one could topple and
    // fail on height.
    rb.constraints = RigidbodyConstraints::kFreezeRotation;
    Step(80);
    EXPECT_NEAR(o.transform().position().y, c.restHeight, 0.02f) << "direction " << c.direction;
    scene().Destroy(o);
  }
}

// A 1 m box body with a stand-in that reaches 0.7 m further out on each side along x and 0.6 m lower.
struct Puck {
  RigidBody* body;
  BoxCollider* detail;
};
Puck MakePuck(Scene& scene, const char* name, const Vector3& at, bool standIn) {
  SceneObject& root = scene.CreateObject(name);
  root.transform().SetPosition(at);
  Puck p{nullptr, &root.AddComponent<BoxCollider>()};
  p.body = &root.AddComponent<RigidBody>();
  p.body->mass = 100.0f;
  if (standIn) {
    auto& box = scene.CreateObject("StandIn", &root.transform()).AddComponent<BoxCollider>();
    box.center = {0, -0.3f, 0};
    box.size = {2.4f, 1.6f, 1.0f};
    box.standIn = true;
  }
  return p;
}

TEST_F(PhysicsColliderTest, StandInsMeetOnlyEachOtherAndHandTheirContactsToThePieces) {
  SceneObject& floor = Floor();
  // Stand-ins overlapping by 0.4 m, detailed boxes 1 m apart.
  Puck a = MakePuck(scene(), "A", {0, 0.5f, 0}, true);
  Puck b = MakePuck(scene(), "B", {2.0f, 0.5f, 0}, true);
  // Elsewhere a plain box 5 cm from D's detailed box, inside D's stand-in.
  Puck d = MakePuck(scene(), "D", {0, 0.5f, 5.0f}, true);
  Puck c = MakePuck(scene(), "C", {-1.05f, 0.5f, 5.0f}, false);
  Puck alone = MakePuck(scene(), "Alone", {0, 0.5f, 10.0f}, false);
  ContactLog& log = a.body->object().AddComponent<ContactLog>();
  Step(30);

  EXPECT_NEAR(a.body->transform().position().y, 0.5f, 0.02f) << "the floor meets the detailed box only";
  // Two half widths of 1.2 m end the overlap at 2.4 m apart; 2.35 leaves 5 cm of slack.
  EXPECT_GT(b.body->transform().position().x - a.body->transform().position().x, 2.35f) << "the stand-ins pushed";
  EXPECT_NEAR(c.body->transform().position().x, -1.05f, 0.01f) << "a body without stand-in meets the pieces";
  const ContactLog::Entry* hit = nullptr;
  for (const ContactLog::Entry& e : log.entries)
    if (e.what == "begin" && e.other == "B") hit = &e;
  ASSERT_NE(hit, nullptr);
  EXPECT_EQ(hit->record.thisCollider, a.detail) << "the contact belongs to the piece where the stand-ins touch";
  EXPECT_EQ(hit->record.collider, b.detail);

  // D stays put as well, so nothing acted between it and C from either side.
  EXPECT_NEAR(d.body->transform().position().x, 0.0f, 0.01f);

  // Queries pass through stand-ins: straight down beside D's box, inside its stand-in, is the floor.
  const auto ray = Physics::Of(scene())->Raycast({0.85f, 5, 5.0f}, Vector3::Down(), 10);
  ASSERT_TRUE(ray.has_value());
  EXPECT_EQ(ray->collider, floor.GetComponent<Collider>());
  // And they carry no mass.
  const Vector3 with = a.body->inertiaTensor(), without = alone.body->inertiaTensor();
  EXPECT_NEAR(with.x, without.x, 1e-3f * without.x);
  EXPECT_NEAR(with.y, without.y, 1e-3f * without.y);
  EXPECT_NEAR(with.z, without.z, 1e-3f * without.z);
}

}  // namespace
}  // namespace engine
