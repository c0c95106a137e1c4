/*
 * Pins down how VehicleController turns a body's motion into speed, travel angle and direction,
 * and how it measures, resets, restores and reports on itself. Two table tests call its static
 * functions with plain numbers. The others build a VehicleRig, step the runtime and read the
 * getters, because values such as grounding and visibility come from the frames that have run.
 * Scene changes the creation hooks must see go into the rig's configure callback or RigOptions;
 * event subscriptions are made after the rig is built and before the step or call that fires them.
 */
#include "game/vehicle/vehicle_controller.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/collision.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "vehicle_rig.h"

namespace game {
namespace {

using engine::LogLevel;
using engine::Vector3;
using Rig = test::VehicleRig<VehicleController>;

TEST(VehicleController, VelocityAngleOfLocalVelocities) {
  struct Case {
    Vector3 v;
    float expected;
  };
  // The angle is signed about the up axis, and straight back is -180, which the tolerance keeps
  // apart from +180. Height plays no part: {0.09, 5, 0} would read 90 from its sideways share, but
  // 0.09 m/s is under the threshold, so 0 is expected.
  const Case cases[] = {
      {{0, 0, 10}, 0.0f},    {{0, 0, -10}, -180.0f},   {{10, 0, 0}, 90.0f},
      {{-10, 0, 0}, -90.0f}, {{1, 0, 1}, 45.0f},       {{-1, 0, -1}, -135.0f},
      {{0, -30, 0}, 0.0f},   {{0.09f, 5, 0.0f}, 0.0f}, {{0.0f, 0, -0.2f}, -180.0f},  // just above the 0.1 m/s threshold
  };
  for (const Case& c : cases)
    EXPECT_NEAR(VehicleController::ComputeVelocityAngle(c.v), c.expected, 1e-4f) << ToText(c.v);
}

TEST(VehicleController, DirectionBySpeedAndAngle) {
  struct Case {
    float speed, angle;
    int expected;
  };
  // Speed is tested first: below 1 m/s the result is 0 whatever the angle, so 0.99 at 180 degrees
  // gives 0. From 1 m/s on, an angle strictly within 90 degrees of forward gives 1, and exactly 90
  // to either side already gives -1.
  const Case cases[] = {{0.0f, 0.0f, 0},   {0.99f, 180.0f, 0}, {1.0f, 0.0f, 1},     {5.0f, 89.9f, 1},
                        {5.0f, 90.0f, -1}, {5.0f, -90.0f, -1}, {5.0f, -180.0f, -1}, {5.0f, -45.0f, 1}};
  for (const Case& c : cases)
    EXPECT_EQ(VehicleController::DirectionOf(c.speed, c.angle), c.expected) << c.speed << " " << c.angle;
}

// A vehicle floating without gravity or wheels: its velocity stays exactly what the test sets.
class FloatingVehicle : public ::testing::Test {
 protected:
  FloatingVehicle()
      : rig(Opts(), [](Rig& r) {
          r.body->useGravity = false;
          r.body->angularDrag = 0.0f;
        }) {}
  // Static because it is called while rig, the fixture's member, is still being constructed.
  static test::RigOptions Opts() {
    test::RigOptions o;
    o.withFloor = false;
    o.withWheels = false;
    o.position = {0, 50, 0};
    return o;
  }
  // The rig's heading is 0 here, so world and local axes agree and v can be read as a local
  // velocity. Two frames are run so that the previous angle, and not just the present one, stems
  // from the new velocity.
  void Move(const Vector3& v) {
    rig.body->SetVelocity(v);
    rig.Frames(2);
  }
  Rig rig;
};

TEST_F(FloatingVehicle, StraightBackwardsIsMinus180) {
  Move({0, 0, -10});
  EXPECT_FLOAT_EQ(rig.vehicle->CurrentSpeed(), 10.0f);
  EXPECT_EQ(rig.vehicle->VelocityAngle(), -180.0f);
  EXPECT_EQ(rig.vehicle->PrevVelocityAngle(), -180.0f);
  EXPECT_EQ(rig.vehicle->VehicleDirection(), -1);
  EXPECT_FALSE(rig.vehicle->VehicleIsGrounded()) << "no wheels, nothing on the ground";
}

TEST_F(FloatingVehicle, SidewaysCountsAsBackwardsAndFallingHasNoTravelAngle) {
  Move({10, 0, 0});
  EXPECT_NEAR(rig.vehicle->VelocityAngle(), 90.0f, 1e-4f);
  EXPECT_EQ(rig.vehicle->VehicleDirection(), -1);
  Move({0, -30, 0});
  // Speed takes in the vertical part, while the travel angle ignores it and falls back to 0.
  EXPECT_FLOAT_EQ(rig.vehicle->CurrentSpeed(), 30.0f);
  EXPECT_EQ(rig.vehicle->VelocityAngle(), 0.0f);
  EXPECT_EQ(rig.vehicle->PrevVelocityAngle(), 0.0f);
  // The length is about 0.71 m/s, enough for an angle but too slow for a direction.
  Move({0.5f, 0, 0.5f});
  EXPECT_EQ(rig.vehicle->VehicleDirection(), 0) << "below 1 m/s";
}

TEST_F(FloatingVehicle, SpeedInHourFollowsTheSettingsUnit) {
  Move({0, 0, 10});
  EXPECT_NEAR(rig.vehicle->SpeedInHour(), 36.0f, 1e-3f);
  // No frame runs between this write and the next reading, so the unit has to be looked up when
  // the getter is called. The first reading was 10 m/s x 3.6 = 36 km/h.
  rig.settings->GameSettings->EnumMeasurementSystem = MeasurementSystem::Mile;
  EXPECT_NEAR(rig.vehicle->SpeedInHour(), 10.0f * C::MPHMult, 1e-3f);
}

TEST(VehicleController, AtRestOnItsWheels) {
  Rig rig;
  rig.Run(2.0f);
  EXPECT_LT(rig.vehicle->CurrentSpeed(), 0.05f);
  EXPECT_EQ(rig.vehicle->VehicleDirection(), 0);
  EXPECT_TRUE(rig.vehicle->VehicleIsGrounded());
  // The expected point is the local position the rig gives its COM child.
  EXPECT_TRUE(engine::ExactlyEqual(rig.body->centerOfMass(), Vector3(0, -0.2f, 0.1f))) << "from COM";
}

TEST(VehicleController, GroundedWhileAnyWheelTouches) {
  Rig rig;
  rig.Run(1.0f);
  // Killing three of the four leaves the rear right wheel as the sole contact, so a check that
  // wanted every wheel or a majority down would fail here.
  for (int i = 0; i < 3; ++i) rig.wheels[static_cast<size_t>(i)]->Kill();
  rig.Frames(1);
  EXPECT_TRUE(rig.vehicle->VehicleIsGrounded()) << "the last wheel still touches";
  rig.wheels[3]->Kill();
  rig.Frames(1);
  EXPECT_FALSE(rig.vehicle->VehicleIsGrounded());
}

TEST(VehicleController, MeasuresItsBoxInItsOwnAxesAndMakesTheAiTrigger) {
  test::RigOptions o;
  // The heading exposes a box measured in world axes: at 45 degrees a 1.8 x 4.2 footprint would
  // span (1.8 + 4.2) x 0.707, about 4.24 each way, instead of the body's own size.
  o.heading = 45.0f;
  o.aiLayer = 9;
  Rig rig(o);
  const engine::Bounds& b = rig.vehicle->Bounds();
  EXPECT_EQ(b.size(), rig.bodySize);
  // The 0.2 comes from the offset of the rig's mesh, so the box follows the renderer and not the
  // car's origin.
  EXPECT_EQ(b.center, Vector3(0, 0.2f, 0));
  EXPECT_FLOAT_EQ(rig.vehicle->Size(), 4.2f);
  EXPECT_EQ(rig.car->transform().rotation(), engine::Quaternion::AngleAxis(45.0f, Vector3::Up())) << "put back";

  engine::Transform* detector = rig.car->transform().Find("Collider for AI detection");
  ASSERT_NE(detector, nullptr);
  // Layer 9 differs from the rig's default of 8, which shows that the value is read from the
  // settings.
  EXPECT_EQ(detector->object().layer(), 9);
  auto* trigger = detector->object().GetComponent<engine::BoxCollider>();
  ASSERT_NE(trigger, nullptr);
  EXPECT_TRUE(trigger->isTrigger);
  EXPECT_EQ(trigger->size, rig.bodySize);
  EXPECT_EQ(trigger->center, Vector3(0, 0.2f, 0));
}

TEST(VehicleController, EmptyBaseViewsGetTheLargestRendererFirstOfEqualOnes) {
  std::vector<engine::MeshRenderer*> parts;
  Rig rig({}, [&](Rig& r) {
    // Two equal boxes larger than the body, then a small one.
    for (const char* name : {"BigA", "BigB", "Small"}) {
      engine::SceneObject& o = r.runtime.activeScene().CreateObject(name, &r.car->transform());
      // A 5 m cube exceeds the 4.2 m body, so the body's own renderer must lose. BigA and BigB
      // tie, and the one created first, parts[0], has to win; Size then follows the chosen view
      // and becomes 5.
      const float s = std::string(name) == "Small" ? 0.2f : 5.0f;
      o.AddComponent<engine::MeshFilter>().mesh = test::BoxMesh({s, s, s});
      parts.push_back(&o.AddComponent<engine::MeshRenderer>());
    }
  });
  ASSERT_EQ(rig.vehicle->BaseViews.size(), 1u);
  EXPECT_EQ(rig.vehicle->BaseViews[0].get(), parts[0]);
  EXPECT_FLOAT_EQ(rig.vehicle->Size(), 5.0f);
}

TEST(VehicleController, MissingPiecesAreOneContentErrorAndNoCrash) {
  // The capture starts before the rig is built, so errors logged during construction are counted
  // too.
  engine::LogCapture cap;
  test::RigOptions o;
  o.withCom = false;
  o.withBody = false;
  o.withMesh = false;
  o.withWheels = false;
  Rig rig(o);
  rig.Run(0.2f);
  ASSERT_EQ(cap.Count(LogLevel::Error), 1);
  EXPECT_TRUE(cap.Contains(LogLevel::Error, "[Car] VehicleController without COM, RigidBody, mesh renderer"));
  EXPECT_FALSE(rig.vehicle->enabled());
  rig.vehicle->SetEnabled(true);  // someone switches it back on: still nothing to dereference
  rig.Run(0.1f);
  rig.vehicle->ResetVehicle();
  EXPECT_EQ(rig.vehicle->RB(), nullptr);
}

TEST(VehicleController, ResetPutsAnOverturnedCarBackOnItsWheels) {
  test::RigOptions o;
  o.position = {3, 0, 4};
  Rig rig(o);
  rig.Run(0.5f);
  // Roll is 180 and heading 30; the reset has to drop the roll and keep the heading.
  rig.body->SetRotation(engine::Quaternion::Euler(0, 30, 180));  // on its roof, heading 30
  rig.body->SetVelocity({1, 2, 3});
  rig.body->SetAngularVelocity({0.5f, 0.5f, 0.5f});
  // Read after the rotation is set and with no frame before the reset, so the 2 m lift can be
  // compared exactly.
  const Vector3 before = rig.car->transform().position();
  std::vector<std::string> order;
  rig.vehicle->BeforeResetVehicleAction.Subscribe([&] { order.push_back("before"); });
  rig.vehicle->AfterResetVehicleAction.Subscribe([&] {
    order.push_back("after");
    EXPECT_EQ(rig.body->velocity(), Vector3::Zero()) << "at rest before the wheels hear of it";
  });
  rig.vehicle->ResetVehicle();
  EXPECT_EQ(order, (std::vector<std::string>{"before", "after"}));
  EXPECT_EQ(rig.car->transform().position(), before + Vector3(0, 2, 0));
  EXPECT_TRUE(engine::SameRotation(rig.car->transform().rotation(), engine::Quaternion::Euler(0, 30, 0)));
  EXPECT_EQ(rig.body->angularVelocity(), Vector3::Zero());

  rig.Run(2.0f);
  EXPECT_TRUE(rig.vehicle->VehicleIsGrounded()) << "lands on its wheels";
  // An up vector with y above 0.99 means a tilt of less than about 8 degrees.
  EXPECT_GT((rig.car->transform().rotation() * Vector3::Up()).y, 0.99f);
}

// Stands in for the damage component: the vehicle reaches it through IVehicleDamageRestore, and
// the counter shows how often it was asked.
struct FakeDamageController : engine::Component, IVehicleDamageRestore {
  int restores = 0;
  void RestoreCar() override { ++restores; }
};

TEST(VehicleController, RestoreGoesThroughTheDamageController) {
  Rig rig;
  {
    engine::LogCapture cap;
    rig.vehicle->RestoreVehicle();
    EXPECT_EQ(cap.Count(LogLevel::Error), 1);
    EXPECT_TRUE(cap.Contains(LogLevel::Error, "VehicleDamageController component not found"));
  }
  // Added after a failed attempt, so the second call succeeds only if the earlier miss was not
  // remembered.
  auto& damage = rig.car->AddComponent<FakeDamageController>();
  rig.vehicle->RestoreVehicle();
  EXPECT_EQ(damage.restores, 1);
}

TEST(VehicleController, ContactsBecomeVehicleEvents) {
  test::RigOptions o;
  o.withWheels = false;  // the body drops onto the floor
  Rig rig(o);
  int begins = 0, stays = 0;
  rig.vehicle->CollisionAction.Subscribe([&](VehicleController& v, const engine::Collision& c) {
    EXPECT_EQ(&v, rig.vehicle);
    EXPECT_EQ(c.object(), rig.floor);
    ++begins;
  });
  rig.vehicle->CollisionStayAction.Subscribe([&](VehicleController&, const engine::Collision&) { ++stays; });
  rig.Run(1.5f);
  EXPECT_EQ(begins, 1);
  // The run is 75 steps long; more than 20 stay events show that resting contact is reported
  // repeatedly, while the begin event comes once.
  EXPECT_GT(stays, 20);
}

TEST(VehicleController, VisibilityIsCheckedAtMostEveryHalfSecond) {
  Rig rig({}, [](Rig& r) {
    engine::SceneObject& cam = r.runtime.activeScene().CreateObject("Camera");
    // The camera stands 12 m behind the car with its default rotation, which has the car in view.
    cam.transform().SetPosition({0, 2, -12});
    cam.AddComponent<engine::Camera>();
  });
  rig.runtime.AddSystem(std::make_unique<engine::RenderSystem>());
  rig.Run(0.4f);
  EXPECT_FALSE(rig.vehicle->VehicleIsVisible()) << "nothing evaluated in the first half second";
  rig.Run(0.2f);
  EXPECT_TRUE(rig.vehicle->VehicleIsVisible());
  rig.runtime.activeScene().FindByName("Camera")->transform().SetRotation(
      engine::Quaternion::AngleAxis(180.0f, Vector3::Up()));
  // The camera turned away at 0.6 s. At 0.7 s the old answer must still stand, and the 0.6 s run
  // that follows is longer than the interval, so a fresh check is bound to fall within it.
  rig.Run(0.1f);
  EXPECT_TRUE(rig.vehicle->VehicleIsVisible()) << "cached";
  rig.Run(0.6f);
  EXPECT_FALSE(rig.vehicle->VehicleIsVisible());
}

}  // namespace
}  // namespace game
