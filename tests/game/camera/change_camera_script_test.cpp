/*
 * Checks that a button script finds the camera rig by object name and moves it to the next preset.
 */
#include "game/camera/change_camera_script.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "game/camera/camera_controller.h"

namespace game {
namespace {

TEST(ChangeCameraScript, SwitchesTheRigOnTheObjectNamedCameraOrSaysWhatIsMissing) {
  engine::LogCapture log;
  engine::Runtime rt;
  auto& button = rt.activeScene().CreateObject("ViewButton").AddComponent<ChangeCameraScript>();
  // No object named Camera exists yet: the press must log an error, and a later press must still
  // find a rig added since.
  button.ChangeCam();
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "no CameraController on an object named Camera"));

  auto& rig = rt.activeScene().CreateObject("Camera").AddComponent<CameraController>();
  rig.CameraPresets.resize(3);
  const int before = rig.ActivePresetIndex();
  button.ChangeCam();
  // Three presets make the step visible, and the modulo allows for a wrap from index 2 to 0.
  EXPECT_EQ(rig.ActivePresetIndex(), (before + 1) % 3);
}

}  // namespace
}  // namespace game
