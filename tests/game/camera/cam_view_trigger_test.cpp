/*
 * Checks the camera cut a zone makes when a car enters it: the player's camera is switched off,
 * the zone's child camera takes over, and an ordinary cut is undone later. The fixture creates the
 * main camera one step after the zone, so the trigger cannot rely on finding it at start. Each
 * test drops a tagged car and steps the world by 0.02 s, then reads the active flags.
 */
#include "game/camera/cam_view_trigger.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "tests/game/stunts/trigger_world.h"

namespace game {
namespace {

using testing::kStep;

// A cut zone at the origin with its cinematic camera as first child, and the player's camera the
// rig makes after the level is built.
class CamViewTriggerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::SceneObject& zone = w.Zone("CutZone", {0, 0, 0});
    cinematic = &w.rt.activeScene().CreateObject("CutCamera", &zone.transform());
    cinematic->AddComponent<engine::Camera>();
    cinematic->SetActive(false);
    cut = &zone.AddComponent<CamViewTrigger>();
    w.Steps(1);
    main = &w.rt.activeScene().CreateObject("MainCamera(Clone)");
    main->SetTag("MainCamera");
    main->AddComponent<engine::Camera>();
    zoneRef = &zone;
  }

  // Declared before the world, so it is already capturing while the world is built and is
  // destroyed after it.
  engine::LogCapture log;
  testing::TriggerWorld w;
  engine::SceneObject* cinematic = nullptr;
  engine::SceneObject* main = nullptr;
  CamViewTrigger* cut = nullptr;
  // Turns false once the zone is destroyed, which a raw pointer could not show.
  engine::Ref<engine::SceneObject> zoneRef;
};

TEST_F(CamViewTriggerTest, ThePlayersCarCutsForThreeSecondsOnceWithACameraMadeAfterTheZone) {
  w.Car("Player");
  w.Steps(20);
  EXPECT_FALSE(main->activeSelf());
  EXPECT_TRUE(cinematic->activeSelf());
  EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "Camera is changedCutZone"));
  w.Steps(120);  // 2.8 s since the car was dropped, the cut came after 0.1 s
  EXPECT_FALSE(main->activeSelf());
  // Now 3.4 s in, past the end of the cut at about 3.1 s.
  w.Steps(30);
  EXPECT_TRUE(main->activeSelf());
  EXPECT_FALSE(zoneRef) << "the zone is gone: a second pass does not cut";
}

TEST_F(CamViewTriggerTest, OtherBodiesOnlyLog) {
  w.Car("Untagged");
  w.Steps(20);
  EXPECT_TRUE(main->activeSelf());
  EXPECT_FALSE(cinematic->activeSelf());
  EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "Camera is changedCutZone"));
  EXPECT_TRUE(zoneRef);
}

TEST_F(CamViewTriggerTest, AWaterCutStaysAndAFinalCutShowsItsPictureForFourSeconds) {
  cut->isWater = true;
  w.Car("Player");
  // Six seconds, twice the length of an ordinary cut.
  w.Steps(300);
  EXPECT_FALSE(main->activeSelf()) << "a water zone keeps the cinematic camera";
  EXPECT_TRUE(cinematic->activeSelf());

  testing::TriggerWorld v;
  engine::SceneObject& zone = v.Zone("FinalZone", {0, 0, 0});
  v.rt.activeScene().CreateObject("CutCamera", &zone.transform()).SetActive(false);
  engine::SceneObject& picture = v.rt.activeScene().CreateObject("Orbit");
  picture.SetActive(false);
  auto& final = zone.AddComponent<CamViewTrigger>();
  final.isFinalCam = true;
  final.OrbitImage = &picture;
  engine::SceneObject& eye = v.rt.activeScene().CreateObject("Eye");
  eye.SetTag("MainCamera");
  eye.AddComponent<engine::Camera>();  // the scene's main camera, under another name
  v.Car("Player");
  // The cut ends at about 3.1 s, so at 3.4 s the picture should be up.
  v.Steps(170);
  EXPECT_TRUE(eye.activeSelf());
  const engine::Ref<engine::SceneObject> orbit = &picture;
  ASSERT_TRUE(orbit);
  EXPECT_TRUE(picture.activeSelf());
  // 7.6 s in all, past 3.1 + 4 = 7.1 s.
  v.Steps(210);
  EXPECT_FALSE(orbit) << "gone 4 s after the cut ended";
}

}  // namespace
}  // namespace game
