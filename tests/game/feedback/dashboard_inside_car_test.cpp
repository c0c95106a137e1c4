/*
 * Checks that DashboardInsideCar turns its speed and rpm needles along a dial running from 30 to
 * 240 degrees. The angle formula is tested on its own first, then on a driven car, where the
 * expected angles are recomputed each frame from the car's own readings. The other tests separate
 * three ways of stopping: a killed dashboard leaves its needles where they are, a disabled one
 * returns them to the start of the dial, and one without a car above it removes itself.
 */
#include "game/feedback/dashboard_inside_car.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "../vehicle/vehicle_rig.h"
#include "engine/core/log.h"
#include "engine/core/quaternion.h"
#include "game/vehicle/car_controller.h"

namespace game {
namespace {

using Rig = test::VehicleRig<CarController>;
using engine::Quaternion;
using engine::Vector3;

// A cockpit dashboard with its two needles, under `parent`.
struct Cockpit {
  explicit Cockpit(engine::Scene& s, engine::Transform* parent) {
    // Stays open until the constructor ends, so the batch covers the field assignments below as
    // well as the new objects.
    engine::Scene::CreationBatch batch(s);
    engine::SceneObject& o = s.CreateObject("Dashboard", parent);
    speedArrow = &s.CreateObject("SpeedArrow", &o.transform()).transform();
    rpmArrow = &s.CreateObject("RPMArrow", &o.transform()).transform();
    dashboard = &o.AddComponent<DashboardInsideCar>();
    dashboard->SpeedArrow = speedArrow;
    dashboard->RPMArrow = rpmArrow;
    // The speed expectation in the driving test divides by the same 30, so the two must change
    // together.
    dashboard->MaxSpeed = 30.0f;
  }
  DashboardInsideCar* dashboard = nullptr;
  engine::Transform* speedArrow = nullptr;
  engine::Transform* rpmArrow = nullptr;
};

// Compares whole rotations by the angle between them, which avoids trouble with wrapped degrees.
// The rotation is local, so the car's own turning does not count.
void ExpectTurnedTo(const engine::Transform& needle, float degrees, const std::string& what) {
  EXPECT_LT(Quaternion::Angle(needle.localRotation(), Quaternion::AngleAxis(degrees, Vector3::Forward())), 0.05f)
      << what << " should point at " << degrees;
}

// A plain front-engined car with a working gearbox.
void Tune(Rig& r) {
  CarController& car = *r.vehicle;
  car.Engine.MotorTorqueFromRpmCurve = engine::Curve::Constant(0.0f, 8.0f, 1.0f);
  car.Engine.MaxMotorTorque = 100.0f;
  car.Gearbox.GearsRatio = {3.5f, 2.2f, 1.5f, 1.1f, 0.9f};
  car.Gearbox.MainRatio = 3.7f;
  car.Gearbox.ReversGearRatio = 3.2f;
}

test::RigOptions WithDriver() {
  test::RigOptions o;
  o.withDriver = true;
  return o;
}

TEST(DashboardInsideCar, NeedleAngleAlongTheDial) {
  const struct {
    // The dial spans 210 degrees, so 140 of 280 gives 30 + 0.5 * 210 = 135. Values beyond either
    // end stop there: 400 gives 240 and -5 gives 30. A full scale of 0 rests at 30 instead of
    // dividing by zero.
    float value, fullScale, expected;
  } cases[] = {{0, 280, 30},  {140, 280, 135},   {280, 280, 240}, {400, 280, 240},
               {-5, 280, 30}, {3500, 7000, 135}, {10, 0, 30}};
  for (const auto& c : cases)
    EXPECT_NEAR(DashboardInsideCar::NeedleAngle(30, 240, c.value, c.fullScale), c.expected, 1e-4f)
        << c.value << " of " << c.fullScale;
}

TEST(DashboardInsideCar, NeedlesFollowTheCarUntilTheDashboardBreaks) {
  Rig rig(WithDriver(), Tune);
  Cockpit cockpit(rig.runtime.activeScene(), &rig.car->transform());
  CarController& car = *rig.vehicle;
  rig.driver->acceleration = 1.0f;
  rig.Run(3.0f);
  ASSERT_EQ(cockpit.dashboard->Car(), &car);
  // At a standstill the expected angle is just the resting 30, and a needle that never moved would
  // pass.
  ASSERT_GT(car.CurrentSpeed(), 3.0f) << "the car should be moving";
  ASSERT_GT(car.EngineRPM(), 1000.0f);
  for (int frame = 0; frame < 20; ++frame) {
    rig.Frames(1);
    // Read after the same frame that moved the needle, so it may not lag behind the car. A speed
    // of 15 should give 30 + 210 * 0.5 = 135 degrees.
    ExpectTurnedTo(*cockpit.speedArrow, 30 + 210 * std::min(1.0f, car.CurrentSpeed() / 30.0f), "speed");
    ExpectTurnedTo(*cockpit.rpmArrow, 30 + 210 * std::min(1.0f, car.EngineRPM() / car.MaxRPM()), "rpm");
  }

  const Quaternion speedAtBreak = cockpit.speedArrow->localRotation();
  const Quaternion rpmAtBreak = cockpit.rpmArrow->localRotation();
  const float speedWhenBroken = car.CurrentSpeed();
  cockpit.dashboard->Kill();
  rig.Run(2.0f);
  // Unless the speed has clearly changed since the break, a frozen needle would look the same as
  // one still following.
  ASSERT_GT(std::abs(car.CurrentSpeed() - speedWhenBroken), 1.0f) << "the car should have kept accelerating";
  EXPECT_EQ(Quaternion::Angle(cockpit.speedArrow->localRotation(), speedAtBreak), 0.0f) << "a broken dial freezes";
  EXPECT_EQ(Quaternion::Angle(cockpit.rpmArrow->localRotation(), rpmAtBreak), 0.0f);
}

TEST(DashboardInsideCar, NeedlesDropBackWhenDisabled) {
  Rig rig(WithDriver(), Tune);
  Cockpit cockpit(rig.runtime.activeScene(), &rig.car->transform());
  rig.driver->acceleration = 1.0f;
  rig.Run(2.0f);
  // The needle has to be well away from its rest angle first, or the drop back could not be seen.
  ASSERT_GT(Quaternion::Angle(cockpit.rpmArrow->localRotation(), Quaternion::AngleAxis(30, Vector3::Forward())), 5.0f);
  cockpit.dashboard->SetEnabled(false);
  // Checked before another frame runs, so disabling has to reset the needles by itself.
  ExpectTurnedTo(*cockpit.speedArrow, 30, "speed");
  ExpectTurnedTo(*cockpit.rpmArrow, 30, "rpm");
  rig.Run(0.5f);
  ExpectTurnedTo(*cockpit.rpmArrow, 30, "rpm, still disabled");
}

TEST(DashboardInsideCar, WithoutACarAboveItLogsAndRemovesItself) {
  engine::LogCapture cap;
  Rig rig;
  Cockpit cockpit(rig.runtime.activeScene(), nullptr);
  // The raw pointer in the cockpit would dangle once the dashboard is removed; the Ref tests false
  // instead.
  engine::Ref<DashboardInsideCar> dashboard = cockpit.dashboard;
  rig.Frames(2);
  EXPECT_FALSE(dashboard);
  EXPECT_TRUE(cap.Contains(engine::LogLevel::Error, "Car in parent not found"));
}

}  // namespace
}  // namespace game
