// World stepping: gravity, resting, fast drops, transform sync, contacts and the collision matrix.
#include "engine/physics/physics_world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "physics_fixture.h"

namespace engine {
namespace {

using testing::ContactLog;
using testing::kStep;
using testing::PhysicsTest;

class PhysicsWorldTest : public PhysicsTest {};

TEST_F(PhysicsWorldTest, FreeFallTimeMatchesGravity) {
  for (float h : {1.0f, 5.0f, 20.0f}) {
    // There is no floor, and 100 m leaves room for the longest drop of 20 m.
    RigidBody& rb = DynamicSphere("Ball", {0, 100, 0}, 0.1f);
    const float start = rb.transform().position().y;
    // The cap of 1000 steps turns missing gravity into a failed expectation instead of an endless
    // loop.
    int steps = 0;
    while (start - rb.transform().position().y < h && steps < 1000) Step(), ++steps;
    // From h = g t² / 2: 5 m takes sqrt(10 / 9.81) = 1.01 s, about 50 steps. The count is whole
    // steps, hence the tolerance of one step.
    const float expected = std::sqrt(2 * h / 9.81f);
    EXPECT_NEAR(steps * kStep, expected, kStep) << "height " << h;
    scene().Destroy(rb.object());
  }
}

TEST_F(PhysicsWorldTest, BoxSettlesOnFloorWithoutDrift) {
  Floor();
  RigidBody& box = DynamicBox("Box", {0, 0.6f, 0});
  Step(100);  // 2 s to settle
  const Vector3 settled = box.transform().position();
  EXPECT_NEAR(settled.y, 0.5f, 0.01f) << "penetration under 1 cm";
  Step(500);  // 10 s more
  const Vector3 later = box.transform().position();
  // Measured against the settled pose and not the start, so slow creep over the 500 steps shows up
  // apart from the initial landing.
  EXPECT_LT(Vector3::Distance(settled, later), 0.005f);
  EXPECT_LT(box.velocity().magnitude(), 0.01f);
  EXPECT_NEAR(later.y, 0.5f, 0.01f);
  EXPECT_TRUE(box.IsSleeping());
}

// A 0.2 m box dropped at 30 m/s onto a floor at 50 Hz, from a dozen start heights (so the step
// grid meets the floor at different phases). Depth is how far its bottom got below the floor's top.
TEST_F(PhysicsWorldTest, FastDropPenetrationBySubStepsAndContinuousMode) {
  struct Case {
    int subSteps;
    bool continuous;
    float floorThickness;
    float maxDepth;  // m; the figures measured were 0.26 (2 steps, discrete) and 0.02 (continuous)
  };
  // At 30 m/s the box covers 0.6 m per step: 0.3 m per sub-step with two and 0.15 m with four. The
  // discrete depth limits follow from that, since a contact may be noticed only after such a
  // stretch. With one sub-step the box could jump clean over the 0.05 m plate, which is what the
  // continuous rows rule out.
  const Case cases[] = {
      {2, false, 1.0f, 0.30f},   // the default: deep but caught by a thick floor
      {4, false, 0.2f, 0.16f},   // finer steps hold a thinner floor
      {1, true, 0.05f, 0.025f},  // continuous: caught by a thin plate even with one step
      {2, true, 0.05f, 0.025f},
  };
  EXPECT_EQ(PhysicsWorld(scene()).subSteps, 2) << "the default the table documents";
  for (const Case& c : cases) {
    float worst = 0;
    for (int k = 0; k < 12; ++k) {
      // A fresh runtime for each drop, so no contact or sleep state carries over from the one
      // before.
      Runtime r;
      r.AddSystem(std::make_unique<PhysicsSystem>());
      Scene& s = r.activeScene();
      PhysicsSystem::WorldOf(s)->subSteps = c.subSteps;
      SceneObject& floor = s.CreateObject("Floor");
      floor.transform().SetPosition({0, -c.floorThickness / 2, 0});
      floor.AddComponent<BoxCollider>().size = {20, c.floorThickness, 20};
      SceneObject& o = s.CreateObject("Box");
      // The starts run from 1.0 to 1.59 m, a span of about two 0.3 m sub-steps. As 0.0537 does not
      // divide the sub-step travel evenly, the drops meet the floor at different phases.
      o.transform().SetPosition({0, 1.0f + static_cast<float>(k) * 0.0537f, 0});
      o.AddComponent<BoxCollider>().size = {0.2f, 0.2f, 0.2f};
      RigidBody& rb = o.AddComponent<RigidBody>();
      if (c.continuous) rb.collisionDetection = CollisionDetection::Continuous;
      rb.SetVelocity({0, -30, 0});
      for (int i = 0; i < 25; ++i) {
        r.Frame(kStep);
        // The box's bottom is at y - 0.1 and the floor's top at 0, so depth is 0.1 - y: a centre
        // at -0.16 means 0.26 m deep. It is sampled after whole frames, not after sub-steps.
        worst = std::max(worst, 0.1f - o.transform().position().y);
      }
      EXPECT_NEAR(o.transform().position().y, 0.1f, 0.01f) << "comes to rest on top, not below";
    }
    EXPECT_LT(worst, c.maxDepth) << c.subSteps << " steps, continuous " << c.continuous;
  }
}

// ---- Contacts ----

TEST_F(PhysicsWorldTest, ContactBeginsOnceStaysEveryLaterStepAndEndsOnSeparationOnBothSides) {
  SceneObject& floor = Floor();
  ContactLog& floorLog = floor.AddComponent<ContactLog>();
  RigidBody& box = DynamicBox("Box", {0, 0.7f, 0});
  ContactLog& boxLog = box.object().AddComponent<ContactLog>();
  // The box falls its 0.2 m in about 0.2 s and touches the floor for the rest of the second.
  Step(50);
  // From 3 m up the box cannot fall back within the two steps that follow, so a second begin
  // cannot blur the counts.
  box.SetPosition({0, 3, 0});
  Step(2);
  for (ContactLog* log : {&boxLog, &floorLog}) {
    const std::string other = log == &boxLog ? "Floor" : "Box";
    ASSERT_EQ(log->Count("begin"), 1) << other;
    ASSERT_EQ(log->Count("end"), 1) << other;
    const std::int64_t begin = log->First("begin")->step, end = log->First("end")->step;
    // With begin on step 10 and end on step 51, the stays fall on steps 11 to 50, which is 51 - 10
    // - 1 = 40. The loop below also checks that they come without a gap.
    EXPECT_EQ(log->Count("stay"), end - begin - 1) << "a stay on every step between begin and end, not on the first";
    std::int64_t expected = begin + 1;
    for (auto& e : log->entries) {
      EXPECT_EQ(e.other, other);
      if (e.what == "stay") {
        EXPECT_EQ(e.step, expected++);
      }
    }
    EXPECT_EQ(log->entries.front().what, "begin");
    EXPECT_EQ(log->entries.back().what, "end");
  }
}

// The convention the damage code relies on: the record is seen from the receiver.
TEST_F(PhysicsWorldTest, CarIntoWallRecordPointsFromWallIntoCar) {
  // Without gravity or a floor the wall is the one thing that pushes the car, so the recorded
  // impulses can be compared with its change of momentum.
  world().gravity = Vector3::Zero();
  SceneObject& wall = StaticBox("Wall", {0, 0, 5}, {10, 10, 1});
  ContactLog& wallLog = wall.AddComponent<ContactLog>();
  const float mass = 1200.0f, speed = 10.0f;
  RigidBody& car = DynamicBox("Car", {0, 0, 0}, {1.8f, 1.4f, 4.0f}, mass);
  ContactLog& carLog = car.object().AddComponent<ContactLog>();
  car.SetVelocity({0, 0, speed});
  // The car's front starts at z = 2 and the wall's face is at 4.5. The gap of 2.5 m takes 0.25 s,
  // about 13 steps, which leaves the rest for stopping.
  Step(40);
  ASSERT_EQ(carLog.Count("begin"), 1);
  // A reference into the log's entries; it stays good because no step runs after this point and so
  // nothing is appended.
  const Collision& hit = carLog.First("begin")->record;
  EXPECT_EQ(hit.collider, wall.GetComponent<Collider>());
  EXPECT_EQ(hit.rigidbody, nullptr) << "a static wall has no body";
  EXPECT_EQ(hit.otherObject, &wall);
  EXPECT_EQ(hit.thisCollider, car.object().GetComponent<Collider>());
  EXPECT_EQ(hit.thisRigidbody, &car);
  ASSERT_FALSE(hit.contacts.empty());
  for (const ContactPoint& p : hit.contacts) {
    EXPECT_NEAR(p.normal.z, -1.0f, 1e-3f) << "from the wall toward the car";
    EXPECT_NEAR(p.point.z, 4.5f, 0.05f) << "on the wall's face";
    EXPECT_EQ(p.otherCollider, hit.collider);
  }
  // The record holds the velocity from before the solver stopped the car: 0 - 10 = -10 m/s,
  // although the car is at rest by now.
  EXPECT_NEAR(hit.relativeVelocity.z, -speed, 0.05f) << "v_wall - v_car";
  EXPECT_NEAR(hit.relativeVelocity.x, 0.0f, 1e-3f);
  // The impulse that stopped the car, summed over the steps it took: m * dv.
  Vector3 total;
  // Stays count as well, since stopping may take more than one step. The sum should be -1200 * 10
  // = -12000 N s, within 600.
  for (auto& e : carLog.entries) total += e.record.impulse;
  EXPECT_NEAR(total.z, -mass * speed, mass * speed * 0.05f);
  EXPECT_NEAR(car.velocity().z, 0.0f, 0.05f);

  ASSERT_EQ(wallLog.Count("begin"), 1);
  const Collision& seen = wallLog.First("begin")->record;
  EXPECT_EQ(seen.rigidbody, &car);
  EXPECT_NEAR(seen.contacts.at(0).normal.z, 1.0f, 1e-3f) << "from the car toward the wall";
  EXPECT_NEAR(seen.relativeVelocity.z, speed, 0.05f);
  // Both sides describe the same push, so the impulses are equal and opposite.
  EXPECT_NEAR(seen.impulse.z, -hit.impulse.z, 1e-3f);
}

TEST_F(PhysicsWorldTest, ContactEndsWhenAColliderIsDisabledOrDestroyed) {
  SceneObject& floor = Floor();
  ContactLog& floorLog = floor.AddComponent<ContactLog>();
  RigidBody& a = DynamicBox("A", {-2, 0.5f, 0});
  RigidBody& b = DynamicBox("B", {2, 0.5f, 0});
  Step(10);
  ASSERT_EQ(floorLog.Count("begin"), 2);
  // Disabling leaves the object alive, so the end record can still name it. Destroying b further
  // down is the other path, where the record arrives with no other object.
  a.object().GetComponent<Collider>()->SetEnabled(false);
  Step();
  ASSERT_EQ(floorLog.Count("end"), 1);
  EXPECT_EQ(floorLog.First("end")->other, "A");
  scene().Destroy(b.object());
  Step(2);
  ASSERT_EQ(floorLog.Count("end"), 2);
  EXPECT_EQ(floorLog.entries.back().record.otherObject, nullptr) << "the other side is gone";
  EXPECT_EQ(floorLog.entries.back().record.thisCollider, floor.GetComponent<Collider>());
}

// The callback destroys one side of the pair being reported while contacts of the same step may
// still be waiting, so the dispatch must not touch objects that are already gone.
TEST_F(PhysicsWorldTest, DestroyingTheOtherInsideACallbackKeepsTheDispatchSafe) {
  struct Crusher : Component {
    int begins = 0;
    void OnContactBegin(const Collision& c) override {
      ++begins;
      if (c.otherObject) scene().Destroy(*c.otherObject);
    }
  };
  SceneObject& floor = Floor();
  Crusher& crusher = floor.AddComponent<Crusher>();
  // All boxes start 1 cm above the floor and land on the same step, which puts several begins into
  // one dispatch. At 2 m spacing the 1 m cubes never touch each other.
  for (int i = 0; i < 4; ++i) DynamicBox("Box" + std::to_string(i), {i * 2.0f, 0.51f, 0});
  Step(5);
  EXPECT_EQ(crusher.begins, 4);
  // Only the floor is left.
  EXPECT_EQ(scene().objectCount(), 1u);
}

// ---- Triggers ----

TEST_F(PhysicsWorldTest, TriggerEnterAndExitReachBothSidesWithoutForces) {
  SceneObject& zone = StaticBox("Zone", {0, 5, 0}, {4, 2, 4});
  zone.GetComponent<Collider>()->isTrigger = true;
  ContactLog& zoneLog = zone.AddComponent<ContactLog>();
  RigidBody& ball = DynamicSphere("Ball", {0, 8, 0}, 0.25f);
  ContactLog& ballLog = ball.object().AddComponent<ContactLog>();
  // Falls at the same height but 20 m aside, clear of the zone. Comparing with it instead of a
  // formula cancels the integration error that both share.
  RigidBody& reference = DynamicSphere("Free", {20, 8, 0}, 0.25f);
  // The ball meets the zone's top at y = 6 after about 0.6 s and leaves its bottom at y = 4 after
  // about 0.93 s, so 1.2 s covers both events.
  Step(60);
  for (ContactLog* log : {&zoneLog, &ballLog}) {
    EXPECT_EQ(log->Count("enter"), 1);
    EXPECT_EQ(log->Count("exit"), 1);
    EXPECT_EQ(log->Count("begin") + log->Count("stay"), 0) << "a trigger never touches";
  }
  EXPECT_EQ(zoneLog.First("enter")->other, "Ball");
  EXPECT_EQ(ballLog.First("enter")->other, "Zone");
  EXPECT_LT(zoneLog.First("enter")->step, zoneLog.First("exit")->step);
  EXPECT_NEAR(ball.transform().position().y, reference.transform().position().y, 1e-4f)
      << "fell as if nothing was there";
}

TEST_F(PhysicsWorldTest, TriggerDisabledInsideItsCallbackRaisesNoFurtherEnters) {
  struct OneShot : Component {
    int enters = 0;
    void OnTriggerEnter(Collider&) override {
      ++enters;
      // Switches the zone off while the other two balls are still due to be reported in the same
      // step.
      GetComponent<Collider>()->SetEnabled(false);
    }
  };
  world().gravity = Vector3::Zero();
  SceneObject& zone = StaticBox("Zone", {0, 0, 0}, {4, 4, 4});
  zone.GetComponent<Collider>()->isTrigger = true;
  OneShot& shot = zone.AddComponent<OneShot>();
  std::vector<ContactLog*> balls;
  // The balls at x = -1, 0 and 1 all start inside the zone, so their enters fall together.
  for (int i = 0; i < 3; ++i) {
    RigidBody& b = DynamicSphere("Ball" + std::to_string(i), {-1.0f + i, 0, 0}, 0.2f);
    balls.push_back(&b.object().AddComponent<ContactLog>());
  }
  Step(3);
  EXPECT_EQ(shot.enters, 1);
  int ballEnters = 0;
  for (ContactLog* l : balls) ballEnters += l->Count("enter");
  // The ball of the first pair may or may not have been told before the zone switched itself off,
  // so 0 and 1 are both right.
  EXPECT_LE(ballEnters, 1) << "after the zone went off, no ball hears of it entering";
}

// ---- Collision matrix ----

TEST_F(PhysicsWorldTest, IgnoredLayerPairsPassThroughAndLayerChangesApplyAtTheNextStep) {
  // Set as (8, 9) and read back as (9, 8): the order of the layers must not matter. Layer 8 still
  // collides with itself.
  world().IgnoreLayerCollision(8, 9);
  EXPECT_TRUE(world().GetIgnoreLayerCollision(9, 8));
  EXPECT_FALSE(world().GetIgnoreLayerCollision(8, 8));
  SceneObject& floor = Floor();
  floor.SetLayer(9);
  RigidBody& ghost = DynamicBox("Ghost", {-2, 0.5f, 0});
  ghost.object().SetLayer(8);
  RigidBody& solid = DynamicBox("Solid", {2, 0.5f, 0});
  Step(25);
  // Half a second of free fall is about 1.2 m, taking the ghost from 0.5 to roughly -0.7.
  EXPECT_LT(ghost.transform().position().y, -0.5f);
  EXPECT_NEAR(solid.transform().position().y, 0.5f, 0.01f);
  solid.object().SetLayer(8);
  // A sleeping body is not moved by gravity, so it has to be woken for the new layer to show.
  solid.WakeUp();
  Step(25);
  EXPECT_LT(solid.transform().position().y, -0.5f) << "moved to the ignored layer: falls";
}

// ---- Transform sync ----

TEST_F(PhysicsWorldTest, GameCodeMovesTeleportBodiesAndStaticColliders) {
  SceneObject& floor = Floor();
  RigidBody& box = DynamicBox("Box", {0, 0.5f, 0});
  // Three seconds let the box fall asleep, so the next move also tests that a shifted static
  // collider wakes what rests on it.
  Step(150);
  ASSERT_TRUE(box.IsSleeping());
  floor.transform().SetPosition({0, 0.0f, 0});  // floor's top rises from 0 to 0.5 under the sleeping box
  Step(30);
  EXPECT_NEAR(box.transform().position().y, 1.0f, 0.02f) << "woken and pushed up";

  world().gravity = Vector3::Zero();
  box.SetVelocity({1, 0, 0});
  box.transform().SetPosition({5, 3, 0});
  Step();
  EXPECT_NEAR(box.transform().position().x, 5.02f, 1e-3f) << "teleported, velocity kept";
  // Both poses must move with the teleport. If the previous one stayed near x = 0, the half-way
  // blend would be drawn around 2.5 instead of 5 + 0.02 / 2 = 5.01.
  EXPECT_NEAR(box.previousPose().position.x, 5.0f, 1e-3f) << "no blend across the teleport";
  EXPECT_NEAR(box.interpolatedPose(0.5f).position.x, 5.01f, 1e-3f);
}

// ---- Drawing between steps ----

// Reads a body's Transform where game code (OnStep) and a camera (OnLateFrame) read it.
struct PoseProbe : Component {
  Ref<RigidBody> body;
  std::vector<Vector3> drawn;  // in OnLateFrame
  // Counts steps on which the Transform differs from the physics pose, as it would if a blended
  // pose from drawing were still in place.
  int stepsOffThePhysicsPose = 0;
  void OnStep() override {
    if (!ExactlyEqual(body->transform().position(), body->currentPose().position)) ++stepsOffThePhysicsPose;
  }
  void OnLateFrame() override { drawn.push_back(body->transform().position()); }
};

TEST_F(PhysicsWorldTest, ABodyAtConstantSpeedIsDrawnEvenlySpacedAtEveryFrameRate) {
  world().gravity = Vector3::Zero();
  const Vector3 v{6, 0, -2};
  struct Case {
    float frame;  // s
    const char* what;
  };
  const Case cases[] = {{1 / 60.0f, "60 Hz: 0 or 1 step a frame"},
                        {1 / 144.0f, "144 Hz"},
                        {1 / 30.0f, "30 Hz: 1 or 2 steps a frame"},
                        {0.05f, "20 Hz: 2 or 3 steps"},
                        {kStep, "one step a frame"}};
  for (const Case& c : cases) {
    RigidBody& box = DynamicBox("Box", {0, 1, 0});
    auto& probe = scene().CreateObject("Probe").AddComponent<PoseProbe>();
    probe.body = &box;
    Step();  // in the world from here on, so the velocity sticks
    box.SetVelocity(v);
    // Every case runs for 1.5 s: 90 frames at 60 Hz, 30 at 20 Hz.
    const int frames = static_cast<int>(std::lround(1.5f / c.frame));
    // Drops the pose recorded by the Step above, when the box had no velocity yet.
    probe.drawn.clear();
    for (int i = 0; i < frames; ++i) {
      rt.Frame(c.frame);
      // The blend is visible during OnLateFrame only; by the time Frame returns the Transform is
      // back at the step pose.
      ASSERT_TRUE(ExactlyEqual(box.transform().position(), box.position())) << c.what << ": step pose between frames";
    }
    ASSERT_GT(probe.drawn.size(), 10u);
    float worst = 0.0f;
    // From the second step on both blended poses carry the velocity.
    const size_t from = static_cast<size_t>(std::ceil(2 * kStep / c.frame)) + 1;
    // Skips the start-up, where one of the blended poses is still from rest: at 60 Hz from is
    // ceil(2.4) + 1 = 4, at 20 Hz ceil(0.8) + 1 = 2.
    for (size_t i = from; i < probe.drawn.size(); ++i) {
      const Vector3 moved = probe.drawn[i] - probe.drawn[i - 1];
      // At 60 Hz an even move is 6.32 / 60 = 0.105 m. Raw step poses would instead jump by 0 or
      // 0.126 m.
      worst = std::max(worst, (moved - v * c.frame).magnitude());
    }
    // The factors amount to 6 % of one frame's travel at any frame rate, 6.3 mm at 60 Hz. That is
    // well below the 21 mm error of an unblended step.
    EXPECT_LT(worst, 1e-3f * v.magnitude() * c.frame * 60.0f) << c.what;
    EXPECT_EQ(probe.stepsOffThePhysicsPose, 0) << c.what << ": steps see step poses";
    scene().Destroy(box.object());
    scene().Destroy(probe.object());
    Step();
  }
}

TEST_F(PhysicsWorldTest, DrawnPosesNeverReachThePhysics) {
  // The same tumbling run, drawn blended and not, with a camera-style query every frame: the step
  // poses match bit for bit.
  struct Query : Component {
    // Cast while the Transforms hold blended poses. A query also takes account of Transforms moved
    // since the last step, so it is the likeliest place for a drawn pose to be mistaken for a move
    // by game code. What the ray hits does not matter.
    void OnLateFrame() override { Physics::Of(*this)->Raycast({0, 5, -10}, Vector3::Forward(), 20.0f); }
  };
  // Builds its own runtime each time, so the two runs share no state and differ in the interpolate
  // flag alone.
  auto run = [](bool blend) {
    Runtime rt;
    rt.AddSystem(std::make_unique<PhysicsSystem>());
    Scene& s = rt.activeScene();
    PhysicsSystem::WorldOf(s)->interpolate = blend;
    s.CreateObject("Floor").AddComponent<BoxCollider>().size = {40, 1, 40};
    s.CreateObject("Query").AddComponent<Query>();
    SceneObject& o = s.CreateObject("Box");
    o.transform().SetPosition({0, 3, 0});
    o.transform().SetRotation(Quaternion::Euler(20, 30, 40));
    o.AddComponent<BoxCollider>().size = {1, 0.5f, 2};
    // The lid is a child collider without a body of its own, so the run also covers a body whose
    // colliders are spread over a hierarchy.
    SceneObject& lid = s.CreateObject("Lid", &o.transform());
    lid.transform().SetLocalPosition({0, 0.4f, 0});
    lid.AddComponent<BoxCollider>().size = {0.8f, 0.2f, 0.8f};
    RigidBody& rb = o.AddComponent<RigidBody>();
    rt.Frame(kStep);
    rb.SetVelocity({3, 2, 1});
    rb.SetAngularVelocity({1, 4, 0});
    std::vector<Pose> poses;
    // Four seconds at 60 Hz against 50 steps per second, so some frames hold no step and draw
    // nothing but a blend.
    for (int i = 0; i < 240; ++i) {
      rt.Frame(1 / 60.0f);
      poses.push_back(rb.currentPose());
    }
    return poses;
  };
  const std::vector<Pose> plain = run(false);
  const std::vector<Pose> blended = run(true);
  ASSERT_EQ(plain.size(), blended.size());
  for (size_t i = 0; i < plain.size(); ++i) {
    // Compared exactly, because a tolerance would hide a small disturbance that grows later in a
    // tumbling run.
    ASSERT_TRUE(ExactlyEqual(plain[i].position, blended[i].position)) << "frame " << i;
    ASSERT_TRUE(ExactlyEqual(plain[i].rotation, blended[i].rotation)) << "frame " << i;
  }
  // Guards against passing on two runs in which the box simply stayed put.
  EXPECT_GT(Vector3::Distance(plain.front().position, plain.back().position), 1.0f) << "it did move";
}

TEST_F(PhysicsWorldTest, AMoveByGameCodeDuringTheFrameStandsAndRestingBodiesAreLeftAlone) {
  world().gravity = Vector3::Zero();
  struct Mover : Component {
    Transform* target = nullptr;
    bool armed = false;
    void OnLateFrame() override {
      // Fires once, late in the frame, when the Transform shows a drawn pose and the step pose is
      // about to be put back.
      if (armed) target->SetPosition({0, 10, 0});
      armed = false;
    }
  };
  RigidBody& still = DynamicBox("Still", {5, 1, 0});
  Step(150);
  ASSERT_TRUE(still.IsSleeping());
  RigidBody& box = DynamicBox("Box", {0, 1, 0});
  auto& mover = scene().CreateObject("Mover").AddComponent<Mover>();
  mover.target = &box.transform();
  Step();
  box.SetVelocity({5, 0, 0});
  rt.Frame(1 / 60.0f);
  rt.Frame(1 / 60.0f);
  // Taken while the body sleeps; any write to its Transform in the frames below would raise the
  // version.
  const std::uint64_t stillVersion = still.transform().poseVersion();
  mover.armed = true;
  rt.Frame(1 / 60.0f);
  EXPECT_EQ(box.transform().position(), Vector3(0, 10, 0)) << "the teleport is kept, not the step pose";
  // Two frames last 33 ms, longer than a 20 ms step, so at least one step runs and has to start
  // from the new place.
  rt.Frame(1 / 60.0f);
  rt.Frame(1 / 60.0f);
  EXPECT_NEAR(box.position().y, 10.0f, 1e-4f) << "and physics took it up";
  EXPECT_EQ(still.transform().poseVersion(), stillVersion) << "a body at rest is never rewritten";
}

// ---- Queries ----

class PhysicsQueryTest : public PhysicsTest {
 protected:
  PhysicsQueryTest() {
    // Along +z from the origin the front faces stand at 1.5 for the zone, 4.5 for Near and 9.5 for
    // Far; the distances in the query tests follow from these.
    near_ = &StaticBox("Near", {0, 0, 5}, {2, 2, 1});
    far_ = &StaticBox("Far", {0, 0, 10}, {2, 2, 1});
    zone_ = &StaticBox("Zone", {0, 0, 2}, {2, 2, 1});
    zone_->GetComponent<Collider>()->isTrigger = true;
  }
  SceneObject *near_, *far_, *zone_;
};

TEST_F(PhysicsQueryTest, RaycastFindsTheNearestRespectingMaskAndTriggers) {
  struct Case {
    const char* what;
    LayerMask mask;
    QueryTriggers triggers;
    float maxDistance;
    const char* expected;  // null: no hit
  };
  // Takes Near out of the default mask. With triggers ignored the default ray therefore passes
  // both Zone and Near and ends at Far, and only the mask with every layer still finds Near.
  near_->SetLayer(Layers::kIgnoreRaycast);
  const Case cases[] = {
      {"triggers count by default", kDefaultRaycastLayers, QueryTriggers::Collide, 100, "Zone"},
      {"triggers ignored", kDefaultRaycastLayers, QueryTriggers::Ignore, 100, "Far"},
      {"everything", LayerMask::Everything(), QueryTriggers::Ignore, 100, "Near"},
      {"too short", LayerMask::Everything(), QueryTriggers::Ignore, 4, nullptr},
      {"layer 0 masked out", LayerMask::Of(5), QueryTriggers::Collide, 100, nullptr},
  };
  for (const Case& c : cases) {
    auto hit = world().Raycast({0, 0, 0}, Vector3::Forward(), c.maxDistance, c.mask, c.triggers);
    if (!c.expected) {
      EXPECT_FALSE(hit) << c.what;
      continue;
    }
    ASSERT_TRUE(hit) << c.what;
    EXPECT_EQ(hit->collider->object().name(), c.expected) << c.what;
  }
  auto hit = world().Raycast({0, 0, 0}, Vector3::Forward(), 100, LayerMask::Everything(), QueryTriggers::Ignore);
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->distance, 4.5f, 1e-3f);
  EXPECT_NEAR(hit->point.z, 4.5f, 1e-3f);
  EXPECT_NEAR(hit->normal.z, -1.0f, 1e-3f);
  EXPECT_EQ(hit->rigidbody, nullptr);
  EXPECT_EQ(hit->transform(), &near_->transform());
}

TEST_F(PhysicsQueryTest, RayHitsOnBoxesAreExactWhateverTheirSize) {
  // A level floor is often one big box; wheels stand on ray hits against it.
  struct Case {
    float size;        // edge of the floor box (m)
    float yaw, pitch;  // floor orientation (deg)
  };
  // Errors that grow with the size of the box or with its rotation would show in the large turned
  // floors, while the 10 m one serves as the plain reference.
  const Case cases[] = {{10, 0, 0}, {400, 0, 0}, {400, 37, 0}, {1000, 10, 5}};
  for (const Case& c : cases) {
    Runtime local;
    local.AddSystem(std::make_unique<PhysicsSystem>());
    SceneObject& floor = local.activeScene().CreateObject("Floor");
    floor.transform().SetRotation(Quaternion::Euler(c.pitch, c.yaw, 0));
    // Moves the centre half a thickness down the tilted normal, so the top face passes through the
    // world origin.
    floor.transform().SetPosition(floor.transform().rotation() * Vector3(0, -0.5f, 0));
    floor.AddComponent<BoxCollider>().size = {c.size, 1, c.size};
    const Vector3 up = floor.transform().up();
    // In the floor's own frame the ray starts at height 2.5 and the top face is at 0.5, so the
    // distance is 2.0 at any size or tilt. The point is off centre: for 400 m it is at x = 120, z
    // = -80.
    const Vector3 origin = floor.transform().TransformPoint({c.size * 0.3f, 2.5f, -c.size * 0.2f});
    auto hit = PhysicsSystem::WorldOf(local.activeScene())->Raycast(origin, -up, 10);
    ASSERT_TRUE(hit) << c.size;
    EXPECT_NEAR(hit->distance, 2.0f, 1e-4f) << "box " << c.size << " yaw " << c.yaw;
    EXPECT_NEAR(Vector3::Dot(hit->normal, up), 1.0f, 1e-5f);
  }
}

TEST_F(PhysicsQueryTest, RaysFindALongBoxAlongItsWholeLength) {
  // The box runs from z = 0 to 3000 with its top at y = 0. The samples reach to 1 m before the
  // end, and the last ray falls 1 m past it.
  SceneObject& runway = StaticBox("Runway", {0, -0.5f, 1500}, {40, 1, 3000});
  for (float z : {20.0f, 1000.0f, 2900.0f, 2999.0f}) {
    auto hit = world().Raycast({0.3f, 0.5f, z}, Vector3::Down(), 1.0f);
    ASSERT_TRUE(hit) << "z " << z;
    EXPECT_EQ(&hit->collider->object(), &runway);
    EXPECT_NEAR(hit->distance, 0.5f, 1e-5f);
  }
  EXPECT_FALSE(world().Raycast({0.3f, 0.5f, 3001}, Vector3::Down(), 1.0f)) << "past its end";
}

TEST_F(PhysicsQueryTest, RaysStartingInsideAColliderDoNotReportIt) {
  // Covers the box, the triangle mesh and the sphere, since each shape has its own ray test. From
  // inside the mesh a ray meets the back of its triangles, which must not count as a hit.
  auto cube = std::make_shared<Mesh>(
      std::vector<Vector3>{
          {-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1}, {-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}},
      // Clockwise seen from outside.
      std::vector<int>{0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4,
                       3, 7, 6, 3, 6, 2, 0, 4, 7, 0, 7, 3, 1, 2, 6, 1, 6, 5});
  SceneObject& mesh = scene().CreateObject("Mesh");
  mesh.transform().SetPosition({0, 20, 0});
  mesh.AddComponent<MeshCollider>().SetMesh(cube);
  SceneObject& sphere = scene().CreateObject("Sphere");
  sphere.transform().SetPosition({0, 40, 0});
  sphere.AddComponent<SphereCollider>().radius = 1;
  struct Case {
    const char* name;
    Vector3 centre;
  };
  for (const Case& c : {Case{"Near", {0, 0, 5}}, Case{"Mesh", {0, 20, 0}}, Case{"Sphere", {0, 40, 0}}}) {
    auto inside = world().Raycast(c.centre, Vector3::Right(), 10, LayerMask::Everything());
    EXPECT_FALSE(inside) << c.name << " hit " << (inside ? inside->collider->object().name() : "");
    // Starting 5 m to the left of a shape that reaches 1 m from its centre gives 5 - 1 = 4 m.
    auto outside = world().Raycast(c.centre - Vector3(5, 0, 0), Vector3::Right(), 10, LayerMask::Everything());
    ASSERT_TRUE(outside) << c.name;
    EXPECT_EQ(outside->collider->object().name(), c.name);
    EXPECT_NEAR(outside->distance, 4.0f, 0.02f) << c.name;
    EXPECT_NEAR(outside->normal.x, -1.0f, 0.02f) << c.name;
  }
}

TEST_F(PhysicsQueryTest, RaycastAllLinecastSphereCastAndOverlaps) {
  RaycastHit buffer[8];
  EXPECT_EQ(world().RaycastAll({0, 0, 0}, Vector3::Forward(), 100, buffer), 3);
  EXPECT_EQ(
      world().RaycastAll({0, 0, 0}, Vector3::Forward(), 100, buffer, kDefaultRaycastLayers, QueryTriggers::Ignore), 2);
  // The span gives the capacity: three colliders lie on the ray, but one is written and counted.
  EXPECT_EQ(world().RaycastAll({0, 0, 0}, Vector3::Forward(), 100, std::span(buffer, 1)), 1) << "clipped to the buffer";

  // The segment lies in the gap between Near's back at 5.5 and Far's front at 9.5. The next one
  // runs backwards from 12 and meets Far's rear face at 10.5.
  EXPECT_FALSE(world().Linecast({0, 0, 6}, {0, 0, 9}));
  auto line = world().Linecast({0, 0, 12}, {0, 0, 6});
  ASSERT_TRUE(line);
  EXPECT_EQ(line->collider->object().name(), "Far");

  // A sphere passing beside the box's edge still hits it; a ray there would not.
  EXPECT_FALSE(world().Raycast({1.3f, 0, 0}, Vector3::Forward(), 100, kDefaultRaycastLayers, QueryTriggers::Ignore));
  auto swept =
      world().SphereCast({1.3f, 0, 0}, 0.5f, Vector3::Forward(), 100, kDefaultRaycastLayers, QueryTriggers::Ignore);
  ASSERT_TRUE(swept);
  EXPECT_EQ(swept->collider->object().name(), "Near");
  // The centre passes 0.3 m outside the edge at x = 1, so a 0.5 m sphere touches it sqrt(0.25 -
  // 0.09) = 0.4 m before the face: 4.5 - 0.4 = 4.1 m.
  EXPECT_NEAR(swept->distance, 4.5f - std::sqrt(0.5f * 0.5f - 0.3f * 0.3f), 0.04f) << "box edges are rounded by 4 cm";
  auto fromInside =
      world().SphereCast({0, 0, 5}, 0.3f, Vector3::Forward(), 100, kDefaultRaycastLayers, QueryTriggers::Ignore);
  ASSERT_TRUE(fromInside);
  EXPECT_EQ(fromInside->collider->object().name(), "Far") << "the box it starts in is not reported";

  // The sphere reaches from z = 2.3 to 4.7, just into Zone, which ends at 2.5, and Near, which
  // begins at 4.5. Ignoring triggers leaves Near.
  auto around = world().OverlapSphere({0, 0, 3.5f}, 1.2f);
  ASSERT_EQ(around.size(), 2u);
  EXPECT_EQ(world().OverlapSphere({0, 0, 3.5f}, 1.2f, kDefaultRaycastLayers, QueryTriggers::Ignore).size(), 1u);
  EXPECT_TRUE(world().CheckSphere({0, 0, 10.8f}, 0.5f));
  EXPECT_FALSE(world().CheckSphere({0, 0, 10.8f}, 0.5f, LayerMask::Of(3)));
  // Reaches from 6.5 to 8.5, inside the empty gap between Near and Far.
  EXPECT_FALSE(world().CheckSphere({0, 0, 7.5f}, 1.0f));
}

TEST_F(PhysicsQueryTest, QueriesSeeBodiesOnTheirCollidersAndMovesSinceTheLastStep) {
  RigidBody& body = DynamicBox("Body", {0, 0, 3.5f}, {1, 1, 1});
  body.useGravity = false;
  // Cast before any step has run, so the query itself must take in colliders created since.
  auto hit = world().Raycast({0, 0, 0}, Vector3::Forward(), 100, kDefaultRaycastLayers, QueryTriggers::Ignore);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->rigidbody, &body);
  // The ray ends at 4.2, past the body's face at 3 but short of Near's at 4.5, so skipping the
  // body leaves nothing to hit.
  EXPECT_FALSE(
      world().Raycast({0, 0, 0}, Vector3::Forward(), 4.2f, kDefaultRaycastLayers, QueryTriggers::Ignore, &body))
      << "the ignored body's colliders are skipped";
  Step();
  // Near's front face moves to z = 1, and the body leaves the line of the ray altogether.
  near_->transform().SetPosition({0, 0, 1.5f});
  body.transform().SetPosition({0, 10, 0});
  rt.Frame(0.001f);  // a frame without a step
  hit = world().Raycast({0, 0, 0}, Vector3::Forward(), 100, kDefaultRaycastLayers, QueryTriggers::Ignore);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider->object().name(), "Near");
  EXPECT_NEAR(hit->distance, 1.0f, 1e-3f);
}

}  // namespace
}  // namespace engine

namespace engine::testing {
namespace {

// Writes every contact begin of its object, in arrival order, into one shared list.
struct BeginOrder : Component {
  std::vector<std::string>* order = nullptr;
  void OnContactBegin(const Collision& c) override {
    // Stores receiver and other as one string, so comparing two lists checks both which pairs were
    // reported and in what order.
    order->push_back(object().name() + "<" + (c.otherObject ? c.otherObject->name() : std::string("?")));
  }
};

// Which pairs call back first must not depend on where the allocator put the colliders: damage and
// scores add up in callback order, so a replay would drift.
std::vector<std::string> LandTenBoxes(int heapNoise) {
  std::vector<std::unique_ptr<char[]>> noise;
  // Blocks of 64, 112, 160 bytes and so on are kept alive until the end, so the objects created
  // later get other addresses.
  for (int i = 0; i < heapNoise; ++i) noise.push_back(std::make_unique<char[]>(static_cast<size_t>(64 + 48 * i)));
  Runtime rt;
  rt.AddSystem(std::make_unique<PhysicsSystem>());
  Scene& s = rt.activeScene();
  std::vector<std::string> order;
  SceneObject& floor = s.CreateObject("Floor");
  floor.transform().SetPosition({0, -0.5f, 0});
  floor.AddComponent<BoxCollider>().size = {40, 1, 40};
  floor.AddComponent<BeginOrder>().order = &order;
  for (int i = 0; i < 10; ++i) {
    // Puts further blocks between the boxes, sized by heapNoise, so the spacing of the objects in
    // memory changes and not just where they begin.
    if (i % 3 == 0) noise.push_back(std::make_unique<char[]>(static_cast<size_t>(200 * (heapNoise + 1))));
    SceneObject& o = s.CreateObject("Box" + std::to_string(i));
    // Equal heights make all ten land on the same step, where the order of callbacks is not
    // already settled by time. They stand 2 m apart from x = -9 to 9 and do not touch.
    o.transform().SetPosition({static_cast<float>(i) * 2.0f - 9.0f, 0.6f, 0});
    o.AddComponent<BoxCollider>().size = Vector3::One();
    o.AddComponent<RigidBody>();
    o.AddComponent<BeginOrder>().order = &order;
  }
  // The 0.1 m drop takes about 0.14 s, and 30 frames last 0.6 s.
  for (int i = 0; i < 30; ++i) rt.Frame(kStep);
  return order;
}

TEST(ContactOrder, SimultaneousContactsCallBackInTheSameOrderEveryRun) {
  const std::vector<std::string> first = LandTenBoxes(0);
  ASSERT_EQ(first.size(), 20u) << "every box lands once, reported to both sides";
  // The run without noise is the reference; the others differ from it in heap layout alone, so a
  // different list means that addresses decided the order.
  for (int noise : {1, 7, 31}) EXPECT_EQ(LandTenBoxes(noise), first) << "heap noise " << noise;
}

}  // namespace
}  // namespace engine::testing
