/*
 * Plays a slow-motion zone against a small gameplay screen. A player car entering the zone halves
 * the time scale and changes the widgets; the end of the effect, the skip button or the zone's
 * destruction brings the scale back to 1. Steps are counted in real time, while the slider and
 * SMtime run on game time, so at half speed a step of 0.02 s uses up 0.01 s of the effect.
 */
#include "game/stunts/slow_motion_trigger.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/ui/button.h"
#include "engine/ui/slider.h"
#include "game/flow/ui_manager_game.h"
#include "game/stunts/skip_slow_motion.h"
#include "game/stunts/slow_motion_script.h"
#include "tests/game/stunts/trigger_world.h"

namespace game {
namespace {

using testing::kStep;

// A gameplay screen with the slow-motion widgets, a zone of SMtime 3 at the origin.
class SlowMotionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Scene& s = w.rt.activeScene();
    ui = &s.CreateObject("UiManagerGame").AddComponent<UiManagerGame>();
    engine::SceneObject& bar = s.CreateObject("SlowMotionSlider");
    slider = &bar.AddComponent<engine::Slider>();
    ui->slowMotionSlider = &bar;
    engine::SceneObject& skip = s.CreateObject("Skip");
    skipButton = &skip.AddComponent<engine::Button>();
    skip.AddComponent<SkipSlowMotion>();
    skip.SetActive(false);
    ui->SlowMotionSkipButton = &skip;
    ui->camRotationImage = &s.CreateObject("CamRotation");
    ui->camRotationImage->SetActive(false);
    ui->MobileUI = &s.CreateObject("MobileUI");
    zone = &w.Zone("SlowZone", {0, 0, 0}).AddComponent<SlowMotionTrigger>();
    zone->SMtime = 3;
    // The widgets and SMtime must be set by now: the slider is expected to show the zone's 3
    // seconds after this step.
    w.Steps(1);
  }
  // Drops a player car through the zone; steps until the zone's effect starts (at most 1 s).
  void Enter() {
    w.Car("Player");
    // Stops at the first step with a changed scale, so later step counts start at the beginning of
    // the effect. The limit ends the loop when no zone reacts.
    for (int i = 0; i < 50 && w.rt.time().timeScale() == 1; ++i) w.Steps(1);
  }

  // Declared before the world, so it is there for messages from the world's construction and
  // outlives its destruction.
  engine::LogCapture log;
  testing::TriggerWorld w;
  UiManagerGame* ui = nullptr;
  engine::Slider* slider = nullptr;
  engine::Button* skipButton = nullptr;
  // Must not be used once the effect has ended, because the zone is gone by then.
  SlowMotionTrigger* zone = nullptr;
};

TEST_F(SlowMotionTest, ThreeGameSecondsAtHalfSpeedLastSixRealSecondsAndTheZoneWorksOnce) {
  EXPECT_EQ(slider->maxValue(), 3.0f);
  EXPECT_EQ(slider->value(), 3.0f);
  Enter();
  ASSERT_EQ(w.rt.time().timeScale(), 0.5f);
  EXPECT_TRUE(ui->SlowMotionSkipButton->activeSelf());
  EXPECT_TRUE(ui->camRotationImage->activeSelf());
  EXPECT_FALSE(ui->MobileUI->activeSelf());
  EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "Camera is changedSlowZone"));
  // 5.8 s at half speed use 2.9 of the 3 game seconds and leave 0.1 on the bar. The effect ends at
  // 3 / 0.5 = 6 s, or 300 steps, which the next 20 pass.
  w.Steps(290);  // 5.8 s of real time
  EXPECT_EQ(w.rt.time().timeScale(), 0.5f);
  EXPECT_NEAR(slider->value(), 0.1f, 0.05f) << "the bar counts down on game time";
  w.Steps(20);
  EXPECT_EQ(w.rt.time().timeScale(), 1.0f);
  EXPECT_FALSE(ui->SlowMotionSkipButton->activeSelf());
  EXPECT_FALSE(ui->MobileUI->activeSelf()) << "the on-screen controls stay hidden";
  EXPECT_EQ(SlowMotionTrigger::Instance(w.rt), nullptr) << "the zone is gone";
  // With the zone gone, this second car runs the loop to its limit and the scale stays at 1.
  Enter();
  EXPECT_EQ(w.rt.time().timeScale(), 1.0f);
}

TEST_F(SlowMotionTest, SkippingRestoresTimeAtOnceAndTheBarRunsOutAtNormalSpeed) {
  Enter();
  w.Steps(50);  // 0.5 game s
  const float bar = slider->value();
  skipButton->Press();
  EXPECT_EQ(w.rt.time().timeScale(), 1.0f);
  EXPECT_FALSE(ui->SlowMotionSkipButton->activeSelf());
  // The press itself restores the scale and hides the button; the removal of the zone is looked
  // for after a step. The bar goes on falling without the zone.
  w.Steps(1);
  EXPECT_EQ(SlowMotionTrigger::Instance(w.rt), nullptr);
  EXPECT_LT(slider->value(), bar);
  w.Steps(130);  // the 2.5 s left, now at normal speed
  EXPECT_EQ(slider->value(), 0.0f);
}

TEST_F(SlowMotionTest, OtherBodiesOnlyLog) {
  w.Car("Untagged");
  // The message is logged for this body too; the tag decides whether the effect starts.
  w.Steps(30);
  EXPECT_EQ(w.rt.time().timeScale(), 1.0f);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "Camera is changedSlowZone"));
  EXPECT_NE(SlowMotionTrigger::Instance(w.rt), nullptr);
}

TEST_F(SlowMotionTest, WithTwoZonesTheSkipEndsTheOneThePlayerIsIn) {
  auto& later = w.Zone("FarZone", {100, 0, 0}).AddComponent<SlowMotionTrigger>();
  w.Steps(1);
  ASSERT_EQ(SlowMotionTrigger::Instance(w.rt), &later) << "the zone made last";
  Enter();
  ASSERT_EQ(w.rt.time().timeScale(), 0.5f);
  // Instance names FarZone here while the effect runs in the zone at the origin. A skip that went
  // by Instance would end the wrong zone and leave time at half speed.
  skipButton->Press();
  EXPECT_EQ(w.rt.time().timeScale(), 1.0f);
  w.Steps(1);
  EXPECT_TRUE(later.IsLive()) << "the zone ahead still waits for the car";
}

TEST_F(SlowMotionTest, LeavingTheSceneDuringTheEffectLeavesTimeAtNormalSpeed) {
  Enter();
  ASSERT_EQ(w.rt.time().timeScale(), 0.5f);
  // The time scale belongs to the runtime, not to the zone, so it would stay at 0.5 if the zone's
  // destruction did not reset it.
  w.rt.activeScene().Destroy(zone->object());
  w.Steps(1);
  EXPECT_EQ(w.rt.time().timeScale(), 1.0f);
}

TEST(SlowMotionScript, TwoFixedTimeScales) {
  engine::Runtime rt;
  auto& script = rt.activeScene().CreateObject("Slow").AddComponent<SlowMotionScript>();
  // Both calls act at once: the scale is read without a frame in between.
  script.SlowMotion();
  EXPECT_EQ(rt.time().timeScale(), 0.3f);
  script.NormalTime();
  EXPECT_EQ(rt.time().timeScale(), 1.0f);
}

}  // namespace
}  // namespace game
