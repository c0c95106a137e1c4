/*
 * Checks a camera that stays in place and turns toward the object tagged Player. One test measures
 * the remaining aim error after one frame and after many, the other lists the conditions under
 * which the rotation must not change. Frames use a fixed step of 0.05 s, so the expected angles do
 * not depend on real time.
 */
#include "game/camera/car_fixed_camera.h"

#include <gtest/gtest.h>

#include "engine/core/math.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace game {
namespace {

// Angle (deg) between the camera's forward and the direction to the target.
float AimError(const engine::Transform& camera, const engine::Vector3& target) {
  return engine::Vector3::Angle(camera.forward(), target - camera.position());
}

TEST(CarFixedCamera, TurnsTowardThePlayerByDtTimesItsSpeedAndNeverMoves) {
  engine::Runtime rt;
  engine::SceneObject& car = rt.activeScene().CreateObject("Car");
  car.SetTag("Player");
  car.transform().SetPosition({20, 0, 0});
  auto& cam = rt.activeScene().CreateObject("FixedCam").AddComponent<CarFixedCamera>();
  rt.Frame(0.05f);  // the first frame finds the target and turns by 0.05 × 6 = 30 % of the way
  // The car is at right angles to the starting view, so 30 % of the turn leaves 90 × 0.7 = 63
  // degrees.
  EXPECT_NEAR(AimError(cam.transform(), car.transform().position()), 63.0f, 1.0f);
  // Each frame leaves about 0.7 of the error, so after 60 more it is far below the 0.1 degree
  // limit.
  for (int i = 0; i < 60; ++i) rt.Frame(0.05f);
  EXPECT_LT(AimError(cam.transform(), car.transform().position()), 0.1f);
  EXPECT_EQ(cam.transform().position(), engine::Vector3::Zero());
}

TEST(CarFixedCamera, KeepsItsOrientationWhenSwitchedOffOrAtSpeedZeroOrWithoutAPlayer) {
  struct Case {
    const char* what;
    bool player;
    bool enabled;
    float speed;
  };
  for (const Case c :
       {Case{"speed 0", true, true, 0}, Case{"switched off", true, false, 6}, Case{"no player", false, true, 6}}) {
    SCOPED_TRACE(c.what);
    engine::Runtime rt;
    engine::SceneObject& car = rt.activeScene().CreateObject("Car");
    // The car exists in each case; without the tag it must not be taken as the target.
    if (c.player) car.SetTag("Player");
    car.transform().SetPosition({20, 0, 0});
    auto& cam = rt.activeScene().CreateObject("FixedCam").AddComponent<CarFixedCamera>();
    // Both fields are set before the first frame, so no turn can happen with the default values.
    cam.Enabled = c.enabled;
    cam.RotationSpeed = c.speed;
    for (int i = 0; i < 20; ++i) rt.Frame(0.05f);
    EXPECT_EQ(cam.transform().rotation(), engine::Quaternion::Identity());
  }
}

}  // namespace
}  // namespace game
