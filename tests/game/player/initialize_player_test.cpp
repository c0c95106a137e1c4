/*
 * Checks that a player object is shown while it is bound to a vehicle and hidden otherwise,
 * whether the binding comes from a direct Initialize call or from the target found on the first
 * frame.
 */
#include "game/player/initialize_player.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/run/runtime.h"
#include "game/vehicle/vehicle_controller.h"

namespace game {
namespace {

// Sets the target without calling Initialize, so that the first frame has to do the binding.
struct Binder : InitializePlayer {
  void Target(VehicleController* v) { TargetVehicle = v; }
};

TEST(InitializePlayer, BindsActivatesAndUnbindsDeactivates) {
  engine::LogCapture cap;
  engine::Runtime rt;
  auto& car = rt.activeScene().CreateObject("Car").AddComponent<VehicleController>();  // logs: no COM, body
  cap.Clear();
  engine::SceneObject& player = rt.activeScene().CreateObject("Player");
  auto& binder = player.AddComponent<Binder>();
  // Hidden beforehand, so the object can be active below only because Initialize switched it on.
  player.SetActive(false);

  EXPECT_TRUE(binder.Initialize(&car));
  EXPECT_TRUE(player.activeSelf()) << "binding shows the player object";
  EXPECT_EQ(binder.Vehicle(), &car);
  EXPECT_EQ(binder.Car(), nullptr) << "a vehicle that is not a car";

  binder.Uninitialize();
  EXPECT_FALSE(binder.IsInitialized());
  EXPECT_FALSE(player.activeSelf());

  EXPECT_FALSE(binder.Initialize(nullptr));
  EXPECT_TRUE(cap.Contains(engine::LogLevel::Error, "Error initialize player: Car is null"));
}

TEST(InitializePlayer, FirstFrameBindsTheTargetOrHides) {
  engine::LogCapture cap;
  engine::Runtime rt;
  auto& car = rt.activeScene().CreateObject("Car").AddComponent<VehicleController>();
  engine::SceneObject& withTarget = rt.activeScene().CreateObject("P1");
  withTarget.AddComponent<Binder>().Target(&car);
  engine::SceneObject& without = rt.activeScene().CreateObject("P2");
  without.AddComponent<Binder>();
  rt.Frame(1 / 60.0f);
  EXPECT_EQ(withTarget.GetComponent<Binder>()->Vehicle(), &car);
  EXPECT_FALSE(without.activeSelf());

  // The binder is not told about the destruction, and no Uninitialize runs first, so Vehicle()
  // must detect it when read.
  rt.activeScene().Destroy(car.object());
  EXPECT_EQ(withTarget.GetComponent<Binder>()->Vehicle(), nullptr) << "a destroyed car reads as none";
}

}  // namespace
}  // namespace game
