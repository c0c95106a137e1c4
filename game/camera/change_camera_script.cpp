/*
 * Looks the rig up by name on each call, so no reference is held between presses; if the rig or
 * its controller is missing, it logs an error and the view stays.
 */
#include "game/camera/change_camera_script.h"

#include "engine/core/log.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene_object.h"
#include "game/camera/camera_controller.h"

namespace game {

void ChangeCameraScript::ChangeCam() {
  engine::SceneObject* rig = runtime().FindByName("Camera");
  CameraController* controller = rig ? rig->GetComponent<CameraController>() : nullptr;
  if (!controller) {
    engine::Log::Error("[{0}] ChangeCameraScript: no CameraController on an object named Camera", object().name());
    return;
  }
  controller->SetNextCamera();
}

}  // namespace game
