#include "content/camera/camera_rig.h"

#include <string>

#include "engine/audio/audio_listener.h"
#include "engine/core/quaternion.h"
#include "engine/physics/layers.h"
#include "engine/render/camera.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "game/camera/camera_controller.h"

namespace content {

using engine::Quaternion;
using engine::Vector3;

namespace {

// A pose marker under the pitch pivot; the preset reads and removes it when the rig is created.
engine::Transform* Marker(engine::SceneObject& pivot, const char* name, const Vector3& position, float pitch) {
  engine::SceneObject& marker = pivot.scene().CreateObject(name, &pivot.transform());
  marker.transform().SetLocalPosition(position);
  marker.transform().SetLocalRotation(Quaternion::Euler(pitch, 0, 0));
  return &marker.transform();
}

game::CameraPreset Chase(engine::SceneObject& pivot, const char* name, const Vector3& near, float nearPitch,
                         const Vector3& far, float farPitch) {
  game::CameraPreset p;
  p.PresetName = name;
  p.CheckObstacles = true;
  p.EnableRotation = true;
  p.EnableGForceOffset = true;
  p.AccelerationGForceMultiplier = 3;  // a hatch gains ~0.1 m/s per step flat out: 0.3 m of lag
  p.BrakeGForceMultiplier = 2;
  p.GForceLerp = 0.1f;
  // Size is the largest edge of the car's box: 3.5 m city car to 12 m bus.
  p.MinTargetVehicleSize = 3.5f;
  p.MaxTargetVehicleSize = 12.0f;
  p.MinCameraLocalPosition = Marker(pivot, (std::string(name) + " min").c_str(), near, nearPitch);
  p.MaxCameraLocalPosition = Marker(pivot, (std::string(name) + " max").c_str(), far, farPitch);
  return p;
}

}  // namespace

void BuildCameraRig(engine::SceneObject& root) {
  engine::Scene& s = root.scene();
  engine::SceneObject& yaw = s.CreateObject("HorizontalRotation", &root.transform());
  engine::SceneObject& pitch = s.CreateObject("VerticalRotation", &yaw.transform());
  engine::SceneObject& holder = s.CreateObject("CameraParentTransform", &pitch.transform());
  engine::SceneObject& eye = s.CreateObject("MainCamera", &holder.transform());
  eye.SetTag("MainCamera");
  auto& camera = eye.AddComponent<engine::Camera>();
  camera.nearClipPlane = 0.1f;  // the seat view sits a hand's width from the windscreen
  eye.AddComponent<engine::AudioListener>();

  // UserControl is the player object's input aggregator; the player template sets it.
  auto& rig = root.AddComponent<game::CameraController>();
  rig.HorizontalRotation = &yaw.transform();
  rig.VerticalRotation = &pitch.transform();
  rig.CameraParentTransform = &holder.transform();
  rig.MainCamera = &camera;
  rig.ObstacleMask = engine::kDefaultRaycastLayers;

  rig.CameraPresets.push_back(Chase(pitch, "Chase", {0, 1.4f, -4.8f}, 8, {0, 3.6f, -13}, 10));

  game::CameraPreset far = Chase(pitch, "Far chase", {0, 2.4f, -7.5f}, 12, {0, 5.5f, -19}, 12);
  far.VelocityMultiplier = 2;  // lead the car a little at speed
  far.SpeedFOVOffset = 20;
  rig.CameraPresets.push_back(far);

  game::CameraPreset seat;
  seat.PresetName = "Driver";
  seat.IsFirstPerson = true;
  seat.EnableRotation = true;
  seat.StandardFOV = 65;
  seat.BoostFOV = 78;
  seat.SpeedFOVOffset = 15;
  seat.ShakeCameraRadius = {0.02f, 0.02f};  // the seat shakes less than a chase boom
  rig.CameraPresets.push_back(seat);

  game::CameraPreset high;
  high.PresetName = "High";
  high.EnableRotation = false;  // world axes: north stays up
  high.EnableShake = false;
  high.SpeedFOVOffset = 10;
  high.MinTargetVehicleSize = 3.5f;
  high.MaxTargetVehicleSize = 12.0f;
  high.MinCameraLocalPosition = Marker(pitch, "High min", {0, 14, -8}, 60);
  high.MaxCameraLocalPosition = Marker(pitch, "High max", {0, 30, -17}, 60);
  rig.CameraPresets.push_back(high);
}

engine::Template RegisterCameraRig(engine::Runtime& runtime) {
  return runtime.templates().Register(kCameraRigTemplate, BuildCameraRig);
}

}  // namespace content
