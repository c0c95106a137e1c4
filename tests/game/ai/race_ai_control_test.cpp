// The race driver on small hand-built scenes: a 1200 kg test car on a floor, a route, and whatever
// the case needs (a wall to pin the car against, a car-like body ahead, a boost zone).
#include "game/ai/race_ai_control.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "../vehicle/vehicle_rig.h"
#include "engine/core/curve.h"
#include "engine/core/log.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "game/ai/ai_trigger.h"
#include "game/vehicle/car_controller.h"

namespace game {
namespace {

using engine::Vector3;
using Rig = test::VehicleRig<CarController>;

// Tests fill this by position as points, looped, limit, so the order of the members matters. The
// two widths come last and keep their defaults unless a test sets them.
struct RouteSpec {
  std::vector<Vector3> points;
  bool looped = false;
  float limit = 20.0f;  // m/s at every waypoint
  // Sideways room in metres on each side of the line. The sides differ, so a test that ends at 4 m
  // shows that the right width was the one applied.
  float left = 3.0f, right = 4.0f;
};

// A straight open route along +z through the car's start, 50 m between waypoints.
RouteSpec Straight(float limit = 20.0f) {
  // The route starts 100 m behind the car, so for a car on this line the route distance is z +
  // 100, and 150 m of road lie ahead of it.
  return {{{0, 0, -100}, {0, 0, -50}, {0, 0, 0}, {0, 0, 50}, {0, 0, 100}, {0, 0, 150}}, false, limit};
}

// A modest car: about 3 m/s² in first, five gears, quick steering.
void Tune(Rig& r) {
  // The constant curves keep engine torque, steering limit and steering speed the same at every
  // rpm and speed they cover. Expected times and speeds then depend on few numbers.
  CarController& car = *r.vehicle;
  car.StartEngineInAwake = true;
  car.Engine.MotorTorqueFromRpmCurve = engine::Curve::Constant(0.0f, 8.0f, 1.0f);
  car.Engine.MaxMotorTorque = 100.0f;
  car.Gearbox.GearsRatio = {3.5f, 2.2f, 1.5f, 1.1f, 0.9f};
  car.Gearbox.MainRatio = 3.7f;
  car.Gearbox.ReversGearRatio = 3.2f;
  car.Steer.SteerLimitCurve = engine::Curve::Constant(0.0f, 100.0f, 1.0f);
  car.Steer.SteerChangeSpeedToVelocity = engine::Curve::Constant(0.0f, 180.0f, 120.0f);
  car.Steer.SteerChangeSpeedFromVelocity = engine::Curve::Constant(0.0f, 180.0f, 60.0f);
}

// Builds the whole scene in its constructor. The raw pointers are borrowed from the scene inside
// the rig and stay valid only as long as the rig does. The settings asset is shared with the path,
// so a test can still change it after construction and before the first frame.
struct DriverRig {
  std::unique_ptr<Rig> rig;
  AIPath* path = nullptr;
  RaceAIControl* driver = nullptr;
  std::shared_ptr<RaceAIConfigAsset> asset = std::make_shared<RaceAIConfigAsset>();

  explicit DriverRig(const RouteSpec& route, const std::function<void(Rig&)>& extra = {},
                     const test::RigOptions& options = {}) {
    // The callback runs while the Rig is still being constructed, when the member rig is null.
    // Set-up code, including extra, therefore has to go through the reference r.
    rig = std::make_unique<Rig>(options, [&](Rig& r) {
      Tune(r);
      engine::Scene& s = r.runtime.activeScene();
      engine::SceneObject& o = s.CreateObject("Route");
      path = &o.AddComponent<AIPath>();
      path->LoopedPath = route.looped;
      for (const Vector3& at : route.points) {
        engine::SceneObject& p = s.CreateObject("Waypoint", &o.transform());
        // The waypoint takes left, right, limit, while RouteSpec lists limit first. All three are
        // floats, so a swapped argument would compile without complaint.
        p.transform().SetPosition(at);
        path->Waypoints.emplace_back(&p.transform(), route.left, route.right, route.limit);
      }
      path->AIConfigAsset = asset;
      driver = &r.car->AddComponent<RaceAIControl>();
      // Runs last, so the case's own objects are added when the route and the driver already
      // exist.
      if (extra) extra(r);
    });
  }
  // On a straight route the car's z stands for its progress along the road.
  float Z() const { return rig->car->transform().position().z; }
};

// A static box on the AI-detection layer: what the probes see of another car.
engine::SceneObject& Marker(Rig& r, const Vector3& at, const Vector3& size, bool withBody) {
  engine::SceneObject& o = r.runtime.activeScene().CreateObject("OtherCar");
  o.transform().SetPosition(at);
  o.SetLayer(r.options.aiLayer);
  auto& box = o.AddComponent<engine::BoxCollider>();
  box.size = size;
  // As a trigger the box can be detected but does not block, so the car is never stopped by
  // contact with it.
  box.isTrigger = true;
  // The body is what turns the marker into something the driver can report through AheadRB. Being
  // kinematic, it stays where it was put instead of falling.
  if (withBody) o.AddComponent<engine::RigidBody>().isKinematic = true;
  return o;
}

TEST(RaceAIControl, TakesTheCarAndStartsAtTheNearestHalfMetreOfItsRoute) {
  test::RigOptions at;
  // At 0.3 m the sample at 100.0 is 0.3 m away and the one at 100.5 only 0.2 m, so rounding down
  // would give a different answer.
  at.position = {0, 0, 0.3f};
  DriverRig d(Straight());
  DriverRig placed(Straight(), {}, at);
  placed.rig->Frames(1);
  EXPECT_EQ(placed.rig->vehicle->CarControl.get(), static_cast<ICarControl*>(placed.driver));
  EXPECT_FLOAT_EQ(placed.driver->ProgressDistance(), 100.5f) << "100.3 m along, nearest sample 100.5";
  EXPECT_FALSE(placed.driver->Finished());
}

TEST(RaceAIControl, ProgressCatchesUpInHalfMetreStepsWithinOneStep) {
  DriverRig d(Straight());
  d.rig->Frames(1);
  // The car stands near route distance 100, so one frame has to make up about twenty half-metre
  // steps.
  d.driver->SetProgressDistance(90.0f);  // 10 m behind the car
  d.rig->Frames(1);
  // Gives the first half-metre mark strictly ahead of the car: at z = 0 the small addition makes
  // ceil return 1, hence 100.5. The tolerance admits the neighbouring mark on either side.
  EXPECT_NEAR(d.driver->ProgressDistance(), 100.0f + std::ceil((d.Z() + 1e-3f) * 2.0f) / 2.0f, 0.5f);
  EXPECT_GT(d.driver->ProgressPoint().Position.z, d.Z()) << "the progress point lies ahead again";
  // Halves are exact in a float, so the remainder can be compared with zero without a tolerance.
  EXPECT_EQ(std::fmod(d.driver->ProgressDistance() - 90.0f, 0.5f), 0.0f) << "whole half-metre steps";
}

TEST(RaceAIControl, DrivesUpToTheRouteLimitAndHoldsIt) {
  DriverRig d(Straight(12.0f));
  // At 3 m/s² the car needs 4 s and 24 m to reach 12 m/s, and 10 s more at that speed add 120 m.
  // That is 144 m of the 150 m ahead, so a longer run also needs a longer route.
  d.rig->Run(14.0f);
  const float v = d.rig->vehicle->CurrentSpeed();
  EXPECT_NEAR(v, 12.0f, 1.5f) << "the route's 12 m/s";
  EXPECT_LT(std::abs(d.rig->car->transform().position().x), 0.5f) << "on the line";
  EXPECT_TRUE(std::isfinite(d.driver->Acceleration()) && std::isfinite(d.driver->BrakeReverse()));
}

// A target of zero at a speed of zero is where a ratio of the two would turn into NaN. The outputs
// are checked after every frame, because a single bad value would be gone by the end of the run.
TEST(RaceAIControl, ZeroLimitAtStandstillFeedsTheCarNothingButZeros) {
  DriverRig d(Straight(0.0f));
  for (int i = 0; i < 100; ++i) {
    d.rig->Frames(1);
    ASSERT_EQ(d.driver->Acceleration(), 0.0f);
    ASSERT_TRUE(std::isfinite(d.driver->BrakeReverse()));
    ASSERT_LE(d.driver->BrakeReverse(), 1.0f);
    ASSERT_TRUE(std::isfinite(d.driver->Horizontal()));
  }
  EXPECT_LT(d.rig->vehicle->CurrentSpeed(), 0.2f);
  EXPECT_FALSE(d.driver->Reverse()) << "holding still is not being stuck";
}

TEST(RaceAIControl, StopsWithTheHandBrakeAtTheEndOfAnOpenRouteAndNeverReverses) {
  // The car starts 10 m into a 50 m route and has 40 m left to drive, which leaves plenty of the
  // 20 s for standing at the end.
  DriverRig d({{{0, 0, -10}, {0, 0, 20}, {0, 0, 40}}, false, 10.0f});
  bool reversed = false;
  for (int i = 0; i < 20 * 50; ++i) {
    d.rig->Frames(1);
    // Collected over all frames, since a short spell of reversing would not show in the final
    // state.
    reversed |= d.driver->Reverse();
  }
  EXPECT_TRUE(d.driver->Finished());
  EXPECT_TRUE(d.driver->HandBrake());
  // With both pedals released the sum is zero, so the hand brake is what holds the car.
  EXPECT_EQ(d.driver->Acceleration() + d.driver->BrakeReverse(), 0.0f);
  EXPECT_LT(d.rig->vehicle->CurrentSpeed(), 0.3f);
  EXPECT_FALSE(reversed);
}

TEST(RaceAIControl, PinnedAgainstAWallItReversesThenIsRespawnedOnTheRouteWhenStuckAgainSoon) {
  // Off the line and turned away from it, so a respawn where the car stands would show.
  test::RigOptions off;
  off.position = {2.5f, 0, 0};
  off.heading = 25.0f;
  DriverRig d(
      Straight(),
      [](Rig& r) {
        engine::SceneObject& wall = r.runtime.activeScene().CreateObject("Wall");
        // The near face is at z = 5.5 and the wall spans x from -6 to 6. That is wider than the
        // route's 3 m left and 4 m right, so the driver cannot steer round it.
        wall.transform().SetPosition({0, 1, 6});
        wall.AddComponent<engine::BoxCollider>().size = {12, 2, 1};
      },
      off);
  int resets = 0;
  Vector3 respawnedAt, respawnedForward, respawnedUp, progressAt;
  d.rig->vehicle->AfterResetVehicleAction.Subscribe([&] {
    // Later resets are counted but not recorded, so the stored pose is that of the first one.
    if (resets++) return;
    // The pose is read inside the callback because the car drops and drives on in later frames,
    // and the progress point moves with it.
    const engine::Transform& t = d.rig->car->transform();
    respawnedAt = t.position();
    respawnedForward = t.forward();
    respawnedUp = t.up();
    progressAt = d.driver->ProgressPoint().Position;
  });
  // A value of -1 means the event has not happened yet; the loop ends at the first respawn or
  // after 30 s.
  float firstReverse = -1, firstReset = -1, stuckSince = -1;
  float reversePedal = 0;
  for (int i = 0; i < 30 * 50 && firstReset < 0; ++i) {
    d.rig->Frames(1);
    const float t = static_cast<float>(i + 1) * Rig::kDt;
    // The first second is skipped because the car is also below 1 m/s while it pulls away from
    // rest.
    if (stuckSince < 0 && d.rig->vehicle->CurrentSpeed() < 1.0f && t > 1.0f) stuckSince = t;
    if (firstReverse < 0 && d.driver->Reverse()) {
      firstReverse = t;
      reversePedal = d.driver->BrakeReverse();
      EXPECT_EQ(d.driver->Acceleration(), 0.0f);
    }
    if (firstReset < 0 && resets > 0) firstReset = t;
  }
  ASSERT_GT(stuckSince, 0.0f) << "the car never reached the wall";
  ASSERT_GT(firstReverse, 0.0f) << "it never reversed";
  EXPECT_NEAR(firstReverse - stuckSince, 2.0f, 0.3f) << "reverses after ReverseWaitTime of being stuck";
  EXPECT_GT(reversePedal, 0.1f);
  ASSERT_GT(firstReset, 0.0f) << "never respawned";
  // Reversing lasts 2 s; stuck again 2 s later is well within the 6 s that ask for a respawn.
  EXPECT_LT(firstReset - firstReverse, 2.0f + 6.0f + 2.0f);
  // Two seconds of reversing and two more of being stuck make 4 s, so a respawn straight after the
  // first reversing would fail here.
  EXPECT_GT(firstReset - firstReverse, 2.0f + 2.0f);
  // On the route at the progress point, lifted clear of the ground, upright and facing along it.
  EXPECT_NEAR(respawnedAt.x, 0.0f, 0.01f);
  EXPECT_NEAR(respawnedAt.z, progressAt.z, 0.01f);
  EXPECT_GT(respawnedAt.y, progressAt.y);
  // This allows less than 3 degrees off the route's direction; the starting heading of 25 degrees
  // would give only about 0.906.
  EXPECT_GT(respawnedForward.z, 0.999f);
  EXPECT_GT(respawnedUp.y, 0.999f);
}

TEST(RaceAIControl, ObstacleOnTheLeftCornerMovesTheOffsetRightAtTheSlowRate) {
  // The car holds still (limit 0) while a static marker sits in the path of its left corner probe
  // only; with no body ahead the offset moves at 0.2 x 3 m/s.
  DriverRig d(Straight(0.0f), [](Rig& r) { Marker(r, {-1.0f, 0.5f, 10}, {1.0f, 1.0f, 2.0f}, false); });
  d.rig->Frames(1);
  EXPECT_EQ(d.driver->AheadRB(), nullptr);
  EXPECT_LT(d.driver->DistanceToAheadCollider(), 15.0f) << "the corner probe saw it";
  d.rig->Frames(50);
  // One frame moves the offset 0.6 m/s x 0.02 s = 0.012 m, so 50 frames make 0.6 m. The tolerance
  // admits one frame more or less.
  EXPECT_NEAR(d.driver->CurrentHorizontalOffset(), 50 * 0.012f, 0.013f);
  // Ten more seconds at this rate would add 6 m, well past the 4 m width, so the value has to stop
  // at the limit.
  d.rig->Run(10.0f);
  EXPECT_FLOAT_EQ(d.driver->CurrentHorizontalOffset(), 4.0f) << "up to the right width, no further";
}

TEST(RaceAIControl, SlowsBehindACarAheadInsteadOfRammingIt) {
  // A body that sits still on the line 25 m ahead, with no room to pass. A driver that does not push
  // (Aggressiveness 0) aims at the speed of the car ahead as it closes, so it reaches that car much
  // slower than a driver on an empty road passes the same spot.
  auto speedAt = [](bool carAhead) {
    RouteSpec route = Straight(20.0f);
    route.left = route.right = 0.0f;
    DriverRig d(route, [&](Rig& r) {
      if (carAhead) Marker(r, {0, 0.5f, 25}, {1.8f, 1.0f, 4.0f}, true);
    });
    d.asset->RaceAIConfig.Aggressiveness = 0.0f;
    bool sawIt = false;
    // The marker's rear is at z = 23 and the car reaches about 2.1 m ahead of its origin, so at
    // 20.5 the nose is some 0.4 m short of it. The time limit ends the run of a car that never
    // gets that far.
    for (int i = 0; i < 15 * 50 && d.Z() < 20.5f; ++i) {
      d.rig->Frames(1);
      sawIt |= d.driver->AheadRB() != nullptr;
    }
    // Makes sure that the slow run was slow with a body seen ahead, and that the free run saw
    // none.
    EXPECT_EQ(sawIt, carAhead);
    return d.rig->vehicle->CurrentSpeed();
  };
  const float free = speedAt(false), behind = speedAt(true);
  EXPECT_LT(behind, 0.7f * free) << "free " << free << " m/s, behind a stopped car " << behind << " m/s";
}

TEST(BaseAIControl, BoostZonesBoostByTheirProbabilityAndOnlyTheirOwnEndsIt) {
  AITrigger* sure = nullptr;
  AITrigger* never = nullptr;
  DriverRig d(Straight(0.0f), [&](Rig& r) {
    sure = &r.runtime.activeScene().CreateObject("Boost").AddComponent<AITrigger>();
    sure->BoostProbability = 1.0f;
    never = &r.runtime.activeScene().CreateObject("Plain").AddComponent<AITrigger>();
  });
  d.rig->Frames(1);
  EXPECT_TRUE(sure->Boost());
  EXPECT_FALSE(never->Boost());
  // Repeated because the outcome comes from a probability: one entry could give the expected
  // answer by luck.
  for (int i = 0; i < 20; ++i) {
    d.driver->SetActiveTrigger(never);
    EXPECT_FALSE(d.driver->Boost());
    d.driver->SetActiveTrigger(sure);
    EXPECT_TRUE(d.driver->Boost());
    d.driver->SetActiveTrigger(nullptr);
    EXPECT_FALSE(d.driver->Boost()) << "leaving a boosting zone ends the boost";
  }
}

TEST(BaseAIControl, DrivingThroughABoostZoneBoostsOnlyInsideIt) {
  DriverRig d(Straight(15.0f), [](Rig& r) {
    engine::SceneObject& z = r.runtime.activeScene().CreateObject("BoostZone");
    z.transform().SetPosition({0, 1, 30});
    auto& box = z.AddComponent<engine::BoxCollider>();
    box.size = {10, 3, 20};
    box.isTrigger = true;
    z.AddComponent<AITrigger>().BoostProbability = 1.0f;
  });
  bool boostedInside = false, boostedOutside = false;
  for (int i = 0; i < 12 * 50; ++i) {
    d.rig->Frames(1);
    const float z = d.Z();
    // The zone covers z 20 to 40 and the car reaches 2.1 m either way, so they overlap from 17.9
    // to 42.1. Half a metre around each edge is left unjudged, so a trigger event that comes a
    // frame late does not matter.
    const bool inside = z > 20 - 2.1f + 0.5f && z < 40 + 2.1f - 0.5f;
    const bool outside = z < 20 - 2.1f - 0.5f || z > 40 + 2.1f + 0.5f;
    if (inside) boostedInside |= d.driver->Boost();
    if (outside) boostedOutside |= d.driver->Boost();
  }
  // Without this a car that stopped early would pass the check for the far side without ever
  // having left the zone.
  ASSERT_GT(d.Z(), 45.0f) << "the car never got through the zone";
  EXPECT_TRUE(boostedInside);
  EXPECT_FALSE(boostedOutside);
}

TEST(PositioningAIControl, MissingRouteOrSettingsDisableTheDriverWithOneError) {
  {
    engine::LogCapture cap;
    test::RigOptions o;
    // Only the driver is added and no path, so the set-up of DriverRig cannot be used here.
    Rig rig(o, [](Rig& r) {
      Tune(r);
      r.car->AddComponent<RaceAIControl>();
    });
    rig.Frames(2);
    EXPECT_TRUE(cap.Contains(engine::LogLevel::Error, "AIPath not found"));
    EXPECT_FALSE(rig.car->GetComponent<RaceAIControl>()->enabled());
    EXPECT_EQ(rig.vehicle->CarControl.get(), nullptr) << "the car keeps no control source from it";
  }
  {
    engine::LogCapture cap;
    DriverRig d(Straight());
    // DriverRig always assigns an asset, so it is taken away again before the first frame runs.
    d.path->AIConfigAsset = nullptr;
    d.rig->Frames(2);
    // Two frames and one error: a disabled driver does not report the problem again.
    EXPECT_EQ(cap.Count(engine::LogLevel::Error), 1);
    EXPECT_TRUE(cap.Contains(engine::LogLevel::Error, "AIConfig not found"));
    EXPECT_FALSE(d.driver->enabled());
  }
}

TEST(PositioningAIControl, RefusedRouteHoldsTheCarWithTheHandBrake) {
  // A single point gives no line to follow, even when looped. The limit of 20 m/s means that the
  // car is not standing still merely because the route asks for it.
  DriverRig d({{{0, 0, 5}}, true, 20.0f});
  d.rig->Run(2.0f);
  EXPECT_TRUE(d.driver->HandBrake());
  EXPECT_EQ(d.driver->Acceleration(), 0.0f);
  EXPECT_LT(d.rig->vehicle->CurrentSpeed(), 0.2f);
}

}  // namespace
}  // namespace game
