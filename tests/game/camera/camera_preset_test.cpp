/*
 * Checks how a preset turns vehicle size into a local camera pose, and speed, boost and drift
 * angle into field of view and yaw. The pose tests set up two marker transforms, call Init, and
 * only then ask for poses, since Init reads the markers and lets go of them. The other tests use a
 * default preset without Init.
 */
#include "game/camera/camera_preset.h"

#include <gtest/gtest.h>

#include "engine/run/runtime.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace game {
namespace {

using engine::Vector3;

// Members are built in declaration order, so the runtime must stay first: min and max refer to
// objects in its scene. Tests may still change the preset before they call Init.
struct Markers {
  engine::Runtime rt;
  engine::SceneObject& min = rt.activeScene().CreateObject("Min");
  engine::SceneObject& max = rt.activeScene().CreateObject("Max");
  CameraPreset preset;

  Markers() {
    min.transform().SetLocalPosition({0, 1, -4});
    min.transform().SetLocalRotation(engine::Quaternion::Euler(5, 0, 0));
    max.transform().SetLocalPosition({0, 3, -12});
    max.transform().SetLocalRotation(engine::Quaternion::Euler(15, 0, 0));
    preset.MinTargetVehicleSize = 5;
    preset.MaxTargetVehicleSize = 12;
    preset.MinCameraLocalPosition = &min.transform();
    preset.MaxCameraLocalPosition = &max.transform();
  }
};

TEST(CameraPreset, PoseScalesWithVehicleSizeAndClampsOutsideTheRange) {
  Markers m;
  m.preset.Init();
  EXPECT_FALSE(m.preset.MinCameraLocalPosition) << "markers are consumed";
  EXPECT_FALSE(m.preset.MaxCameraLocalPosition);
  struct Case {
    float size;
    Vector3 position;
    float pitch;
  } cases[] = {
      {0, {0, 1, -4}, 5},     {4.9f, {0, 1, -4}, 5}, {5, {0, 1, -4}, 5},
      {8.5f, {0, 2, -8}, 10}, {12, {0, 3, -12}, 15}, {40, {0, 3, -12}, 15},
  };
  for (const Case& c : cases) {
    const Vector3 p = m.preset.GetLocalPosition(c.size);
    EXPECT_NEAR(p.y, c.position.y, 1e-4f) << c.size;
    EXPECT_NEAR(p.z, c.position.z, 1e-4f) << c.size;
    EXPECT_NEAR(engine::Quaternion::Angle(m.preset.GetLocalRotation(c.size), engine::Quaternion::Euler(c.pitch, 0, 0)),
                0, 0.05f)
        << c.size;
  }
}

TEST(CameraPreset, WithoutMaximumMarkerEverySizeGetsTheMinimum) {
  Markers m;
  // Reset has to come before Init, which is when the markers are read.
  m.preset.MaxCameraLocalPosition.Reset();
  m.preset.Init();
  for (float size : {0.0f, 8.0f, 100.0f}) EXPECT_EQ(m.preset.GetLocalPosition(size), Vector3(0, 1, -4)) << size;
}

TEST(CameraPreset, FirstPersonSitsAtTheAnchorAndDropsItsMarkers) {
  Markers m;
  // In this mode the marker poses are ignored, yet the markers must still be consumed.
  m.preset.IsFirstPerson = true;
  m.preset.Init();
  EXPECT_FALSE(m.preset.MinCameraLocalPosition);
  EXPECT_EQ(m.preset.GetLocalPosition(8), Vector3::Zero());
  EXPECT_EQ(m.preset.GetLocalRotation(8), engine::Quaternion::Identity());
}

TEST(CameraPreset, FieldOfViewWidensWithSpeedAndBoost) {
  const CameraPreset preset;
  struct Case {
    // Speed adds up to 30 degrees to 60, reached at 100, and boost up to 15, reached at 1. Speed
    // 50 with boost 0.5 gives 60 + 15 + 7.5 = 82.5.
    float speed, boost, fov;
  } cases[] = {{0, 0, 60}, {50, 0, 75},   {100, 0, 90},      {150, 0, 90},
               {0, 1, 75}, {100, 1, 105}, {50, 0.5f, 82.5f}, {0, 3, 75}};
  for (const Case& c : cases)
    EXPECT_NEAR(preset.TargetFOV(c.speed, c.boost), c.fov, 1e-4f) << c.speed << " " << c.boost;
}

TEST(CameraPreset, DriftSwingFollowsPartOfTheAngleThenAllOfIt) {
  const CameraPreset preset;
  struct Case {
    // Up to 90 degrees the yaw is half the angle. Beyond that the share grows to the whole at 180,
    // so 135 gets three quarters, 101.25. The sign of the angle is kept.
    float angle, yaw;
  } cases[] = {{0, 0}, {40, 20}, {-40, -20}, {90, 45}, {135, 101.25f}, {180, 180}, {-180, -180}};
  for (const Case& c : cases) EXPECT_NEAR(preset.DriftYaw(c.angle), c.yaw, 1e-3f) << c.angle;
}

}  // namespace
}  // namespace game
