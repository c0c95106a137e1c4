/*
 * Checks how UpgradeSystem moves four sliders to the values of the car the chooser shows. Show()
 * sets the chooser's ID and calls LoadUpgrade, Run() steps frames so the tweens advance, and
 * Bars() reads the sliders back.
 */
#include "game/garage/upgrade_system.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/run/runtime.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/slider.h"
#include "game/garage/vehicle_chooser.h"

namespace game {
namespace {

constexpr float kDt = 1 / 60.0f;

struct Rig {
  Rig() {
    rt.AddSystem(std::make_unique<engine::TweenSystem>());
    engine::Scene& s = rt.activeScene();
    chooser = &s.CreateObject("Chooser").AddComponent<VehicleChooser>();
    upgrades = &s.CreateObject("Upgrades").AddComponent<UpgradeSystem>();
    for (engine::Ref<engine::Slider>* bar :
         {&upgrades->TopSpeed, &upgrades->Power, &upgrades->Brake, &upgrades->Drift}) {
      auto& slider = s.CreateObject("Bar").AddComponent<engine::Slider>();
      // A maximum of 100 leaves room for the largest value used, 90.
      slider.SetMaxValue(100);
      *bar = &slider;
    }
    upgrades->vehicleChooser = chooser;
    // One list per bar, indexed by car id: id 3 reads 80, 10, 90 and 40.
    upgrades->values = {{50, 60, 70, 80}, {40, 30, 20, 10}, {90, 90, 90, 90}, {10, 20, 30, 40}};
  }
  std::vector<float> Bars() {
    return {upgrades->TopSpeed->value(), upgrades->Power->value(), upgrades->Brake->value(), upgrades->Drift->value()};
  }
  void Show(int id) {
    chooser->ID = id;
    upgrades->LoadUpgrade();
  }
  void Run(float seconds) {
    for (float t = 0; t < seconds - 1e-4f; t += kDt) rt.Frame(kDt);
  }

  engine::Runtime rt;
  VehicleChooser* chooser = nullptr;
  UpgradeSystem* upgrades = nullptr;
};

TEST(UpgradeSystemTest, TheBarsSlideToTheShownCarsValuesInHalfASecond) {
  Rig r;
  r.Show(3);
  r.Run(0.25f);
  const std::vector<float> midway = r.Bars();
  EXPECT_GT(midway[0], 0);
  EXPECT_LT(midway[0], 80);
  // 0.25 s and 0.3 s together pass the half second.
  r.Run(0.3f);
  EXPECT_EQ(r.Bars(), (std::vector<float>{80, 10, 90, 40}));
  r.Show(3);
  // A slide started afresh would still be under way after 0.1 s and would show here.
  r.Run(0.1f);
  EXPECT_EQ(r.Bars(), (std::vector<float>{80, 10, 90, 40})) << "the same car again: the bars stay";
}

TEST(UpgradeSystemTest, ACarPastTheListsShowsZerosWithOneWarning) {
  Rig r;
  // Car 1 first fills the bars with 60, 30, 90 and 20, so the zeros must come from id 7.
  r.Show(1);
  r.Run(0.6f);
  engine::LogCapture log;
  r.Show(7);
  r.Run(0.6f);
  // Asking for the same missing car again must not add a second warning.
  r.Show(7);
  r.Run(0.6f);
  EXPECT_EQ(r.Bars(), (std::vector<float>{0, 0, 0, 0}));
  EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1);
}

}  // namespace
}  // namespace game
