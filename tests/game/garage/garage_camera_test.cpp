// The garage camera's glide toward its viewpoint, and what it does with too few viewpoints.
#include "game/garage/garage_camera.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/log.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace game {
namespace {

// Each test gets its own runtime, and Make() adds a car, a camera and the asked number of
// viewpoints to it.
class GarageCameraTest : public ::testing::Test {
 protected:
  GarageCamera& Make(int pointCount) {
    engine::Scene& s = rt.activeScene();
    engine::SceneObject& car = s.CreateObject("Car");
    car.transform().SetPosition({0, 0.7f, 0});
    engine::SceneObject& eye = s.CreateObject("Camera");
    eye.transform().SetPosition({0, 2, -10});
    // The camera object stays inactive while its target and points are filled in, so the component
    // first becomes active with its settings complete.
    eye.SetActive(false);
    auto& cam = eye.AddComponent<GarageCamera>();
    cam.target = &car.transform();
    for (int i = 0; i < pointCount; ++i) {
      engine::SceneObject& p = s.CreateObject("Point");
      // Points lie 2 units apart along x, so points[3], the fourth, is at (6, 1.5, -6).
      p.transform().SetPosition({static_cast<float>(i) * 2, 1.5f, -6});
      cam.points.push_back(&p.transform());
    }
    eye.SetActive(true);
    return cam;
  }
  engine::Runtime rt;
};

TEST_F(GarageCameraTest, GlidesToTheFourthPointAtHalfAPercentAFrame) {
  GarageCamera& cam = Make(5);
  rt.Frame(1 / 60.0f);  // first frame: sets off, and moves once
  // Nobody has called SwitchTarget yet: the fourth point is the camera's own first choice.
  ASSERT_EQ(cam.currentTarget(), cam.points[3].get());
  const engine::Vector3 goal = cam.points[3]->position();
  for (int f = 0; f < 10; ++f) {
    const float before = (goal - cam.transform().position()).magnitude();
    rt.Frame(1 / 60.0f);
    const float after = (goal - cam.transform().position()).magnitude();
    // Each frame at 60 fps leaves 1 - 0.3/60 = 0.995 of the remaining distance.
    EXPECT_NEAR(after / before, 1 - 0.3f / 60, 1e-4f);
  }
  // It keeps looking at the car while it moves.
  const engine::Vector3 toCar = (cam.target->position() - cam.transform().position()).normalized();
  EXPECT_NEAR(engine::Vector3::Dot(cam.transform().forward(), toCar), 1, 1e-4f);
  // After a long while it is there.
  for (int f = 0; f < 60 * 60; ++f) rt.Frame(1 / 60.0f);
  // 0.995 to the power 3600 is about 1.5e-8, so next to nothing is left of the first 7.2 units.
  EXPECT_LT((goal - cam.transform().position()).magnitude(), 0.01f);
  cam.SwitchTarget(1);
  EXPECT_EQ(cam.currentTarget(), cam.points[1].get());
}

TEST_F(GarageCameraTest, FewerThanFourPointsIsOneErrorAndTheCameraStaysPut) {
  for (int count : {0, 1, 3}) {
    SCOPED_TRACE(count);
    // Capturing starts before Make(), so an error logged on activation counts too.
    engine::LogCapture log;
    GarageCamera& cam = Make(count);
    const engine::Vector3 start = cam.transform().position();
    for (int f = 0; f < 30; ++f) rt.Frame(1 / 60.0f);
    // With one or three points, point 0 exists, yet the camera must still not move or log again.
    cam.SwitchTarget(0);
    for (int f = 0; f < 30; ++f) rt.Frame(1 / 60.0f);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1);
    EXPECT_EQ(cam.transform().position(), start);
    // The passes share one runtime, so this camera is removed before the next one is made.
    rt.Destroy(cam.object());
    rt.Frame(1 / 60.0f);
  }
}

TEST_F(GarageCameraTest, AnUnknownPointIsRefusedAndTheGlideGoesOn) {
  GarageCamera& cam = Make(4);
  rt.Frame(1 / 60.0f);
  engine::LogCapture log;
  // Four points allow 0 to 3; 4 and -1 are the nearest values outside, and each logs one error.
  cam.SwitchTarget(4);
  cam.SwitchTarget(-1);
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 2);
  EXPECT_EQ(cam.currentTarget(), cam.points[3].get());
}

}  // namespace
}  // namespace game
