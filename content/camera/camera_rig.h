#pragma once
// The player's camera rig as a template ("CameraRig"): a CameraController on the root, its yaw and
// pitch pivots, the camera holder and the camera (tagged "MainCamera", with the audio listener), and
// the views the player cycles: near chase, far chase, the driver's seat, and a fixed high view.
// The chase views scale between a small hatch and a bus by the car's size.
#include "engine/scene/template.h"

namespace engine {
class Runtime;
class SceneObject;
}  // namespace engine

namespace content {

inline constexpr const char* kCameraRigTemplate = "CameraRig";

// Builds the rig on `root`.
void BuildCameraRig(engine::SceneObject& root);

// Registers the "CameraRig" template.
engine::Template RegisterCameraRig(engine::Runtime& runtime);

}  // namespace content
