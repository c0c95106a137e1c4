// The character capsule against static geometry, slopes, steps, layers and bodies.
#include "engine/physics/character_controller.h"

#include <gtest/gtest.h>

#include <cmath>

#include "physics_fixture.h"

namespace engine {
namespace {

using testing::PhysicsTest;

// Metres per second squared; the ledge test measures the fall against it.
constexpr float kG = 9.81f;

// Walks the controller every physics step, the way game code does.
struct Walker : Component {
  // Borrowed, and set by Character(). It has to be set before the first step because OnStep uses
  // it without a check.
  CharacterController* cc = nullptr;
  Vector3 velocity;
  bool grounded = false;
  // Runs up over the walker's whole life and is not reset, so tests compare it with an earlier
  // reading.
  int airborneSteps = 0;
  void OnStep() override {
    grounded = cc->SimpleMove(velocity);
    if (!grounded) ++airborneSteps;
  }
};

class CharacterTest : public PhysicsTest {
 protected:
  // A 0.5 m x 2 m capsule with its feet at `feet`.
  CharacterController& Character(const Vector3& feet, const Vector3& velocity = {}) {
    SceneObject& o = scene().CreateObject("Character");
    o.transform().SetPosition(feet);
    CharacterController& cc = o.AddComponent<CharacterController>();
    // Puts the middle of the 2 m capsule 1 m above the object's origin, which makes the object's
    // position the position of the feet.
    cc.center = {0, 1, 0};
    // Replaces the pointer from an earlier call, so walker belongs to the character made last.
    walker = &o.AddComponent<Walker>();
    walker->cc = &cc;
    walker->velocity = velocity;
    return cc;
  }
  Vector3 Feet(const CharacterController& cc) const { return cc.transform().position(); }

  // A ramp rising toward +x from the ground at x = foot.
  void Ramp(float degrees, float foot) {
    const Quaternion q = Quaternion::AngleAxis(degrees, Vector3::Forward());
    // 5 m up the slope from the foot is the middle of the 10 m box's top face, so the top face
    // starts exactly at (foot, 0). For 60 degrees and foot 2 this gives (4.5, 4.33).
    const Vector3 topCentre = Vector3(foot, 0, 0) + (q * Vector3::Right()) * 5.0f;
    // Goes down half the 1 m thickness along the slope's own normal, from the top face to the
    // box's centre.
    SceneObject& o = StaticBox("Ramp", topCentre - (q * Vector3::Up()) * 0.5f, {10, 1, 6});
    o.transform().SetRotation(q);
  }

  // Null until Character() runs, and not valid once that character's object is destroyed.
  Walker* walker = nullptr;
};

TEST_F(CharacterTest, StandsOnFlatGroundWithoutSinkingOrDrifting) {
  Floor();
  // Starts 0.3 m up, so the first steps are a short drop and count as airborne.
  CharacterController& cc = Character({0, 0.3f, 0});
  Step(50);
  ASSERT_TRUE(cc.isGrounded());
  const Vector3 rest = Feet(cc);
  EXPECT_NEAR(rest.y, 0.0f, 0.003f) << "the capsule's surface rests on the floor";
  // Taken after landing; from here on the count must not rise.
  const int airborne = walker->airborneSteps;
  Step(150);
  EXPECT_EQ(walker->airborneSteps, airborne) << "grounded on every step";
  EXPECT_LT(Vector3::Distance(Feet(cc), rest), 1e-3f);
  EXPECT_LT(cc.velocity().magnitude(), 1e-3f);
  EXPECT_NEAR(cc.groundNormal().y, 1.0f, 1e-4f);
}

TEST_F(CharacterTest, ClimbsStepsUpToStepOffsetOnly) {
  struct Case {
    float height;
    bool climbs;
  };
  // The limit has to lie between 0.3, which is climbed, and 0.4, which is not.
  const Case cases[] = {{0.1f, true}, {0.3f, true}, {0.4f, false}, {0.5f, false}};
  for (const Case& c : cases) {
    SceneObject& floor = Floor();
    SceneObject& step = StaticBox("Step", {3.5f, c.height / 2, 0}, {4, c.height, 6});  // face at x = 1.5
    CharacterController& cc = Character({0, 0, 0}, {2, 0, 0});
    Step(100);
    if (c.climbs) {
      EXPECT_NEAR(Feet(cc).y, c.height, 0.005f) << "step " << c.height;
      // 100 steps of 0.02 s at 2 m/s make 4 m, still on the box, which ends at x = 5.5.
      EXPECT_NEAR(Feet(cc).x, 4.0f, 0.1f) << "kept walking on top";
      EXPECT_NEAR(cc.velocity().x, 2.0f, 0.05f);
    } else {
      EXPECT_NEAR(Feet(cc).y, 0.0f, 0.005f) << "step " << c.height;
      // The face at 1.5 less the capsule's 0.5 m radius.
      EXPECT_NEAR(Feet(cc).x, 1.0f, 0.03f) << "stopped against its face";
    }
    EXPECT_TRUE(cc.isGrounded());
    // The cases share one scene, so what this one built has to go before the next builds in the
    // same place.
    for (SceneObject* o : {&floor, &step, &cc.object()}) scene().Destroy(*o);
    Step();
  }
}

TEST_F(CharacterTest, StopsAtAThinWallAtAnySpeed) {
  // At 40 m/s a step covers 0.8 m, eight times the wall's thickness, so checking just the end
  // position of a move would not be enough.
  for (float speed : {2.0f, 10.0f, 40.0f}) {
    SceneObject& floor = Floor();
    SceneObject& wall = StaticBox("Wall", {3, 1.5f, 0}, {0.1f, 3, 6});  // face at x = 2.95
    CharacterController& cc = Character({0, 0, 0}, {speed, 0, 0});
    // The maximum over all steps, because a capsule that went into the wall and was pushed back
    // would look right at the end.
    float furthest = 0;
    for (int i = 0; i < 100; ++i) {
      Step();
      furthest = std::max(furthest, Feet(cc).x);
    }
    // The face at 2.95 less the 0.5 m radius gives 2.45.
    EXPECT_LT(furthest, 2.45f + 0.002f) << speed << " m/s";
    EXPECT_GT(Feet(cc).x, 2.45f - 0.03f) << speed << " m/s: reaches the wall";
    EXPECT_TRUE(cc.collisionFlags() & CollisionFlags::kSides);
    for (SceneObject* o : {&floor, &wall, &cc.object()}) scene().Destroy(*o);
    Step();
  }
}

TEST_F(CharacterTest, SlidesAlongAWallMetAt45Degrees) {
  Floor();
  const Quaternion q = Quaternion::AngleAxis(45, Vector3::Up());
  const Vector3 centre(0, 1.5f, 3);
  StaticBox("Wall", centre, {0.2f, 3, 20}).transform().SetRotation(q);
  const Vector3 normal = q * Vector3::Right();  // facing the character
  const Vector3 tangent = q * Vector3::Forward();
  CharacterController& cc = Character({0, 0, 0}, {0, 0, 4});
  // The gap to the wall is about 1.52 m along its normal and closes at 2.83 m/s, so contact comes
  // after some 0.54 s of this second.
  Step(50);  // reaches the wall and slides
  const Vector3 before = Feet(cc);
  // 50 steps are one second, so the distance moved equals the speed: 4 cos 45 = 2.83 along the
  // wall.
  Step(50);
  const Vector3 moved = Feet(cc) - before;
  EXPECT_NEAR(Vector3::Dot(moved, tangent), 4.0f * std::cos(45 * math::kDeg2Rad), 0.1f) << "the speed along the wall";
  EXPECT_NEAR(Vector3::Dot(moved, normal), 0.0f, 0.01f);
  EXPECT_NEAR(moved.y, 0.0f, 0.005f);
  // The distance to the wall's centre plane, less half its 0.2 m thickness, is the distance to its
  // face, which must not drop below the radius.
  EXPECT_GE(Vector3::Dot(Feet(cc) - centre, normal) - 0.1f, 0.5f - 0.005f) << "never into the wall";
  EXPECT_TRUE(cc.isGrounded());
}

TEST_F(CharacterTest, WalksUpSlopesUpToSlopeLimitOnly) {
  struct Case {
    float degrees;
    bool climbs;
  };
  const Case cases[] = {{20, true}, {40, true}, {50, false}, {60, false}};
  for (const Case& c : cases) {
    SceneObject& floor = Floor();
    Ramp(c.degrees, 2.0f);
    CharacterController& cc = Character({0, 0, 0}, {3, 0, 0});
    // Kept over the whole run, so that climbing a steep slope and sliding back down would still be
    // noticed.
    float highest = 0;
    for (int i = 0; i < 100; ++i) {
      Step();
      highest = std::max(highest, Feet(cc).y);
    }
    if (c.climbs) {
      // On the slope the feet stay on its surface: height = (x - foot) tan(angle), give or take the
      // capsule's round bottom.
      EXPECT_GT(Feet(cc).y, 1.0f) << c.degrees << " degrees";
      // 2 s at 3 m/s is 6 m of walking; the bound leaves room for the part that goes into rising.
      EXPECT_GT(Feet(cc).x, 4.5f) << c.degrees << " degrees: kept its pace";
      EXPECT_TRUE(cc.isGrounded());
    } else {
      EXPECT_LT(highest, 0.05f) << c.degrees << " degrees";
      EXPECT_LT(Feet(cc).x, 2.0f) << c.degrees << " degrees";
      EXPECT_TRUE(cc.isGrounded()) << "stands on the floor at the foot";
    }
    scene().Destroy(floor);
    // Ramp() returns nothing, so the object is looked up by name, which works because there is one
    // ramp at a time.
    scene().Destroy(*scene().FindByName("Ramp"));
    scene().Destroy(cc.object());
    Step();
  }
}

TEST_F(CharacterTest, SlidesDownASlopeTooSteepToStandOn) {
  Floor();
  Ramp(60, 2.0f);
  // On 60 degrees the round bottom touches while the feet are still 0.5 / cos 60 - 0.5 = 0.5 m
  // above the surface, so contact comes at about 3.96 m and the drop is short.
  CharacterController& cc = Character({4, 4.1f, 0});  // just above the slope, 3.46 m up
  Step(10);
  // Touching a slope this steep does not count as standing. The walker's velocity is zero, so the
  // way down comes from the controller itself.
  EXPECT_FALSE(cc.isGrounded());
  EXPECT_LT(Feet(cc).x, 4.0f) << "pushed downhill";
  Step(100);
  EXPECT_TRUE(cc.isGrounded());
  EXPECT_NEAR(Feet(cc).y, 0.0f, 0.005f) << "down on the floor";
  EXPECT_LT(Feet(cc).x, 2.0f);
}

TEST_F(CharacterTest, FallsOffALedgeUnderGravity) {
  Floor();
  StaticBox("Platform", {-2, 1, 0}, {6, 2, 6});  // top at y = 2, edge at x = 1
  CharacterController& cc = Character({0, 2, 0}, {2, 0, 0});
  int steps = 0;
  // grounded is false before the first step has run; without the steps < 2 part the loop would end
  // before the character moved.
  while (walker->grounded || steps < 2) {
    Step();
    ASSERT_LT(++steps, 100) << "never left the ledge";
  }
  EXPECT_GT(Feet(cc).x, 1.0f) << "left past the edge";
  // Clear of the edge (the capsule rolls over it first), it falls freely.
  while (Feet(cc).x < 1.6f) Step();
  const float top = Feet(cc).y;
  // It already has some downward speed from rolling off the edge, so the checks below measure
  // changes from here.
  const float v0 = cc.velocity().y;
  Step(10);
  const float t = 10 * testing::kStep;
  // Ten steps are 0.2 s, so the change should be about -1.96 m/s.
  EXPECT_NEAR(cc.velocity().y - v0, -kG * t, 0.03f * kG * t) << "gravity's pace";
  // Within the first-order error of stepping gravity (half g t dt).
  EXPECT_NEAR(top - Feet(cc).y, -v0 * t + 0.5f * kG * t * t, 0.5f * kG * t * testing::kStep + 0.005f);
  EXPECT_NEAR(cc.velocity().x, 2.0f, 1e-3f) << "keeps walking in the air";
  Step(60);
  EXPECT_TRUE(cc.isGrounded());
  EXPECT_NEAR(Feet(cc).y, 0.0f, 0.005f) << "landed on the floor";
}

TEST_F(CharacterTest, CollisionMatrixDecidesWhatStopsIt) {
  for (bool ignored : {false, true}) {
    // The setting belongs to the world, which both passes share, so it is written each time
    // instead of relying on a default.
    world().IgnoreLayerCollision(8, 9, ignored);
    SceneObject& floor = Floor();
    SceneObject& wall = StaticBox("Wall", {2, 1.5f, 0}, {0.5f, 3, 6});
    wall.SetLayer(8);
    CharacterController& cc = Character({0, 0, 0}, {4, 0, 0});
    cc.object().SetLayer(9);
    Step(50);
    if (ignored) {
      // One second at 4 m/s, and the wall's far face is at 2.25.
      EXPECT_GT(Feet(cc).x, 3.0f) << "walks through a layer it ignores";
    } else {
      // The near face at 2 - 0.25 = 1.75, less the 0.5 m radius.
      EXPECT_NEAR(Feet(cc).x, 1.25f, 0.03f) << "stopped by the wall";
    }
    for (SceneObject* o : {&floor, &wall, &cc.object()}) scene().Destroy(*o);
    Step();
  }
}

// Bodies meet the capsule as a fixed obstacle; walking into one pushes it lightly.
TEST_F(CharacterTest, BodiesNeitherPushItNorGetFlung) {
  Floor();
  CharacterController& cc = Character({0, 0, 0});
  Step(5);
  const Vector3 rest = Feet(cc);
  auto hit = world().Raycast({5, 1, 0}, Vector3::Left(), 10);
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->collider, &cc) << "queries see the capsule";

  RigidBody& thrown = DynamicBox("Thrown", {-3, 1, 0}, {0.5f, 0.5f, 0.5f}, 20);
  thrown.SetVelocity({15, 0, 0});
  // 0.6 s at 15 m/s would take the box 9 m, well past the character, if nothing stopped it.
  Step(30);
  EXPECT_LT(Vector3::Distance(Feet(cc), rest), 0.005f) << "not pushed by a 20 kg box at 15 m/s";
  // The box's centre can come as near as the radius plus its own half width, 0.75 m, with 2 cm to
  // spare.
  EXPECT_LT(thrown.position().x, -0.5f - 0.25f + 0.02f) << "and the box did not pass through";
  scene().Destroy(thrown.object());

  struct Case {
    float mass;
    float minMoved, maxMoved;  // m over 2 s of walking into it at 2 m/s
  };
  const Case cases[] = {{10, 0.5f, 5.0f}, {1000, 0.0f, 0.02f}};
  for (const Case& c : cases) {
    // The previous case left the character where it walked to, so it is put back before the new
    // crate arrives.
    cc.transform().SetPosition({0, 0, 0});
    RigidBody& crate = DynamicBox("Crate", {2, 0.5f, 0}, Vector3::One(), c.mass);
    // Lets the crate settle while the walker still stands, so that start does not include the
    // settling.
    Step(5);
    const Vector3 start = crate.position();
    walker->velocity = {2, 0, 0};
    float closest = 10;
    for (int i = 0; i < 100; ++i) {
      Step();
      // The gap between the crate's near face and the capsule's front, each 0.5 m from its centre;
      // below zero they overlap.
      closest = std::min(closest, crate.position().x - 0.5f - (Feet(cc).x + 0.5f));
    }
    // Stops the walker so that it stands still while the next crate settles.
    walker->velocity = {};
    const float moved = crate.position().x - start.x;
    EXPECT_GE(moved, c.minMoved) << c.mass << " kg";
    EXPECT_LE(moved, c.maxMoved) << c.mass << " kg";
    EXPECT_GT(closest, -0.01f) << c.mass << " kg: never inside the crate";
    // Somewhat above the walker's own 2 m/s; a crate thrown out of an overlap would be faster.
    EXPECT_LT(crate.velocity().magnitude(), 3.0f) << c.mass << " kg: not flung";
    scene().Destroy(crate.object());
    Step();
  }
}

TEST_F(CharacterTest, MoveWithoutPhysicsJustTranslates) {
  // A runtime of its own, apart from the fixture's world, with no physics set up on it.
  Runtime bare;
  LogCapture quiet;
  SceneObject& o = bare.activeScene().CreateObject("Character");
  CharacterController& cc = o.AddComponent<CharacterController>();
  bare.Frame(0.02f);
  cc.Move({1, 2, 3});
  // Exact equality: Move takes a displacement, and the frame time does not scale it.
  EXPECT_EQ(o.transform().position(), Vector3(1, 2, 3));
  EXPECT_FALSE(cc.isGrounded());
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

TEST_F(CharacterTest, WalkingThroughAStaticTriggerEntersAndLeavesOnBothSides) {
  // Getting into a car works through a trigger zone beside the door.
  Floor();
  // Spans x from 2.5 to 3.5, so the capsule is inside while its feet are between 2 and 4.
  SceneObject& zone = StaticBox("DoorZone", {3, 1, 0}, {1, 2, 2});
  zone.GetComponent<Collider>()->isTrigger = true;
  auto& zoneLog = zone.AddComponent<testing::ContactLog>();
  CharacterController& cc = Character({0, 0.02f, 0}, {4, 0, 0});
  auto& walkerLog = cc.object().AddComponent<testing::ContactLog>();
  Step(100);  // 2 s at 4 m/s: in and out again
  // Keeps the order of events but drops other kinds, such as the contact with the floor, so the
  // lists can be compared whole and a second enter would fail.
  auto kinds = [](const testing::ContactLog& log) {
    std::vector<std::string> out;
    for (auto& e : log.entries)
      if (e.what == "enter" || e.what == "exit") out.push_back(e.what + ":" + e.other);
    return out;
  };
  EXPECT_EQ(kinds(zoneLog), (std::vector<std::string>{"enter:Character", "exit:Character"}));
  EXPECT_EQ(kinds(walkerLog), (std::vector<std::string>{"enter:DoorZone", "exit:DoorZone"}));
  EXPECT_GT(Feet(cc).x, 5.0f) << "a trigger does not block";
}

}  // namespace
}  // namespace engine
