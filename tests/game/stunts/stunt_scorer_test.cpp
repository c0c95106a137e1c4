/*
 * Runs the air and drift scorers inside a real engine runtime and checks score, multiplier, panels
 * and stored best after a counted number of frames. Each fixture adds its systems first, then the
 * panels, then the scorer with its fields wired, and ends SetUp with one frame, so a test begins
 * with the scorer already running. A test then changes inputs, such as the probe's height or
 * isDrifting, and steps frames before it reads results. The expected scores are worked out from
 * frame counts, so a change to the step or to the speed in SetUp changes them too.
 */
#include "game/stunts/stunt_scorer.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/physics/box_collider.h"
#include "engine/physics/layers.h"
#include "engine/physics/physics_system.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/storage/key_value_store.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/text.h"
#include "game/flow/player_data.h"
#include "game/stunts/air_manager.h"
#include "game/stunts/drift_manager.h"

namespace game {
namespace {

constexpr float kStep = 0.02f;  // one physics step per frame
// The scorer is never handed this index; its link to the floor is the layer name that SetUp gives
// the index.
constexpr int kCarFloor = 9;

// Non-owning pointers to objects and components that the scene created, valid only while the
// fixture's runtime lives.
struct Panels {
  engine::Text* score;
  engine::Text* factor;
  engine::Text* best;
  engine::SceneObject* scorePanel;
  engine::SceneObject* bestPanel;
};

// The score and best texts sit on the panels themselves, while the factor text has an object of
// its own, so hiding the score panel does not switch the factor's object off.
Panels MakePanels(engine::Scene& s) {
  engine::SceneObject& panel = s.CreateObject("ScorePanel");
  engine::SceneObject& bestPanel = s.CreateObject("BestPanel");
  return {&panel.AddComponent<engine::Text>(), &s.CreateObject("Factor").AddComponent<engine::Text>(),
          &bestPanel.AddComponent<engine::Text>(), &panel, &bestPanel};
}

// A floor on "CarFloor" with its top at y = 0 and a probe that is moved up (a jump) and down (a landing).
class AirManagerTest : public ::testing::Test {
 protected:
  // The layer name and the floor are in place before the AirManager is made, and the probe stands
  // at its landed height before the first frame, so that frame is not taken for a jump.
  void SetUp() override {
    rt.AddSystem(std::make_unique<engine::PhysicsSystem>());
    rt.AddSystem(std::make_unique<engine::TweenSystem>());
    engine::Layers::Of(rt).SetLayerName(kCarFloor, "CarFloor");
    engine::Scene& s = rt.activeScene();
    engine::SceneObject& floor = s.CreateObject("Floor");
    floor.transform().SetPosition({0, -0.5f, 0});
    floor.AddComponent<engine::BoxCollider>().size = {100, 1, 100};
    floor.SetLayer(kCarFloor);
    probe = &s.CreateObject("Probe");
    Land();
    panels = MakePanels(s);
    air = &s.CreateObject("Air").AddComponent<AirManager>();
    air->airScoreText = panels.score;
    air->airFactorText = panels.factor;
    air->bestAirScoreText = panels.best;
    air->scorePanel = panels.scorePanel;
    air->bestScorePanel = panels.bestPanel;
    air->rayCastTransform = &probe->transform();
    air->speed = 50;
    rt.Frame(kStep);
  }
  // The scorer has to tell these two heights apart: 5 m above the floor counts as airborne, 1.5 m
  // as landed.
  void TakeOff() { probe->transform().SetPosition({0, 5, 0}); }
  void Land() { probe->transform().SetPosition({0, 1.5f, 0}); }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) rt.Frame(kStep);
  }

  engine::Runtime rt;
  engine::SceneObject* probe = nullptr;
  Panels panels{};
  AirManager* air = nullptr;
};

TEST_F(AirManagerTest, AJumpOfTwoAndAHalfSecondsAtSpeed50Scores62AtThreeTimesAndSavesTheResult) {
  EXPECT_FALSE(panels.scorePanel->activeSelf());
  EXPECT_FALSE(panels.bestPanel->activeSelf());
  EXPECT_EQ(panels.best->text, "0");
  TakeOff();
  // Each step at speed 50 adds 0.5 points, so 125 steps give 62.5, shown as 62 with the fraction
  // dropped.
  Steps(125);  // 2.5 s at 50 steps per second
  EXPECT_TRUE(panels.scorePanel->activeSelf());
  EXPECT_FLOAT_EQ(air->airScore(), 62.5f);
  EXPECT_EQ(panels.score->text, "62");
  EXPECT_EQ(air->airFactor(), 3.0f) << "steps at 0 s, 1 s and 2 s";
  EXPECT_EQ(panels.factor->text, "3x");
  Land();
  Steps(1);
  EXPECT_FALSE(panels.scorePanel->activeSelf());
  EXPECT_TRUE(panels.bestPanel->activeSelf());
  // 62.5 points x 3 is 187.5, kept as the whole number 187.
  EXPECT_EQ(air->bestAirScore(), 187);
  EXPECT_EQ(Read(rt.store(), keys::kBestAirScore), 187) << "saved the moment the jump ends, before the count";
  EXPECT_EQ(air->airFactor(), 1.0f);
  Steps(50);
  EXPECT_EQ(panels.best->text, "187") << "counted up in 1 s";
  // 95 steps are 1.9 s after the count, just short of the 2 s; ten more reach 2.1 s. The two
  // checks stand on either side of the limit, so neither depends on the exact frame.
  Steps(95);
  EXPECT_TRUE(panels.bestPanel->activeSelf());
  Steps(10);
  EXPECT_FALSE(panels.bestPanel->activeSelf()) << "hidden 2 s after the count";
}

// 60 steps make 30 points in 1.2 s, past the 1 s mark, so the multiplier is 2x and the saved
// result 60. One grounded frame must be enough to bank that and to clear the score, or the next
// jump would go on from 30.
TEST_F(AirManagerTest, ALandingOfOneStepEndsTheJumpAndTheNextStartsAtOneTimes) {
  TakeOff();
  Steps(60);
  ASSERT_EQ(air->airFactor(), 2.0f);
  Land();
  Steps(1);
  TakeOff();
  Steps(1);
  EXPECT_EQ(air->airFactor(), 1.0f);
  EXPECT_FLOAT_EQ(air->airScore(), 0.5f);
  EXPECT_EQ(Read(rt.store(), keys::kBestAirScore), static_cast<int>(30.0f * 2.0f));
}

// The multiplier grows with time in the air and the score with speed, so only the score stays at
// zero here. Has is used instead of Read, because a stored 0 would also be wrong.
TEST_F(AirManagerTest, AtSpeedZeroAJumpShowsThePanelsAndTheMultiplierButScoresNothing) {
  air->speed = 0;
  TakeOff();
  Steps(60);
  EXPECT_TRUE(panels.scorePanel->activeSelf());
  EXPECT_EQ(panels.factor->text, "2x");
  Land();
  Steps(1);
  EXPECT_FALSE(panels.bestPanel->activeSelf());
  EXPECT_FALSE(Has(rt.store(), keys::kBestAirScore));
}

// This runtime has neither a floor nor a layer named "CarFloor", so the ray has nothing to find,
// and that must not pass for a jump. The texts and panels are left unset as well, so the scorer
// also has to run without them.
TEST(AirManager, WithoutTheFloorLayersNothingIsAirborne) {
  engine::Runtime rt;
  rt.AddSystem(std::make_unique<engine::PhysicsSystem>());
  auto& air = rt.activeScene().CreateObject("Air").AddComponent<AirManager>();
  air.rayCastTransform = &rt.activeScene().CreateObject("Probe").transform();
  air.speed = 50;
  for (int i = 0; i < 10; ++i) rt.Frame(kStep);
  EXPECT_EQ(air.airScore(), 0.0f);
}

// The drift scorer counts per rendered frame, whatever the frame's length.
class DriftManagerTest : public ::testing::Test {
 protected:
  // The old best is stored before the DriftManager is created, so it is there to be loaded. No
  // physics system is needed, since the tests set isDrifting and speed directly.
  void SetUp() override {
    rt.AddSystem(std::make_unique<engine::TweenSystem>());
    Write(rt.store(), keys::kBestDriftScore, 100);
    engine::Scene& s = rt.activeScene();
    panels = MakePanels(s);
    drift = &s.CreateObject("Drift").AddComponent<DriftManager>();
    drift->driftScoreText = panels.score;
    drift->driftFactorText = panels.factor;
    drift->bestDriftScoreText = panels.best;
    drift->scorePanel = panels.scorePanel;
    drift->bestScorePanel = panels.bestPanel;
    drift->speed = 20;  // 1 point a frame
    rt.Frame(1 / 60.0f);
  }
  void Frames(int n, float dt = 1 / 60.0f) {
    for (int i = 0; i < n; ++i) rt.Frame(dt);
  }

  engine::Runtime rt;
  Panels panels{};
  DriftManager* drift = nullptr;
};

// Both runs have 30 frames but last 1 s and 0.25 s. A score by time would add four times less in
// the second run, not the same 30 points.
TEST_F(DriftManagerTest, TheStoredBestIsShownAndTheScoreGrowsPerFrameNotPerSecond) {
  EXPECT_EQ(drift->bestDriftScore(), 100);
  EXPECT_EQ(panels.best->text, "100");
  drift->isDrifting = true;
  Frames(30, 1 / 30.0f);  // 1 s
  EXPECT_FLOAT_EQ(drift->driftScore(), 30.0f);
  Frames(30, 1 / 120.0f);  // another 0.25 s
  EXPECT_FLOAT_EQ(drift->driftScore(), 60.0f);
}

// Speed 0 freezes the score at 50 while the drift's time runs on: 65 frames are 1.08 s, so the
// multiplier reaches 2x. The result is then 50 x 2 = 100, exactly the stored best, and a tie is no
// new best.
TEST_F(DriftManagerTest, AResultEqualToTheBestShowsNoBestPanelAndWritesNothing) {
  drift->isDrifting = true;
  Frames(50);  // 50 points, 1x
  drift->speed = 0;
  Frames(15);  // past 1 s: the multiplier turns 2x
  ASSERT_EQ(drift->driftFactor(), 2.0f);
  ASSERT_FLOAT_EQ(drift->driftScore(), 50.0f);
  drift->isDrifting = false;
  Frames(1);
  EXPECT_FALSE(panels.bestPanel->activeSelf());
  EXPECT_EQ(Read(rt.store(), keys::kBestDriftScore), 100);
}

TEST_F(DriftManagerTest, ANewBestIsKeptWhenTheSceneIsLeftDuringItsCount) {
  int announced = 0;
  drift->NewBestAction.Subscribe([&](int best) { announced = best; });
  drift->isDrifting = true;
  Frames(130);  // 130 points, 3x
  drift->isDrifting = false;
  Frames(1);
  EXPECT_EQ(announced, 390);
  EXPECT_TRUE(panels.bestPanel->activeSelf());
  // The scorer goes away one frame into its 1 s count, so the new best must have been stored when
  // the drift ended, not when the count finishes.
  rt.activeScene().Destroy(drift->object());
  Frames(1);
  EXPECT_EQ(Read(rt.store(), keys::kBestDriftScore), 390);
}

// The second drift lasts 90 frames, or 1.5 s, and the first one's count ends about 60 frames into
// it. That ending must not clear the 90 points, reset the 2x or hide the score panel, though it
// still leaves 390 (130 x 3) as the best text.
TEST_F(DriftManagerTest, ADriftStartedDuringTheCountKeepsItsOwnScoreAndMultiplier) {
  drift->isDrifting = true;
  Frames(130);
  drift->isDrifting = false;
  Frames(1);
  drift->isDrifting = true;
  Frames(90);  // the count (1 s) ends inside this drift
  EXPECT_FLOAT_EQ(drift->driftScore(), 90.0f);
  EXPECT_EQ(drift->driftFactor(), 2.0f);
  EXPECT_TRUE(panels.scorePanel->activeSelf());
  EXPECT_EQ(panels.best->text, "390");
}

}  // namespace
}  // namespace game
